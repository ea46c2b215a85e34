// Downloads of a real installer's size through the whole program: the real main window and its
// rows, the application's download coordinator, the web API client and the demo service serving a
// stand-in installer padded to the size, at full loopback speed and paced. Every download must end
// within a bound, start its installer, leave the queue and the update checks free, and the row must
// turn up to date once the installer has recorded its version.

#include "RowSupport.h"
#include "WindowDriver.h"

#include "AccountRoutes.h"
#include "AssetRoutes.h"
#include "DemoService.h"
#include "VersionsRoutes.h"
#include "app/InstallerFiles.h"
#include "harness/AppUnderTest.h"
#include "harness/ScriptedPresenter.h"
#include "harness/SizedInstallers.h"
#include "harness/TestHarness.h"
#include "mainwindow/MainComponent.h"
#include "mainwindow/MainWindow.h"
#include "tnapi/ApiClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
using ClientId = pz::Features::UpdateManager::ClientId;
using stowport::demo::AccountRoutes;
using stowport::demo::AssetRoutes;
using stowport::demo::DemoService;
using stowport::test::pumpFor;
using stowport::test::pumpUntil;

constexpr juce::int64 MiB = 1024 * 1024;

/** What the web API client posts of a transfer's progress. */
class PostedProgress : public pz::TNAPI::ITNAPIProgressListener
{
public:
    PostedProgress() { pz::TNAPI::ApiClient::instance().AddProgressListener(this); }
    ~PostedProgress() override { pz::TNAPI::ApiClient::instance().RemoveProgressListener(this); }

    void XferBegin(juce::Uuid const&, pz::TNAPI::XferType, pz::TNAPI::XferDirection) override {}
    void XferProgress(juce::Uuid const&, juce::File const&, pz::TNAPI::XferType, pz::TNAPI::XferDirection,
                      float value, bool&) override
    {
        values.push_back(value);
    }
    void XferRetry(juce::Uuid const&, juce::File const&, pz::TNAPI::XferType, pz::TNAPI::XferDirection,
                   bool&) override
    {
    }
    void XferEnd(juce::Uuid const&, pz::TNAPI::XferType, pz::TNAPI::XferDirection, bool, int) override {}

    /** The last value posted short of the whole. */
    float lastBelowWhole() const
    {
        float last = 0.0f;
        for (const auto value : values)
            if (value < 1.0f)
                last = std::max(last, value);
        return last;
    }

    std::vector<float> values;
};

class RealSizeDownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(stowport::test::hasDisplay());
        dataFolder = stowport::test::testHome().getChildFile("sized-data");
        ASSERT_TRUE(
            juce::File(juce::String(DemoService::sampleDataFolder().string())).copyDirectoryTo(dataFolder));

        DemoService::Options options;
        options.dataFolder = dataFolder.getFullPathName().toStdString();
        service = std::make_unique<DemoService>(options);
        ASSERT_TRUE(service->start());
        stowport::test::useDemoService(*service);

        const auto user = AccountRoutes::demoUser();
        stowport::test::writeSettings({{"ApiRefreshToken", service->account().issueRefreshToken(user.id)},
                                       {"UserName", user.name},
                                       {"UserId", user.id},
                                       {"ShowAddOns", "0"}});
        app = std::make_unique<stowport::test::AppUnderTest>();
    }

    void TearDown() override
    {
        app.reset();
        stowport::test::waitForUpdateChecksToEnd();
        service->stop();
    }

    void start()
    {
        app->initialise("-clientId=1");
        ASSERT_NE((*app)->mainWindow, nullptr);
        main = dynamic_cast<MainComponent*>((*app)->mainWindow->getContentComponent());
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(pumpUntil([this] { return (*app)->mainWindow->isShowing(); }));
        ASSERT_TRUE(stowport::test::waitForWindowManager(*(*app)->mainWindow));
    }

    /** Serves a catalogue whose Corvel has this one build, its installer of the given size. */
    juce::String offerCorvel(const juce::String& version, juce::int64 size)
    {
        const auto asset = "Corvel-" + version + "-x64.sh";
        EXPECT_TRUE(
            stowport::test::writeSizedInstaller(dataFolder.getChildFile("assets").getChildFile(asset), size));

        auto catalogue = stowport::test::sampleCatalogue();
        auto* corvel = catalogue["updates"]["Corvel"].getDynamicObject();
        for (const auto* channel : {"addOns", "beta", "earlyAccess"})
            corvel->removeProperty(channel);

        auto* download = new juce::DynamicObject();
        download->setProperty("installer", "{{base}}/assets/" + asset);
        download->setProperty("installerFileSize", size);
        auto* build = new juce::DynamicObject();
        build->setProperty("releaseDate", "2026-12-01T10:00:00Z");
        build->setProperty("version", version);
        build->setProperty("versionNameShort", version);
        build->setProperty("changelog_id", "Corvel-" + version);
        build->setProperty("downloadWin", juce::var(download));
        auto* production = new juce::DynamicObject();
        production->setProperty("versions", juce::Array<juce::var>{juce::var(build)});
        corvel->setProperty("production", juce::var(production));

        service->versions().setCatalogue(juce::JSON::toString(catalogue).toStdString());
        return asset;
    }

    std::shared_ptr<VersionItem> rowOfVersion(const juce::String& version) const
    {
        for (const auto& row : stowport::test::rowsOf(*main->buildsView))
            if (row->buildInfo.clientId == ClientId::Corvel && row->buildInfo.version == version)
                return row;
        return nullptr;
    }

    struct Download
    {
        const char* name;
        juce::int64 size;
        juce::int64 bytesPerSecond = 0;        // 0: full speed
        bool queueAnother = false;             // a small download waits behind this one
        std::vector<std::int64_t> holdAt = {}; // the service holds the body there, in turn
    };

    /** Lists a new Corvel build with an installer of the case's size, downloads it through its row
        and waits until its installer has run and the row is up to date. Answers the last value of
        progress the client posted short of the whole, or -1 when the download did not get through. */
    float downloadAndInstall(const Download& c)
    {
        const auto version = "4." + juce::String(++downloads) + ".0.1";
        const auto asset = offerCorvel(version, c.size);
        if (c.bytesPerSecond > 0 || !c.holdAt.empty())
        {
            AssetRoutes::Behaviour behaviour;
            behaviour.bytesPerSecond = c.bytesPerSecond;
            behaviour.holdAtBytes = c.holdAt;
            service->assets().setBehaviour(asset.toStdString(), behaviour);
        }

        // Check for Updates lists the new build: the checks are not refused by a transfer left open.
        mouse.click(main->titleView->checkForUpdatesButton);
        EXPECT_TRUE(pumpUntil(
            [&] { return rowOfVersion(version) != nullptr && !main->activityOverlay.isVisible(); }, 60000))
            << "the build was not listed";
        auto row = rowOfVersion(version);
        if (row == nullptr)
            return -1.0f;
        // "Update" once an earlier download has installed an older build.
        EXPECT_EQ(stowport::test::actionOf(*row), downloads == 1 ? "Install" : "Update");

        PostedProgress posted;
        const auto target = (*app)->getInstallerDownloadFolder().getChildFile(asset);
        const auto holdsBefore = service->assets().holdsReached();
        const auto startedAt = juce::Time::getMillisecondCounterHiRes();
        mouse.click(row->actionButton);
        EXPECT_TRUE(pumpUntil([&] { return (*app)->xferScope != nullptr || target.existsAsFile(); }, 10000));

        const auto queued = "queued-" + std::to_string(downloads) + ".bin";
        auto waiting = row->buildInfo;
        if (c.queueAnother)
        {
            service->assets().addGeneratedAsset(queued, 64 * 1024);
            waiting.uuid = juce::Uuid();
            waiting.downloadSize = 64 * 1024;
            waiting.downloadUrl = juce::URL(juce::String(service->baseUrl()) + "/assets/" + queued);
            (*app)->queueDownload(waiting, (*app)->getInstallerDownloadFolder().getChildFile(queued));
        }

        // Each hold lets the body go on once the download has got there, the row still showing its
        // progress.
        for (std::size_t hold = 1; hold <= c.holdAt.size(); ++hold)
        {
            const auto held = [&]
            { return service->assets().holdsReached() == holdsBefore + static_cast<int>(hold); };
            if (!pumpUntil(held, 30000))
            {
                ADD_FAILURE() << "the body was not held at " << c.holdAt[hold - 1];
                return -1.0f;
            }
            auto current = rowOfVersion(version);
            EXPECT_TRUE(current != nullptr && stowport::test::actionOf(*current) == "<cancel>")
                << "the download looks ended while its body is held";
            service->assets().resume();
        }

        // The end, bounded by what the transfer needs plus a generous margin.
        const auto boundMs =
            30000 + (c.bytesPerSecond > 0 ? static_cast<int>(c.size * 1000 / c.bytesPerSecond) : 0);
        const bool ended = pumpUntil(
            [&]
            {
                auto current = rowOfVersion(version);
                return current != nullptr && stowport::test::actionOf(*current) != "<cancel>" &&
                       !pz::TNAPI::ApiClient::instance().IsXferActive(true, juce::Uuid::null());
            },
            boundMs);
        if (!ended)
        {
            ADD_FAILURE() << "the download did not end within " << boundMs << " ms; last progress posted "
                          << (posted.values.empty() ? -1.0f : posted.values.back());
            return -1.0f;
        }
        const auto tookMs = juce::Time::getMillisecondCounterHiRes() - startedAt;

        EXPECT_EQ(presenter.count("Download Failed"), 0);
        EXPECT_EQ(target.getSize(), c.size);
        EXPECT_EQ(stowport::test::fileMode(target) & 0100, 0100);
        EXPECT_FALSE(target.getSiblingFile(asset + ".part").exists());
        EXPECT_EQ((*app)->xferScope, nullptr);
        EXPECT_FALSE(posted.values.empty() || posted.values.back() < 1.0f) << "the whole was never posted";

        // The installer runs and records its version; the install watch turns the row up to date.
        EXPECT_TRUE(pumpUntil(
            [&]
            {
                auto current = rowOfVersion(version);
                return current != nullptr && stowport::test::actionOf(*current) == "Up To Date";
            },
            30000))
            << "the installer did not run";
        EXPECT_EQ(pz::Features::UpdateManager::getInstalledProductVersion(ClientId::Corvel), version);

        if (c.queueAnother)
        {
            const auto next = (*app)->getInstallerDownloadFolder().getChildFile(queued);
            EXPECT_TRUE(pumpUntil([&] { return next.getSize() == 64 * 1024; }, 20000))
                << "the queue did not move";
            EXPECT_TRUE((*app)->downloadQueue.empty());
        }
        EXPECT_TRUE(pumpUntil(
            [] { return !pz::TNAPI::ApiClient::instance().IsXferActive(true, juce::Uuid::null()); }));

        std::cout << "[ " << c.name << " ] downloaded in " << juce::roundToInt(tookMs)
                  << " ms, last value posted short of the whole " << posted.lastBelowWhole() << std::endl;
        target.deleteFile();
        dataFolder.getChildFile("assets").getChildFile(asset).deleteFile();
        return posted.lastBelowWhole();
    }

    juce::File dataFolder;
    std::unique_ptr<DemoService> service;
    std::unique_ptr<stowport::test::AppUnderTest> app;
    stowport::test::ScriptedPresenter presenter;
    stowport::test::WindowDriver mouse;
    MainComponent* main = nullptr;
    int downloads = 0;
};

TEST_F(RealSizeDownloadTest, EveryDownloadEndsAndItsInstallerRunsWhateverItsSizeAndSpeed)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(pumpUntil([&] { return !stowport::test::rowsOf(*main->buildsView).empty(); }, 60000));

    for (const auto& c : {Download{"1 MiB paced", 1 * MiB, 2 * MiB}, Download{"1 MiB", 1 * MiB},
                          Download{"3 MiB paced", 3 * MiB + 4321, 3 * MiB, true},
                          Download{"10 MiB", 10 * MiB}, Download{"25 MiB", 25 * MiB + 17},
                          Download{"100 MiB", 100 * MiB, 0, true}, Download{"300 MiB", 300 * MiB + 999}})
    {
        SCOPED_TRACE(c.name);
        if (downloadAndInstall(c) < 0.0f)
            return;
    }
}

// The client posts progress in steps of at least 0.005, and the application lets a transfer go once
// it has posted 0.99 or more; when that post is above 0.995, the whole never comes as a step of its
// own. A download must end either way. The service holds the body so that which way it goes is
// certain, not left to how the bytes happen to arrive: the client reports how much it has before
// each piece it writes, and libcurl hands it pieces of at most 16 KiB, while after a hold the
// service sends the bytes up to the next hold in one write of fewer than that.
TEST_F(RealSizeDownloadTest, ADownloadEndsWhicheverSideOfTheLastStepItsLastProgressFalls)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(pumpUntil([&] { return !stowport::test::rowsOf(*main->buildsView).empty(); }, 60000));

    struct Case
    {
        Download download;
        bool aboveLastStep; // the last value posted short of the whole is above 0.995
    };

    // Held 11,000 bytes short of the whole, nothing after 0.9896 has been posted. Above: held again
    // 2,000 bytes short, the next post is 0.9981, in one step from below 0.99. Below: the rest
    // comes in one piece, after which nothing is posted but the whole.
    constexpr std::int64_t firstHold = 1 * MiB - 11000, secondHold = 1 * MiB - 2000;
    for (const auto& c :
         {Case{{"held just short of the whole", 1 * MiB, 0, false, {firstHold, secondHold}}, true},
          Case{{"the last step short of 0.995", 1 * MiB, 0, false, {firstHold}}, false}})
    {
        SCOPED_TRACE(c.download.name);
        const auto last = downloadAndInstall(c.download);
        if (last < 0.0f)
            return;
        if (c.aboveLastStep)
            EXPECT_GT(last, 0.995f);
        else
            EXPECT_TRUE(last > 0.0f && last < 0.995f) << last;
    }
}
} // namespace
