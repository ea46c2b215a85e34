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

    juce::File dataFolder;
    std::unique_ptr<DemoService> service;
    std::unique_ptr<stowport::test::AppUnderTest> app;
    stowport::test::ScriptedPresenter presenter;
    stowport::test::WindowDriver mouse;
    MainComponent* main = nullptr;
};

TEST_F(RealSizeDownloadTest, EveryDownloadEndsAndItsInstallerRunsWhateverItsSizeAndSpeed)
{
    struct Case
    {
        const char* name;
        juce::int64 size;
        juce::int64 bytesPerSecond; // 0: full speed
        bool queueAnother;          // a small download waits behind this one
    };

    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(pumpUntil([&] { return !stowport::test::rowsOf(*main->buildsView).empty(); }, 60000));

    int aboveCloseToWhole = 0;
    int belowCloseToWhole = 0;
    int index = 0;
    for (const auto& c : {Case{"1 MiB paced", 1 * MiB, 2 * MiB, false}, Case{"1 MiB", 1 * MiB, 0, false},
                          Case{"3 MiB paced", 3 * MiB + 4321, 3 * MiB, true},
                          Case{"10 MiB", 10 * MiB, 0, false}, Case{"25 MiB", 25 * MiB + 17, 0, false},
                          Case{"100 MiB", 100 * MiB, 0, true}, Case{"300 MiB", 300 * MiB + 999, 0, false}})
    {
        SCOPED_TRACE(c.name);
        const auto version = "4." + juce::String(++index) + ".0.1";
        const auto asset = offerCorvel(version, c.size);
        if (c.bytesPerSecond > 0)
        {
            AssetRoutes::Behaviour paced;
            paced.bytesPerSecond = c.bytesPerSecond;
            service->assets().setBehaviour(asset.toStdString(), paced);
        }

        // Check for Updates lists the new build: the checks are not refused by a transfer left open.
        mouse.click(main->titleView->checkForUpdatesButton);
        ASSERT_TRUE(pumpUntil(
            [&] { return rowOfVersion(version) != nullptr && !main->activityOverlay.isVisible(); }, 60000))
            << "the build was not listed";
        auto row = rowOfVersion(version);
        // "Update" once an earlier case has installed an older build.
        ASSERT_EQ(stowport::test::actionOf(*row), index == 1 ? "Install" : "Update");

        PostedProgress posted;
        const auto target = (*app)->getInstallerDownloadFolder().getChildFile(asset);
        const auto startedAt = juce::Time::getMillisecondCounterHiRes();
        mouse.click(row->actionButton);
        ASSERT_TRUE(pumpUntil([&] { return (*app)->xferScope != nullptr || target.existsAsFile(); }, 10000));

        const auto queued = "queued-" + std::to_string(index) + ".bin";
        auto waiting = row->buildInfo;
        if (c.queueAnother)
        {
            service->assets().addGeneratedAsset(queued, 64 * 1024);
            waiting.uuid = juce::Uuid();
            waiting.downloadSize = 64 * 1024;
            waiting.downloadUrl = juce::URL(juce::String(service->baseUrl()) + "/assets/" + queued);
            (*app)->queueDownload(waiting, (*app)->getInstallerDownloadFolder().getChildFile(queued));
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
            FAIL() << "the download did not end within " << boundMs << " ms; last progress posted "
                   << (posted.values.empty() ? -1.0f : posted.values.back());
        const auto tookMs = juce::Time::getMillisecondCounterHiRes() - startedAt;

        EXPECT_EQ(presenter.count("Download Failed"), 0);
        EXPECT_EQ(target.getSize(), c.size);
        EXPECT_EQ(stowport::test::fileMode(target) & 0100, 0100);
        EXPECT_FALSE(target.getSiblingFile(asset + ".part").exists());
        EXPECT_EQ((*app)->xferScope, nullptr);
        (posted.lastBelowWhole() > 0.995f ? aboveCloseToWhole : belowCloseToWhole) += 1;

        // The installer runs and records its version; the install watch turns the row up to date.
        ASSERT_TRUE(pumpUntil(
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
            ASSERT_TRUE(pumpUntil([&] { return next.getSize() == 64 * 1024; }, 20000))
                << "the queue did not move";
            EXPECT_TRUE((*app)->downloadQueue.empty());
        }
        ASSERT_TRUE(pumpUntil(
            [] { return !pz::TNAPI::ApiClient::instance().IsXferActive(true, juce::Uuid::null()); }));

        std::cout << "[ " << c.name << " ] downloaded in " << juce::roundToInt(tookMs)
                  << " ms, last value posted "
                  << "short of the whole " << posted.lastBelowWhole() << std::endl;
        target.deleteFile();
        dataFolder.getChildFile("assets").getChildFile(asset).deleteFile();
    }

    // The table covers both ways a transfer can close: its last post short of the whole above
    // 0.995 (the whole then never grows by a step) and below it.
    EXPECT_GT(aboveCloseToWhole, 0);
    EXPECT_GT(belowCloseToWhole, 0);
}
} // namespace
