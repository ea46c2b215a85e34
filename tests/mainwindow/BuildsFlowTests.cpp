// The builds list driven by the real application against the demo service: a row's button
// downloads its build with progress in the row and the progress view, the stand-in installer runs
// and the install watch turns the row to "Up To Date"; a second row asks and waits its turn;
// cancels and failed downloads offer the download again and run nothing; a row that goes while its
// question is open is left alone; the sign-in strip follows the sign-in state without probing.

#include "BuildsHost.h"
#include "harness/NoBrowser.h"
#include "harness/ScriptedPresenter.h"

#include "AccountRoutes.h"
#include "AssetRoutes.h"
#include "DemoService.h"
#include "app/InstallerFiles.h"
#include "app/MessagePresenter.h"
#include "features/account/BrowserLauncher.h"
#include "harness/AppUnderTest.h"
#include "harness/TestHarness.h"
#include "tnapi/ApiClient.h"

#include <gtest/gtest.h>

#include <deque>

using stowport::demo::AssetRoutes;
using stowport::test::actionOf;
using stowport::test::pumpFor;
using stowport::test::pumpUntil;

namespace
{
using BuildInfo = pz::Features::UpdateManager::BuildInfo;
using ClientId = pz::Features::UpdateManager::ClientId;
using pz::App::MessagePresenter;

class BuildsFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        stowport::test::useDemoService(service);
        host = std::make_unique<stowport::test::BuildsHost>();
        app = std::make_unique<stowport::test::AppUnderTest>();
        (*app)->viewOverride = host.get();
    }

    void TearDown() override
    {
        service.assets().resume();
        app.reset();
        stowport::test::waitForUpdateChecksToEnd();
        host.reset();
        service.stop();
        EXPECT_EQ(browser.launches.load(), 0);
    }

    /** Starts the program signed in on Pennic and waits for its builds in the list. */
    void startWithPennicBuilds()
    {
        const auto user = stowport::demo::AccountRoutes::demoUser();
        stowport::test::writeSettings({{"ApiRefreshToken", service.account().issueRefreshToken(user.id)},
                                       {"UserName", user.name},
                                       {"UserId", user.id}});
        (*app)->appListeners.add(host.get());
        app->initialise("-clientId=2");
        ASSERT_TRUE(pumpUntil([this] { return !host->tabs.empty(); }, 30000));
        ASSERT_TRUE(pumpUntil([this] { return host->rows().size() >= 3; }, 5000));
        ASSERT_EQ((*app)->clientId, ClientId::Pennic);
    }

    /** The builds of the list that are offered for download, in list order. */
    std::vector<BuildInfo> downloadable() const
    {
        std::vector<BuildInfo> builds;
        for (const auto& row : host->rows())
            if (actionOf(*row) == "Install")
                builds.push_back(row->buildInfo);
        return builds;
    }

    std::string assetName(const BuildInfo& build) const
    {
        return pz::App::InstallerFiles::fileNameForUrl(build.downloadUrl).toStdString();
    }

    juce::File target(const BuildInfo& build) const
    {
        return pz::App::InstallerFiles::fileInFolder((*app)->getInstallerDownloadFolder(), build.downloadUrl);
    }

    void holdAtHalf(const BuildInfo& build)
    {
        AssetRoutes::Behaviour held;
        held.pauseAtFraction = 0.5;
        service.assets().setBehaviour(assetName(build), held);
    }

    /** Clicks the action button of the row that shows the build now (rows are rebuilt freely). */
    void click(const BuildInfo& build)
    {
        {
            // Not held while the click runs: the list may be rebuilt meanwhile.
            const auto row = host->row(build.uuid);
            ASSERT_NE(row, nullptr);
            row->actionButton.triggerClick();
        }
        pumpFor(50);
    }

    juce::String action(const BuildInfo& build) const
    {
        const auto row = host->row(build.uuid);
        return row != nullptr ? actionOf(*row) : juce::String("<no row>");
    }

    bool transferIdle() const
    {
        return !pz::TNAPI::ApiClient::instance().IsXferActive(true, juce::Uuid::null());
    }

    /** Starts the build's download and waits until it is held at half of its body, its row showing
        the cancel button. */
    void startHeld(const BuildInfo& build)
    {
        holdAtHalf(build);
        click(build);
        ASSERT_TRUE(pumpUntil([this] { return service.assets().isPaused(); }, 15000));
        ASSERT_TRUE(pumpUntil([&] { return action(build) == "<cancel>"; }, 15000));
    }

    /** A build of a generated asset, large enough to report progress on its way, added to the
        product's builds and shown in the list. */
    BuildInfo addLargeBuild(const juce::String& name, std::int64_t size)
    {
        service.assets().addGeneratedAsset(name.toStdString(), size);

        BuildInfo build;
        build.clientId = ClientId::Pennic;
        build.updateType = pz::Features::UpdateManager::UpdateType::Production;
        build.version = "1.9.0.1";
        build.displayVersion = "1.9";
        build.versionStatus = 1;
        build.downloadSize = size;
        build.downloadUrl = juce::URL(juce::String(service.baseUrl()) + "/assets/" + name);
        (*app)->buildCache.getBuilds(ClientId::Pennic).push_back(build);
        (*app)->updateModel(ClientId::Pennic);
        return build;
    }

    /** The progress reports of a build that the row and the progress view both showed. */
    std::vector<stowport::test::BuildsHost::Report> shownProgress(const BuildInfo& build) const
    {
        std::vector<stowport::test::BuildsHost::Report> shown;
        for (const auto& report : host->reports)
            if (report.uuid == build.uuid && report.status == DownloadStatus::InProgress &&
                !report.cancelled && report.progress > 0.0f && report.rowProgress == report.progress &&
                report.progressShown && report.percent == ProgressView::percentText(report.progress))
                shown.push_back(report);
        return shown;
    }

    stowport::test::NoBrowser browser;
    stowport::test::ScriptedPresenter presenter;
    stowport::test::DarkDefaultLookAndFeel look;
    stowport::demo::DemoService service;
    std::unique_ptr<stowport::test::BuildsHost> host;
    std::unique_ptr<stowport::test::AppUnderTest> app;
};

TEST_F(BuildsFlowTest, ADownloadRunsTheInstallerAndTheRowTurnsUpToDate)
{
    ASSERT_NO_FATAL_FAILURE(startWithPennicBuilds());
    const auto builds = downloadable();
    ASSERT_FALSE(builds.empty());
    const auto build = builds.front();

    click(build);
    ASSERT_TRUE(pumpUntil([&] { return host->endsOf(build.uuid) > 0; }, 15000));

    // The start turned the row's button into its cancel button, and at the end the progress view
    // went away. (This installer arrives in one piece: the whole is never shown as progress, the
    // end follows it; progress on the way is the next test's.)
    ASSERT_FALSE(host->reports.empty());
    EXPECT_EQ(host->reports.front().status, DownloadStatus::Started);
    EXPECT_EQ(host->reports.front().rowAction, "<cancel>");
    EXPECT_FALSE(host->progress.isVisible());
    EXPECT_EQ(host->builds.getHeight(), host->getHeight());
    EXPECT_EQ(target(build).getSize(), build.downloadSize);

    // The stand-in installer records its version; the watch sees it and the list is rebuilt.
    ASSERT_TRUE(pumpUntil([&] { return action(build) == "Up To Date"; }, 30000));
    EXPECT_EQ(pz::Features::UpdateManager::getInstalledProductVersion(ClientId::Pennic), build.version);
    EXPECT_EQ(host->row(build.uuid)->getTooltip(), "Latest Product Installed");
    EXPECT_EQ(host->startOrder(), std::vector<juce::Uuid>{build.uuid});
}

TEST_F(BuildsFlowTest, ProgressShowsInTheRowAndTheProgressViewOnTheWay)
{
    ASSERT_NO_FATAL_FAILURE(startWithPennicBuilds());
    const auto build = addLargeBuild("Pennic-1.9.0.1-x64.bin", 4 * 1024 * 1024);
    ASSERT_NE(host->row(build.uuid), nullptr);

    holdAtHalf(build);
    click(build);
    ASSERT_TRUE(pumpUntil([this] { return service.assets().isPaused(); }, 15000));
    ASSERT_TRUE(pumpUntil(
        [&] { return host->progress.isVisible() && host->row(build.uuid)->progress > 0.3f; }, 15000));

    // Held half way: the row's cancel button with its bar, and the progress view below the list.
    const auto row = host->row(build.uuid);
    EXPECT_EQ(actionOf(*row), "<cancel>");
    EXPECT_LE(row->progress, 0.5f);
    EXPECT_FALSE(shownProgress(build).empty());
    EXPECT_EQ(host->progress.percentLabel.getText(), ProgressView::percentText(row->progress));
    EXPECT_EQ(host->progress.fileLabel.getText(), "Downloading Pennic-1.9.0.1-x64.bin");
    EXPECT_EQ(host->progress.productLabel.getText(), "Brevant Pennic 1.9");
    EXPECT_EQ(host->builds.getHeight(), host->getHeight() - stowport::test::BuildsHost::progressBand);
    pumpFor(100);
    stowport::test::saveArtifact(stowport::test::snapshotOf(*host), "builds-download.png");

    // The progress view's own cancel button stops it.
    host->progress.cancelButton.triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return host->endsOf(build.uuid) > 0; }, 15000));
    EXPECT_FALSE(host->progress.isVisible());
    EXPECT_EQ(action(build), "Install");
}

TEST_F(BuildsFlowTest, ASecondRowAsksThenWaitsThenDownloadsAfterTheFirst)
{
    ASSERT_NO_FATAL_FAILURE(startWithPennicBuilds());
    const auto builds = downloadable();
    ASSERT_GE(builds.size(), 3u);
    const auto& first = builds[0];
    const auto& second = builds[1];
    const auto& third = builds[2];

    ASSERT_NO_FATAL_FAILURE(startHeld(first));

    // No: nothing is queued and the row keeps its caption.
    presenter.answer(false);
    click(third);
    EXPECT_EQ(presenter.count("Download In Progress"), 1);
    EXPECT_EQ(presenter.shown.back().text,
              "Another item is currently being downloaded. Automatically download this item afterward?");
    EXPECT_EQ(presenter.shown.back().icon, MessagePresenter::Icon::Warning);
    EXPECT_EQ(action(third), "Install");
    EXPECT_TRUE((*app)->downloadQueue.empty());

    // Yes: the row waits in the queue.
    presenter.answer(true);
    click(second);
    EXPECT_EQ(presenter.count("Download In Progress"), 2);
    EXPECT_EQ(action(second), "Waiting...");
    ASSERT_EQ((*app)->downloadQueue.size(), 1u);
    EXPECT_EQ((*app)->downloadQueue.front().first.uuid, second.uuid);

    service.assets().resume();
    ASSERT_TRUE(pumpUntil([&] { return host->endsOf(second.uuid) > 0; }, 20000));
    EXPECT_EQ(host->startOrder(), (std::vector<juce::Uuid>{first.uuid, second.uuid}));
    EXPECT_EQ(target(first).getSize(), first.downloadSize);
    EXPECT_EQ(target(second).getSize(), second.downloadSize);
    EXPECT_FALSE(target(third).exists());
    EXPECT_TRUE((*app)->downloadQueue.empty());
}

TEST_F(BuildsFlowTest, CancelLeavesNoFileAndOffersTheDownloadAgain)
{
    ASSERT_NO_FATAL_FAILURE(startWithPennicBuilds());
    const auto build = downloadable().front();
    ASSERT_NO_FATAL_FAILURE(startHeld(build));

    // The row's own cancel button.
    click(build);
    ASSERT_TRUE(pumpUntil([&] { return host->endsOf(build.uuid) > 0; }, 15000));
    service.assets().resume();
    ASSERT_TRUE(pumpUntil([this] { return transferIdle(); }, 15000));
    pumpFor(200);

    EXPECT_EQ(action(build), "Install");
    EXPECT_EQ(host->row(build.uuid)->actionButton.getTooltip(), "Download And Install");
    EXPECT_EQ(host->row(build.uuid)->progress, 0.0f);
    EXPECT_FALSE(host->progress.isVisible());
    EXPECT_FALSE(target(build).exists());
    EXPECT_FALSE(target(build).getSiblingFile(target(build).getFileName() + ".part").exists());
    EXPECT_FALSE((*app)->installerProcess.isRunning());

    // Offered again, it downloads again.
    ASSERT_NO_FATAL_FAILURE(startHeld(build));
    EXPECT_EQ(host->startOrder().size(), 2u);
    click(build);
    service.assets().resume();
    ASSERT_TRUE(pumpUntil([this] { return transferIdle(); }, 15000));
    pumpFor(200);
    EXPECT_EQ(action(build), "Install");
    EXPECT_FALSE(target(build).exists());
}

TEST_F(BuildsFlowTest, AFailedDownloadOffersTheDownloadAgainAndRunsNothing)
{
    ASSERT_NO_FATAL_FAILURE(startWithPennicBuilds());
    const auto build = downloadable().front();

    AssetRoutes::Behaviour closing;
    closing.failure = AssetRoutes::Failure::CloseEarly;
    closing.closeAtFraction = 0.4;
    service.assets().setBehaviour(assetName(build), closing);

    click(build);
    ASSERT_TRUE(pumpUntil([&] { return host->endsOf(build.uuid) > 0; }, 15000));
    ASSERT_TRUE(pumpUntil([this] { return transferIdle(); }, 15000));
    pumpFor(1500); // a launched stand-in installer would have recorded its version by now

    EXPECT_EQ(action(build), "Install");
    EXPECT_FALSE(host->progress.isVisible());
    EXPECT_FALSE(target(build).exists());
    EXPECT_FALSE(target(build).getSiblingFile(target(build).getFileName() + ".part").exists());
    EXPECT_FALSE((*app)->installerProcess.isRunning());
    EXPECT_TRUE((*app)->pendingInstalls.empty());
    EXPECT_FALSE((*app)->isTimerRunning(StowportApplication::installWatchTimerId(ClientId::Pennic)));
    EXPECT_TRUE(pz::Features::UpdateManager::getInstalledProductVersion(ClientId::Pennic).isEmpty());
}

TEST_F(BuildsFlowTest, TheRowAndTheProgressViewAreResetWhenTheInternetGoesAtTheEnd)
{
    ASSERT_NO_FATAL_FAILURE(startWithPennicBuilds());
    const auto build = downloadable().front();
    ASSERT_NO_FATAL_FAILURE(startHeld(build));
    host->updateDownloadStatus(build, DownloadStatus::InProgress, 0.5f, false); // as a report would
    ASSERT_TRUE(host->progress.isVisible());

    service.setRootMode(stowport::demo::DemoService::RootMode::Unavailable);
    service.assets().resume();
    ASSERT_TRUE(pumpUntil([&] { return host->endsOf(build.uuid) > 0; }, 15000));
    pumpFor(100);

    EXPECT_NE(action(build), "<cancel>");
    EXPECT_EQ(host->row(build.uuid)->progress, 0.0f);
    EXPECT_EQ(host->row(build.uuid)->actionButton.progress, 0.0f);
    EXPECT_FALSE(host->progress.isVisible());

    // The download was complete: its installer runs all the same.
    ASSERT_TRUE(pumpUntil(
        [] { return pz::Features::UpdateManager::getInstalledProductVersion(ClientId::Pennic).isNotEmpty(); },
        15000));
}

TEST_F(BuildsFlowTest, ARowDestroyedWhileItsQuestionIsOpenIsLeftAlone)
{
    ASSERT_NO_FATAL_FAILURE(startWithPennicBuilds());
    const auto builds = downloadable();
    ASSERT_GE(builds.size(), 2u);
    ASSERT_NO_FATAL_FAILURE(startHeld(builds[0]));

    // While the question is open the model changes and every row is built anew.
    juce::Component::SafePointer<VersionItem> asked(host->row(builds[1].uuid).get());
    const auto changes = host->modelChanges;
    presenter.whileOpen = [this] { (*app)->updateModel(ClientId::Pennic); };
    presenter.answer(true);
    click(builds[1]);
    presenter.whileOpen = nullptr;

    EXPECT_EQ(presenter.count("Download In Progress"), 1);
    EXPECT_GT(host->modelChanges, changes);
    EXPECT_EQ(asked.getComponent(), nullptr);
    EXPECT_TRUE((*app)->downloadQueue.empty());
    EXPECT_EQ(action(builds[1]), "Install");

    (*app)->cancelDownload(); // the held download
    ASSERT_TRUE(pumpUntil([&] { return host->endsOf(builds[0].uuid) > 0; }, 15000));
}

TEST_F(BuildsFlowTest, TheSignInStripFollowsTheSignInWithoutProbing)
{
    (*app)->appListeners.add(host.get());
    app->initialise("-clientId=2");

    // Nobody signed in: the login check tells the view, which shows the strip.
    ASSERT_TRUE(pumpUntil([this] { return host->builds.signInButton.isVisible(); }, 15000));
    EXPECT_EQ(host->builds.signInButton.getButtonText(), "Please sign in to Tonmere...");
    EXPECT_EQ(host->builds.viewport.getY(), 36);

    // Recording the state asks nobody: no request reaches the web root.
    pumpFor(300);
    const auto probes = service.requestsTo("/").size();
    for (int i = 0; i < 3; ++i)
        host->builds.updateLoginStatus(i == 1);
    pumpFor(300);
    EXPECT_EQ(service.requestsTo("/").size(), probes);
    EXPECT_EQ(host->builds.signInButton.getButtonText(), "Please sign in to Tonmere...");

    // Pressed while the internet is away: the application finds out and starts no sign-in.
    service.setRootMode(stowport::demo::DemoService::RootMode::Unavailable);
    host->builds.signInButton.triggerClick();
    ASSERT_TRUE(pumpUntil([this] { return presenter.count("Cannot Reach Internet") > 0; }, 15000));
    pumpFor(300);
    EXPECT_EQ(browser.launches.load(), 0);
    EXPECT_EQ((*app)->signInManager, nullptr);
}
} // namespace
