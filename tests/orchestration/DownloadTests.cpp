// Downloads through the application: the queue, cancelling, and every way a download can fail.

#include "OrchestrationFixture.h"

#include "harness/ScopedMount.h"
#include "tnapi/ApiClient.h"

using stowport::demo::AssetRoutes;
using stowport::test::OrchestrationTest;
using stowport::test::pumpFor;
using stowport::test::pumpUntil;

namespace
{
// Every test below starts from a signed-in, running application whose tabs have appeared. The
// recording view keeps every download report for the whole test, so the helpers search it for the
// reports of one build by its uuid.
class DownloadTest : public OrchestrationTest
{
protected:
    // The base set-up runs first, because the sign-in and the start use what it prepares. A failed
    // ASSERT here stops the test before its body runs.
    void SetUp() override
    {
        OrchestrationTest::SetUp();
        // Signing in before the start lets the start-up checks see a signed-in user.
        signIn();
        start();
        ASSERT_TRUE(waitForTabs());
    }

    // True once the view holds at least one Ended report for the build's uuid, false after the
    // timeout. A uuid that has ended before would pass at once, so tests that queue a build again
    // give it a new uuid first.
    bool waitForEnd(const BuildInfo& build, int timeoutMs = 15000)
    {
        return pumpUntil([&] { return view.endsOf(build.uuid) > 0; }, timeoutMs);
    }

    using RecordingViewReport = stowport::test::RecordingView::DownloadReport;

    // Walks the reports from the newest back, so a build that ended more than once yields its
    // latest end. It returns nullptr when there is none, which callers rule out by waiting for the
    // end first.
    const RecordingViewReport* lastEnd(const BuildInfo& build) const
    {
        for (auto it = view.downloads.rbegin(); it != view.downloads.rend(); ++it)
            if (it->uuid == build.uuid && it->status == DownloadStatus::Ended)
                return &*it;
        return nullptr;
    }
};

TEST_F(DownloadTest, ASuccessfulDownloadIsReportedFromStartToEndAndMadeRunnable)
{
    AssetRoutes::Behaviour paced;
    // 1 MiB at 2 MiB/s takes about half a second, long enough for several InProgress reports
    // between Started and Ended.
    paced.bytesPerSecond = 2 * 1024 * 1024;
    service.assets().setDefaultBehaviour(paced);
    const auto build = generatedBuild("Pennic Setup.bin", 1024 * 1024);
    const auto target = targetFor(build);
    // The space stays encoded as %20, so the target's name is taken from the URL without decoding.
    EXPECT_EQ(target.getFileName(), "Pennic%20Setup.bin"); // the URL's name as it stands

    (*app)->queueDownload(build, target);
    ASSERT_TRUE(waitForEnd(build));

    ASSERT_FALSE(view.downloads.empty());
    // The first report for the build must be its start, before any progress.
    EXPECT_EQ(view.downloads.front().status, DownloadStatus::Started);
    std::vector<float> progress;
    for (const auto& report : view.downloads)
        if (report.status == DownloadStatus::InProgress)
            progress.push_back(report.progress);
    ASSERT_FALSE(progress.empty());
    // std::is_sorted checks non-decreasing order, so equal neighbours pass but any step back
    // fails.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

    EXPECT_FALSE(lastEnd(build)->cancelled);
    EXPECT_EQ(target.getSize(), 1024 * 1024);
    // 0100 is the owner's execute bit in octal, which is what makes the file runnable.
    EXPECT_EQ(stowport::test::fileMode(target) & 0100, 0100);
    // The partial file the transfer writes into must not outlive a successful end.
    EXPECT_FALSE(target.getSiblingFile(target.getFileName() + ".part").exists());
}

TEST_F(DownloadTest, TheBuildQueuedLastDownloadsNextAndACancelStartsIt)
{
    AssetRoutes::Behaviour slow;
    // At 256 KiB/s the 4 MiB first build needs about 16 s, so it is surely still running when
    // cancelled. Each 64 KiB build needs about a quarter of a second.
    slow.bytesPerSecond = 256 * 1024;
    service.assets().setDefaultBehaviour(slow);

    const auto first = generatedBuild("first.bin", 4 * 1024 * 1024);
    const auto second = generatedBuild("second.bin", 64 * 1024);
    const auto third = generatedBuild("third.bin", 64 * 1024);

    (*app)->queueDownload(first, targetFor(first));
    (*app)->queueDownload(second, targetFor(second));
    (*app)->queueDownload(third, targetFor(third));
    // The first build has already left the queue to start, so only the other two wait in it.
    EXPECT_EQ((*app)->downloadQueue.size(), 2u);

    // The wait for the first start, then 300 ms, makes the cancel hit a transfer that has begun.
    ASSERT_TRUE(pumpUntil([&] { return !view.startOrder().empty(); }));
    pumpFor(300);
    (*app)->cancelDownload();

    // The second build was queued first, but it is taken last, after the third.
    ASSERT_TRUE(waitForEnd(second, 20000));
    EXPECT_EQ(view.startOrder(), (std::vector<juce::Uuid>{first.uuid, third.uuid, second.uuid}));
    EXPECT_TRUE(lastEnd(first)->cancelled);
    EXPECT_FALSE(lastEnd(second)->cancelled);
    EXPECT_FALSE(lastEnd(third)->cancelled);
    // A cancelled download leaves neither its target nor its partial file behind.
    EXPECT_FALSE(targetFor(first).exists());
    EXPECT_FALSE(targetFor(first).getSiblingFile("first.bin.part").exists());
    EXPECT_TRUE((*app)->downloadQueue.empty());
}

TEST_F(DownloadTest, AFailedDownloadTellsTheUserWhyOnceAndTheUsersCancelNothing)
{
    // Each case pairs a server behaviour with the words the failure notice must contain.
    struct Case
    {
        const char* name;
        AssetRoutes::Behaviour behaviour;
        const char* reason; // empty: the user's own cancel, which is not told
        bool cancelAt30Percent = false;
    };

    AssetRoutes::Behaviour notFound;
    notFound.failure = AssetRoutes::Failure::NotFound;
    AssetRoutes::Behaviour serverError;
    serverError.failure = AssetRoutes::Failure::ServerError;
    AssetRoutes::Behaviour earlyClose;
    earlyClose.failure = AssetRoutes::Failure::CloseEarly;
    // The connection is closed after 40 % of the body.
    earlyClose.closeAtFraction = 0.4;
    AssetRoutes::Behaviour wrongLength;
    wrongLength.failure = AssetRoutes::Failure::Truncate;
    wrongLength.truncateBytes = 100;
    AssetRoutes::Behaviour errorDocument;
    errorDocument.failure = AssetRoutes::Failure::XmlBody;
    errorDocument.xmlBodyCount = 2; // the retry gets one too
    AssetRoutes::Behaviour stalled;
    // The body halts at half and stays silent until resumed. With the 2000 ms stall time below,
    // the expected reason names 2 seconds, so the two must change together.
    stalled.pauseAtFraction = 0.5;
    AssetRoutes::Behaviour paced;
    // 512 KiB at 512 KiB/s lasts about a second, so InProgress reports cross 30 % well before the
    // end.
    paced.bytesPerSecond = 512 * 1024;

    // A silent server is given up after the stall time, here shortened.
    auto& api = pz::TNAPI::ApiClient::instance();
    // The stall time is shared by the whole client, so its value is kept and put back after the
    // cases.
    const auto stallBefore = api.downloadStallTimeoutMs.load();
    api.downloadStallTimeoutMs = 2000;

    // The running index gives each case its own file name, so targets and request counts never mix
    // between cases.
    int index = 0;
    for (const auto& c : {Case{"404", notFound, "was not found on the server (HTTP 404)"},
                          Case{"500", serverError, "the server reported an error (HTTP 500)"},
                          Case{"early close", earlyClose, "the connection to the server failed or was lost"},
                          Case{"wrong length", wrongLength, "the file that arrived was incomplete"},
                          Case{"error document", errorDocument, "an empty file or an error page"},
                          Case{"stalled", stalled, "nothing arrived from the server for 2 seconds"},
                          Case{"cancel at 30%", paced, "", true}})
    {
        SCOPED_TRACE(c.name);
        const auto build = generatedBuild("failing-" + std::to_string(index++) + ".bin", 512 * 1024);
        service.assets().setDefaultBehaviour(c.behaviour);
        // Clearing the shown messages lets the count below see only this case's notices.
        presenter.shown.clear();

        // The flag makes the cancel happen once, though more InProgress reports keep arriving
        // after it.
        bool cancelled = false;
        view.onDownload = [&](const BuildInfo& reported, DownloadStatus status, float progress, bool)
        {
            if (c.cancelAt30Percent && !cancelled && reported.uuid == build.uuid &&
                status == DownloadStatus::InProgress && progress >= 0.3f)
            {
                cancelled = true;
                (*app)->cancelDownload();
            }
        };

        const auto target = targetFor(build);
        (*app)->queueDownload(build, target);
        // After the end, the wait for the transfer to let go and the extra 300 ms let its files be
        // removed before they are checked.
        ASSERT_TRUE(waitForEnd(build, 20000));
        pumpUntil([&] { return !pz::TNAPI::ApiClient::instance().IsXferActive(true, juce::Uuid::null()); });
        pumpFor(300);
        // This releases the stalled case's held body, so no paused response carries into the next
        // case.
        service.assets().resume();

        EXPECT_TRUE(lastEnd(build)->cancelled); // the row offers the download again
        EXPECT_FALSE(target.exists());
        EXPECT_FALSE(target.getSiblingFile(target.getFileName() + ".part").exists());
        // An empty reason marks the user's own cancel, which must bring up no notice.
        if (juce::String(c.reason).isEmpty())
        {
            EXPECT_EQ(presenter.count("Download Failed"), 0);
        }
        else
        {
            ASSERT_EQ(presenter.count("Download Failed"), 1);
            const auto text = presenter.shown.back().text;
            // The notice starts with the generated build's product name and version.
            EXPECT_TRUE(text.startsWith("Brevant Pennic 1.0.0.1 could not be downloaded: ")) << text;
            EXPECT_TRUE(text.contains(c.reason)) << text;
            EXPECT_EQ(presenter.shown.back().icon, pz::App::MessagePresenter::Icon::Warning);
        }
        // The callback captures this case's build and flag by reference, so it is dropped before
        // they go out of scope.
        view.onDownload = nullptr;
    }
    api.downloadStallTimeoutMs = stallBefore;
}

// The stall time measures silence, not total time. 32 KiB at 8 KiB/s takes about 4 s, four times
// the 1000 ms limit, yet bytes keep coming.
TEST_F(DownloadTest, ASlowLinkThatStillDeliversIsNotGivenUp)
{
    // Far below the loopback's speed, but steady: longer than the stall time, and it still ends whole.
    auto& api = pz::TNAPI::ApiClient::instance();
    const auto stallBefore = api.downloadStallTimeoutMs.load();
    api.downloadStallTimeoutMs = 1000;

    AssetRoutes::Behaviour slow;
    slow.bytesPerSecond = 8 * 1024;
    service.assets().setDefaultBehaviour(slow);
    const auto build = generatedBuild("slow.bin", 32 * 1024);
    const auto target = targetFor(build);

    (*app)->queueDownload(build, target);
    ASSERT_TRUE(waitForEnd(build, 20000));
    EXPECT_FALSE(lastEnd(build)->cancelled);
    EXPECT_EQ(target.getSize(), 32 * 1024);
    EXPECT_EQ(presenter.count("Download Failed"), 0);
    api.downloadStallTimeoutMs = stallBefore;
}

TEST_F(DownloadTest, NothingEndsBeforeTheLastByte)
{
    AssetRoutes::Behaviour pause;
    // 0.5 % of 1 MiB, about 5243 bytes, is held back, so the transfer is all but done.
    pause.pauseAtFraction = 0.995;
    service.assets().setDefaultBehaviour(pause);
    const auto build = generatedBuild("held.bin", 1024 * 1024);
    const auto target = targetFor(build);

    (*app)->queueDownload(build, target);
    // The wait is for the server to actually hold the body. The 500 ms after it gives a too-early
    // end time to show.
    ASSERT_TRUE(pumpUntil([this] { return service.assets().isPaused(); }));
    pumpFor(500);

    // Held at 99.5 %: whether or not the application has let the transfer go by now, its end
    // waits for the last byte, and nothing may be run yet.
    EXPECT_EQ(view.endsOf(build.uuid), 0);
    EXPECT_TRUE(pz::TNAPI::ApiClient::instance().IsXferActive(true, juce::Uuid::null()));
    EXPECT_FALSE(target.exists());

    // Once the held bytes are released, the download must then end whole.
    service.assets().resume();
    ASSERT_TRUE(waitForEnd(build));
    EXPECT_FALSE(lastEnd(build)->cancelled);
    EXPECT_EQ(target.getSize(), 1024 * 1024);
}

TEST_F(DownloadTest, ATargetOutsideTheDownloadFolderIsNeverFetched)
{
    const auto build = generatedBuild("elsewhere.bin", 1000);
    // The home folder lies outside the installer download folder.
    const auto outside = stowport::test::testHome().getChildFile("elsewhere.bin");

    (*app)->queueDownload(build, outside);
    // 500 ms gives any wrongful start time to appear in the view or at the server.
    pumpFor(500);
    EXPECT_TRUE(view.startOrder().empty());
    EXPECT_FALSE(outside.exists());
    EXPECT_EQ(service.assets().requestCount("elsewhere.bin"), 0);
}
} // namespace

namespace
{
TEST_F(DownloadTest, TheProgramsOwnInstallerRunsOnlyAfterASuccessfulDownload)
{
    // A failed download of the program's own installer runs nothing and keeps the program open.
    AssetRoutes::Behaviour notFound;
    notFound.failure = AssetRoutes::Failure::NotFound;
    // Only this one file name fails; other assets keep the default behaviour.
    service.assets().setBehaviour("StowportSetup-missing.bin", notFound);
    const auto failing = generatedBuild("StowportSetup-missing.bin", 1000, ClientId::Stowport);
    (*app)->latestOwnBuild = failing;
    (*app)->ownInstallerFile = (*app)->getDerivedInstallerFile();

    (*app)->queueDownload(failing, (*app)->ownInstallerFile);
    ASSERT_TRUE(waitForEnd(failing));
    // The extra 1.5 s lets a wrongful quit request arrive before it is counted.
    pumpFor(1500);
    EXPECT_EQ(app->quitRequests, 0);
    EXPECT_FALSE((*app)->ownInstallerFile.exists());

    // A good one is stored as "InstallerPath", started, and the program quits for it.
    const auto name = juce::String("stowport-1.0.1.102-x64.sh");
    // The demo's installer template is served under the new name. Its real size becomes the
    // catalogue size, so a size check passes.
    const auto served =
        stowport::demo::DemoService::sampleDataFolder() / stowport::demo::AssetRoutes::installerTemplate;
    BuildInfo good = failing;
    // A fresh uuid keeps the failed build's end from satisfying the wait for this one.
    good.uuid = juce::Uuid();
    good.downloadUrl = juce::URL(juce::String(service.baseUrl()) + "/assets/" + name);
    good.downloadSize = static_cast<std::int64_t>(std::filesystem::file_size(served));
    (*app)->latestOwnBuild = good;
    (*app)->ownInstallerFile = (*app)->getDerivedInstallerFile();

    (*app)->queueDownload(good, (*app)->ownInstallerFile);
    ASSERT_TRUE(waitForEnd(good));
    EXPECT_FALSE(lastEnd(good)->cancelled);
    // The quit request after the successful download must come once, within 5 s.
    EXPECT_TRUE(pumpUntil([this] { return app->quitRequests == 1; }, 5000));
    EXPECT_EQ((*app)->appSettings->getUserSettings()->getValue("InstallerPath"),
              (*app)->ownInstallerFile.getFullPathName());
}

TEST_F(DownloadTest, YesToQuittingDuringADownloadCancelsItBeforeTheProgramQuits)
{
    AssetRoutes::Behaviour held;
    held.pauseAtFraction = 0.5;
    service.assets().setDefaultBehaviour(held);
    const auto build = generatedBuild("held-at-half.bin", 1024 * 1024);
    const auto target = targetFor(build);
    // This is the partial file the transfer writes while it runs.
    const auto partial = target.getSiblingFile(target.getFileName() + ".part");

    (*app)->queueDownload(build, target);
    // Waiting for both the server's pause and the partial file puts the download in the middle of
    // its transfer when the quit comes.
    ASSERT_TRUE(pumpUntil([this] { return service.assets().isPaused(); }));
    ASSERT_TRUE(pumpUntil([&] { return partial.existsAsFile(); }));

    // What has happened by the time the program is asked to stop.
    bool endReportedFirst = false;
    // The flags record the state at the moment the quit runs. This shows the end was reported and
    // the transfer cancelled before the program was asked to stop.
    bool transferCancelledFirst = false;
    int quits = 0;
    (*app)->quitHandler = [&]
    {
        ++quits;
        const auto* end = lastEnd(build);
        endReportedFirst = end != nullptr && end->cancelled;
        transferCancelledFirst =
            (*app)->xferScope == nullptr && pz::TNAPI::ApiClient::instance().IsXferCancelled();
    };

    // Only what the quit asks counts here (the start-up may have offered the program's own update).
    presenter.shown.clear();
    // This makes the next question be answered yes, as a user confirming the quit.
    presenter.answer(true);
    (*app)->systemRequestedQuit();

    const auto titles = presenter.titles();
    // On failure, the message lists every title shown, to tell which extra question appeared.
    ASSERT_EQ(presenter.shown.size(), 1u)
        << juce::StringArray(titles.data(), static_cast<int>(titles.size())).joinIntoString(" | ");
    EXPECT_EQ(presenter.shown[0].title, "Download In Progress");
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(endReportedFirst);
    EXPECT_TRUE(transferCancelledFirst);

    // The transfer lets go of its file; nothing of it stays and nothing ends as a success.
    EXPECT_TRUE(pumpUntil([&] { return !partial.exists(); }, 10000));
    pumpFor(300);
    EXPECT_FALSE(target.exists());
    // Any Ended report for this build must be a cancelled one; none may count as a success.
    for (const auto& report : view.downloads)
    {
        if (report.uuid == build.uuid && report.status == DownloadStatus::Ended)
        {
            EXPECT_TRUE(report.cancelled);
        }
    }
    // The held body is released so the server is not left paused.
    service.assets().resume();
}
} // namespace

namespace
{
TEST_F(DownloadTest, ARefusedStartEndsAtOnceOnceAndTheQueueMovesOn)
{
    // Addresses the client never fetches: the transfer ends at once with a failure, and nothing is
    // left open that would hold the queue or refuse the update checks.
    const char* refused[] = {"file:///etc/passwd", "ftp://127.0.0.1/setup.bin", "http://192.0.2.1/setup.bin",
                             "gopher://127.0.0.1/setup.bin"};

    int index = 0;
    for (const auto* address : refused)
    {
        SCOPED_TRACE(address);
        // The index is read here and advanced below, so both builds in a round share its number,
        // as in refused-0.bin and after-refused-0.bin.
        const auto name = "refused-" + std::to_string(index) + ".bin";
        auto build = generatedBuild(name, 1000);
        // Only the address changes; the target still lies in the download folder, so only the
        // address can be refused.
        build.downloadUrl = juce::URL(address);
        const auto next = generatedBuild("after-refused-" + std::to_string(index++) + ".bin", 2000);

        (*app)->queueDownload(build, (*app)->getInstallerDownloadFolder().getChildFile(name));
        (*app)->queueDownload(next, targetFor(next));
        // The later build can end only if the refused one has let the queue go.
        ASSERT_TRUE(waitForEnd(next));
        pumpFor(300);

        // The refused start must end exactly once, not again when the queue moves on.
        EXPECT_EQ(view.endsOf(build.uuid), 1);
        EXPECT_TRUE(lastEnd(build)->cancelled);
        EXPECT_FALSE(lastEnd(next)->cancelled);
        EXPECT_EQ(targetFor(next).getSize(), 2000);
        EXPECT_EQ(service.assets().requestCount(name), 0);
        EXPECT_FALSE(pz::TNAPI::ApiClient::instance().IsXferActive(true, juce::Uuid::null()));
        // No transfer scope stays open after a refused start.
        EXPECT_EQ((*app)->xferScope, nullptr);
    }
}

TEST_F(DownloadTest, AnInstallerOnDiskCountsOnlyWithTheCataloguesSize)
{
    const auto build = generatedBuild("on-disk.bin", 4000);
    const auto target = targetFor(build);
    target.getParentDirectory().createDirectory();
    // The 25-byte text differs from the catalogue's 4000 bytes, so the file is not taken as this
    // build's installer.
    ASSERT_TRUE(target.replaceWithText("another build's installer"));

    // Some other file by that name: fetched again, and replaced.
    (*app)->queueDownload(build, target);
    ASSERT_TRUE(waitForEnd(build));
    EXPECT_FALSE(lastEnd(build)->cancelled);
    EXPECT_EQ(target.getSize(), 4000);
    EXPECT_EQ(service.assets().requestCount("on-disk.bin"), 1);

    // This build's own installer: taken as it is.
    auto again = build;
    // The same file and size under a new uuid: this time the 4000 bytes on disk match, so the
    // request count stays at one.
    again.uuid = juce::Uuid();
    (*app)->queueDownload(again, target);
    ASSERT_TRUE(waitForEnd(again));
    EXPECT_FALSE(lastEnd(again)->cancelled);
    EXPECT_EQ(service.assets().requestCount("on-disk.bin"), 1);
}

// Each case names a way the checks before a download can fail.
struct FailedCheckCase
{
    const char* name;
    bool signedOut;
};

TEST_F(DownloadTest, WhenTheChecksBeforeADownloadFailItAndTheQueueEndReported)
{
    for (const auto& c : {FailedCheckCase{"signed out", true}, FailedCheckCase{"offline", false}})
    {
        SCOPED_TRACE(c.name);
        // One case removes the sign-in; the other makes the service's root unavailable, as when
        // offline.
        if (c.signedOut)
            pz::TNAPI::ApiClient::instance().SignOut();
        else
            service.setRootMode(stowport::demo::DemoService::RootMode::Unavailable);

        // The case name in each file name keeps the two rounds apart.
        const auto first = generatedBuild(std::string("first-") + c.name + ".bin", 1000);
        const auto second = generatedBuild(std::string("second-") + c.name + ".bin", 1000);
        const auto third = generatedBuild(std::string("third-") + c.name + ".bin", 1000);
        for (const auto* build : {&first, &second, &third})
            (*app)->queueDownload(*build, targetFor(*build));

        // All three builds end, each once and cancelled, and none of them ever starts.
        ASSERT_TRUE(waitForEnd(third));
        pumpFor(300);
        for (const auto* build : {&first, &second, &third})
        {
            EXPECT_EQ(view.endsOf(build->uuid), 1);
            EXPECT_TRUE(lastEnd(*build)->cancelled);
        }
        EXPECT_TRUE((*app)->downloadQueue.empty());
        EXPECT_TRUE(view.startOrder().empty());

        // The root is put back to answering for the next case.
        service.setRootMode(stowport::demo::DemoService::RootMode::Ok);
    }
}

TEST_F(DownloadTest, ACancelDuringTheChecksEndsTheDownloadThatAskedAndStartsTheNext)
{
    const auto earlier = generatedBuild("earlier.bin", 1000);
    (*app)->queueDownload(earlier, targetFor(earlier));
    // An earlier download ends first, so the later check on its count shows that the cancel
    // touched only the build that asked.
    ASSERT_TRUE(waitForEnd(earlier));

    // The internet probe is held: the checks before the next download cannot end yet.
    service.setRootMode(stowport::demo::DemoService::RootMode::Stall);
    const auto asked = generatedBuild("asked.bin", 1000);
    const auto waiting = generatedBuild("waiting.bin", 1000);
    (*app)->queueDownload(asked, targetFor(asked));
    (*app)->queueDownload(waiting, targetFor(waiting));
    // A held root request means the checks for the asked build are waiting on the probe.
    ASSERT_TRUE(pumpUntil([this] { return service.heldRootRequests() > 0; }));

    (*app)->cancelDownload();
    // These are read without pumping, so the cancel reports the end before it returns.
    EXPECT_EQ(view.endsOf(asked.uuid), 1);
    EXPECT_TRUE(lastEnd(asked)->cancelled);
    EXPECT_EQ(view.endsOf(earlier.uuid), 1);

    service.setRootMode(stowport::demo::DemoService::RootMode::Ok);
    ASSERT_TRUE(waitForEnd(waiting));
    EXPECT_FALSE(lastEnd(waiting)->cancelled);
    // The asked build never started; the waiting one started once the probe answered.
    EXPECT_EQ(view.startOrder(), (std::vector<juce::Uuid>{earlier.uuid, waiting.uuid}));
    EXPECT_EQ(service.assets().requestCount("asked.bin"), 0);
    EXPECT_TRUE((*app)->downloadQueue.empty());
}
} // namespace

namespace
{
TEST_F(DownloadTest, TheFailureNoticeIsTheFrameworksBoxWithOneButton)
{
    // The framework's own box, as the user gets it, pictured.
    pz::App::MessagePresenter::set(nullptr);
    AssetRoutes::Behaviour notFound;
    notFound.failure = AssetRoutes::Failure::NotFound;
    service.assets().setDefaultBehaviour(notFound);
    const auto build = generatedBuild("missing-installer.bin", 1000);
    (*app)->queueDownload(build, targetFor(build));

    // The SafePointer turns null if the box is deleted while the test still holds it.
    juce::Component::SafePointer<juce::AlertWindow> box;
    ASSERT_TRUE(pumpUntil(
        [&]
        {
            // Desktop components are searched for a showing AlertWindow titled for the failure.
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* shown = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i));
                    shown != nullptr && shown->isShowing() && shown->getName() == "Download Failed")
                    box = shown;
            return box != nullptr;
        },
        15000));
    // The 200 ms let the box paint before it is pictured.
    pumpFor(200);
    EXPECT_EQ(box->getNumButtons(), 1);
    stowport::test::saveArtifact(stowport::test::snapshotOf(*box), "download-failed.png");

    // The box is closed, then the recording presenter is put back for later tests.
    box->exitModalState(0);
    pumpFor(100);
    pz::App::MessagePresenter::set(&presenter);
}
} // namespace

namespace
{
TEST_F(DownloadTest, ADownloadOntoAFullDriveIsToldAndLeavesNothing)
{
    // The download folder is a drive of 1 MiB; the installer is four times that.
    const auto folder = (*app)->getInstallerDownloadFolder();
    // A 1 MiB drive is mounted over the download folder for this test. Where mounting is not
    // possible, the test is skipped rather than failed.
    const stowport::test::ScopedMount drive(folder, "size=1m");
    if (!drive.isMounted())
        GTEST_SKIP() << stowport::test::ScopedMount::cannotMount;

    // At 4 MiB the installer is four times the drive's size, so writing must fail partway through.
    const auto build = generatedBuild("too-large.bin", 4 * 1024 * 1024);
    const auto target = targetFor(build);
    (*app)->queueDownload(build, target);
    ASSERT_TRUE(waitForEnd(build));
    pumpUntil([] { return !pz::TNAPI::ApiClient::instance().IsXferActive(true, juce::Uuid::null()); });

    EXPECT_TRUE(lastEnd(build)->cancelled); // the row offers it again
    ASSERT_EQ(presenter.count("Download Failed"), 1);
    // The notice names the folder that could not hold the file.
    EXPECT_TRUE(presenter.shown.back().text.contains("could not be saved in " + folder.getFullPathName()))
        << presenter.shown.back().text;
    EXPECT_FALSE(target.exists());
    EXPECT_FALSE(target.getSiblingFile(target.getFileName() + ".part").exists());
    // The folder must be left empty, with no partial file or other leftover.
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
}
} // namespace
