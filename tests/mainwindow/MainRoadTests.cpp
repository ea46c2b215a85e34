// The user's main road through the real main window, in this process against the demo service,
// every step taken with the mouse on the real components: start signed out, sign in through the
// browser and the loopback callback, see the selected product's builds, switch products, show the
// add-ons, download a build with its progress in the row and the progress view, let the stand-in
// installer run until the row is up to date and the tab's dot has gone (closing the window on the
// way asks first), check for updates afresh and sign out again. Besides: the ends of a chain of checks never
// leave the overlay up, a sign-in click while the internet hangs never waits on the message thread, a
// shutdown during a check touches no view, and the window's place is kept across starts.

#include "../account/FakeBrowser.h"
#include "RowSupport.h"
#include "WindowDriver.h"

#include "AccountRoutes.h"
#include "AssetRoutes.h"
#include "DemoService.h"
#include "VersionsRoutes.h"
#include "app/InstallerFiles.h"
#include "harness/AppUnderTest.h"
#include "harness/ScriptedPresenter.h"
#include "harness/TestHarness.h"
#include "mainwindow/MainComponent.h"
#include "mainwindow/MainWindow.h"
#include "tnapi/ApiClient.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
using BuildInfo = pz::Features::UpdateManager::BuildInfo;
using ClientId = pz::Features::UpdateManager::ClientId;
using UpdateType = pz::Features::UpdateManager::UpdateType;
using stowport::demo::AccountRoutes;
using stowport::demo::AssetRoutes;
using stowport::demo::DemoService;
using stowport::test::pumpFor;
using stowport::test::pumpUntil;

/** A data folder for the demo service: the sample catalogue without Corvel's add-ons (so that
    Corvel's tab loses its dot once Corvel itself is up to date), and Corvel's installers as the
    stand-in installer padded with comment lines to a few hundred kilobytes, large enough for the
    download to report its progress on the way. */
std::filesystem::path roadDataFolder()
{
    const auto sample = juce::File(DemoService::sampleDataFolder().string());
    const auto folder = stowport::test::testHome().getChildFile("road-data");
    folder.getChildFile("assets").createDirectory();

    const auto script = sample.getChildFile(AssetRoutes::installerTemplate);
    script.copyFileTo(folder.getChildFile(AssetRoutes::installerTemplate));
    auto padded = script.loadFileAsString() + "\n";
    const auto line = "# " + juce::String::repeatedString("-", 1000) + "\n";
    for (int i = 0; i < 300; ++i)
        padded += line;

    auto catalogue = juce::JSON::parse(sample.getChildFile("catalogue.json"));
    auto* corvel = catalogue["updates"]["Corvel"].getDynamicObject();
    corvel->removeProperty("addOns");
    if (auto* versions = catalogue["updates"]["Corvel"]["production"]["versions"].getArray())
        for (auto& version : *versions)
        {
            const auto name = "Corvel-" + version["version"].toString() + "-x64.sh";
            folder.getChildFile("assets").getChildFile(name).replaceWithText(padded, false, false, "\n");
            for (const auto* key : {"downloadWin", "download"})
                if (auto* download = version[key].getDynamicObject())
                    download->setProperty("installerFileSize",
                                          static_cast<juce::int64>(padded.getNumBytesAsUTF8()));
        }
    folder.getChildFile("catalogue.json").replaceWithText(juce::JSON::toString(catalogue));
    return folder.getFullPathName().toStdString();
}

class MainRoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(stowport::test::hasDisplay());
        ASSERT_TRUE(service.start());
        stowport::test::useDemoService(service);
        app = std::make_unique<stowport::test::AppUnderTest>();
    }

    void TearDown() override
    {
        service.assets().resume();
        service.setRootMode(DemoService::RootMode::Ok);
        app.reset();
        stowport::test::waitForUpdateChecksToEnd();
        service.stop();
    }

    void signedInAlready()
    {
        const auto user = AccountRoutes::demoUser();
        stowport::test::writeSettings({{"ApiRefreshToken", service.account().issueRefreshToken(user.id)},
                                       {"UserName", user.name},
                                       {"UserId", user.id}});
    }

    void start(const juce::String& commandLine = "-clientId=1")
    {
        app->initialise(commandLine);
        ASSERT_NE((*app)->mainWindow, nullptr);
        main = dynamic_cast<MainComponent*>((*app)->mainWindow->getContentComponent());
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(pumpUntil([this] { return (*app)->mainWindow->isShowing(); }));
        ASSERT_TRUE(stowport::test::waitForWindowManager(*(*app)->mainWindow));
    }

    std::vector<std::shared_ptr<VersionItem>> rows() const
    {
        return stowport::test::rowsOf(*main->buildsView);
    }

    bool rowsAreOf(ClientId id, bool addOnsToo) const
    {
        const auto list = rows();
        if (list.empty())
            return false;
        for (const auto& row : list)
        {
            const bool own = row->buildInfo.updateType != UpdateType::AddOns;
            if (own && row->buildInfo.clientId != id)
                return false;
            if (!own && !addOnsToo)
                return false;
        }
        return true;
    }

    int addOnRows() const
    {
        int count = 0;
        for (const auto& row : rows())
            count += row->buildInfo.updateType == UpdateType::AddOns ? 1 : 0;
        return count;
    }

    ClientTabButton* tabOf(ClientId id) const
    {
        for (const auto& tab : main->sidebarView->tabButtons)
            if (tab->clientId == id)
                return tab.get();
        return nullptr;
    }

    std::shared_ptr<VersionItem> rowOf(const juce::Uuid& id) const { return main->buildsView->findItem(id); }

    juce::String actionOf(const juce::Uuid& id) const
    {
        const auto row = rowOf(id);
        return row != nullptr ? stowport::test::actionOf(*row) : juce::String("<no row>");
    }

    bool overlayHidden() const { return !main->activityOverlay.isVisible(); }

    /** What the user sees, saved under the test artefacts. */
    void picture(const juce::String& name)
    {
        pumpFor(150);
        stowport::test::saveArtifact(stowport::test::snapshotOf(*main), name);
    }

    DemoService service;
    std::unique_ptr<stowport::test::AppUnderTest> app;
    stowport::test::ScriptedPresenter presenter;
    stowport::test::WindowDriver mouse;
    MainComponent* main = nullptr;
};

TEST_F(MainRoadTest, FromSignInToAnInstalledBuildAndBackToSignedOut)
{
    stowport::test::FakeBrowser browser;
    DemoService::Options options;
    options.dataFolder = roadDataFolder();
    DemoService road(options);
    ASSERT_TRUE(road.start());
    stowport::test::useDemoService(road);
    stowport::test::writeSettings({{"ShowAddOns", "0"}});
    ASSERT_NO_FATAL_FAILURE(start());

    // Signed out: the strip asks to sign in, the sidebar offers it, no tabs, nothing covers the window.
    auto& strip = main->buildsView->signInButton;
    auto& sidebar = *main->sidebarView;
    ASSERT_TRUE(pumpUntil([&] { return strip.isVisible(); }, 15000));
    EXPECT_EQ(strip.getButtonText(), "Please sign in to Tonmere...");
    EXPECT_EQ(sidebar.signInButton.getButtonText(), "Sign In");
    EXPECT_FALSE(sidebar.signedInLabel.isVisible());
    EXPECT_TRUE(sidebar.tabButtons.empty());
    EXPECT_TRUE(rows().empty());
    ASSERT_TRUE(pumpUntil([&] { return overlayHidden(); }, 10000));
    picture("window-signed-out.png");

    // Sign in from the strip: the browser goes through the service's pages to the loopback callback,
    // the checks run and the selected product's builds are listed under its tab.
    mouse.click(strip);
    ASSERT_TRUE(pumpUntil(
        [&]
        {
            return tabOf(ClientId::Corvel) != nullptr && tabOf(ClientId::Pennic) != nullptr &&
                   rowsAreOf(ClientId::Corvel, false);
        },
        60000));

    EXPECT_EQ(browser.launches(), 1);
    ASSERT_TRUE(
        pumpUntil([&] { return !strip.isVisible() && sidebar.signInButton.getButtonText() == "Sign Out"; }));
    EXPECT_TRUE(sidebar.signedInLabel.isVisible());
    EXPECT_EQ(sidebar.signedInLabel.getText(), "Signed in @" + juce::String(AccountRoutes::demoUser().name));
    ASSERT_NE(tabOf(ClientId::Corvel), nullptr);
    ASSERT_NE(tabOf(ClientId::Pennic), nullptr);
    EXPECT_TRUE(tabOf(ClientId::Corvel)->getToggleState());
    EXPECT_FALSE(tabOf(ClientId::Pennic)->getToggleState());
    EXPECT_EQ(tabOf(ClientId::Corvel)->installationState, 0);
    EXPECT_FALSE(sidebar.showAddOnsToggle.getToggleState());
    ASSERT_TRUE(pumpUntil([&] { return overlayHidden(); }, 10000));
    picture("window-signed-in.png");

    // Another tab lists its own product.
    mouse.click(*tabOf(ClientId::Pennic));
    ASSERT_TRUE(pumpUntil([&] { return rowsAreOf(ClientId::Pennic, false); }));
    EXPECT_TRUE(tabOf(ClientId::Pennic)->getToggleState());
    EXPECT_FALSE(tabOf(ClientId::Corvel)->getToggleState());
    EXPECT_EQ((*app)->clientId, ClientId::Pennic);
    const auto ownRows = rows().size();

    // The switch adds the product's add-ons to its list.
    mouse.click(sidebar.showAddOnsToggle);
    ASSERT_TRUE(pumpUntil([&] { return addOnRows() > 0; }));
    EXPECT_TRUE((*app)->showAddOns);
    EXPECT_EQ(rows().size(), ownRows + static_cast<size_t>(addOnRows()));
    EXPECT_TRUE(rowsAreOf(ClientId::Pennic, true));

    // Back to Corvel, and download its latest build, paced so that it is seen on its way.
    mouse.click(*tabOf(ClientId::Corvel));
    ASSERT_TRUE(pumpUntil([&] { return rowsAreOf(ClientId::Corvel, true); }));
    const auto latest = (*app)->buildCache.getBuilds(ClientId::Corvel).front();
    const auto asset = pz::App::InstallerFiles::fileNameForUrl(latest.downloadUrl).toStdString();
    AssetRoutes::Behaviour paced;
    paced.bytesPerSecond = 40000;
    road.assets().setBehaviour(asset, paced);
    ASSERT_TRUE(pumpUntil([&] { return rowOf(latest.uuid) != nullptr; }));
    EXPECT_EQ(actionOf(latest.uuid), "Install");

    mouse.click(rowOf(latest.uuid)->actionButton);
    ASSERT_TRUE(pumpUntil(
        [&] { return main->progressView->isVisible() && rowOf(latest.uuid)->progress > 0.1f; }, 15000));
    EXPECT_EQ(actionOf(latest.uuid), "<cancel>");
    EXPECT_EQ(main->progressView->percentLabel.getText(),
              ProgressView::percentText(rowOf(latest.uuid)->progress));
    EXPECT_EQ(main->progressView->fileLabel.getText(), "Downloading " + juce::String(asset));
    const auto w = main->getWidth();
    const auto h = main->getHeight();
    EXPECT_EQ(main->progressView->getBounds(), juce::Rectangle<int>(0, h - 114, w, 114));
    EXPECT_EQ(main->buildsView->getBottom(), h - 114);
    picture("window-downloading.png");

    // Closing the window now asks first; declining keeps the window and the download.
    (*app)->mainWindow->closeButtonPressed();
    ASSERT_FALSE(presenter.shown.empty());
    EXPECT_EQ(presenter.shown.back().title, "Download In Progress");
    EXPECT_EQ(app->quitRequests, 0);
    EXPECT_TRUE((*app)->mainWindow->isShowing());
    EXPECT_EQ(actionOf(latest.uuid), "<cancel>");

    // The rest arrives, the stand-in installer runs, and the watch turns the row up to date; the
    // tab's dot goes with it.
    ASSERT_TRUE(pumpUntil([&] { return !main->progressView->isVisible(); }, 15000));
    ASSERT_TRUE(pumpUntil([&] { return actionOf(latest.uuid) == "Up To Date"; }, 60000));
    EXPECT_EQ(pz::Features::UpdateManager::getInstalledProductVersion(ClientId::Corvel), latest.version);
    ASSERT_TRUE(pumpUntil([&] { return tabOf(ClientId::Corvel)->installationState >= 2; }));
    EXPECT_EQ(main->buildsView->getBottom(), main->getHeight());
    picture("window-up-to-date.png");

    // Check for Updates: every product is checked again and the tabs are built anew.
    tabOf(ClientId::Corvel)->getProperties().set("before", true);
    const auto checksBefore = road.requests().size();
    mouse.click(main->titleView->checkForUpdatesButton);
    ASSERT_TRUE(pumpUntil(
        [&]
        {
            return tabOf(ClientId::Corvel) != nullptr &&
                   !tabOf(ClientId::Corvel)->getProperties().contains("before");
        },
        60000));
    EXPECT_GT(road.requests().size(), checksBefore);
    ASSERT_TRUE(pumpUntil([&] { return rowsAreOf(ClientId::Corvel, true) && overlayHidden(); }, 15000));
    // The checked builds are new records; the same version is still the installed one.
    const auto again = (*app)->buildCache.getBuilds(ClientId::Corvel).front();
    EXPECT_EQ(again.version, latest.version);
    EXPECT_NE(again.uuid, latest.uuid);
    ASSERT_TRUE(pumpUntil([&] { return actionOf(again.uuid) == "Up To Date"; }, 15000));

    // Sign out: back to the sign-in strip.
    mouse.click(sidebar.signInButton);
    ASSERT_TRUE(pumpUntil(
        [&] { return strip.isVisible() && sidebar.signInButton.getButtonText() == "Sign In"; }, 15000));
    EXPECT_FALSE(sidebar.signedInLabel.isVisible());
    EXPECT_TRUE(pz::TNAPI::ApiClient::instance().getStoredRefreshToken().empty());
    ASSERT_TRUE(pumpUntil([&] { return overlayHidden(); }, 15000));

    // Ended while its service still answers.
    app.reset();
}

// --- the ends of a chain ---------------------------------------------------------------------------

TEST_F(MainRoadTest, NoChainOfChecksLeavesTheOverlayUp)
{
    // Signed in, but the catalogue has no product with builds.
    signedInAlready();
    service.versions().setCatalogue(std::string(R"({"updates":{}})"));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(pumpUntil([&] { return presenter.count("No Products Available") > 0; }, 30000));

    // Check for Updates shows the overlay; the chain ends without products and hides it.
    const auto before = presenter.count("No Products Available");
    mouse.click(main->titleView->checkForUpdatesButton);
    ASSERT_TRUE(pumpUntil([&] { return presenter.count("No Products Available") > before; }, 30000));
    ASSERT_TRUE(pumpUntil([&] { return overlayHidden(); }, 5000));

    // Offline: the chain ends at the probe, and the window looks for the internet until it is back.
    service.setRootMode(DemoService::RootMode::Unavailable);
    mouse.click(main->titleView->checkForUpdatesButton);
    ASSERT_TRUE(pumpUntil([&] { return presenter.count("Cannot Reach Internet") > 0; }, 30000));
    pumpFor(500);
    EXPECT_TRUE(main->activityOverlay.isVisible());
    EXPECT_EQ(main->activityOverlay.getMessage(), "Looking for Internet...");

    // A check while the program knows it is offline changes nothing on screen.
    (*app)->doUpdateCheck(ClientId::Stowport, true);
    pumpFor(1000);
    EXPECT_EQ(main->activityOverlay.getMessage(), "Looking for Internet...");
    EXPECT_TRUE(main->activityOverlay.isVisible());

    // The recheck finds the internet again.
    service.setRootMode(DemoService::RootMode::Ok);
    ASSERT_TRUE(pumpUntil([&] { return (*app)->internetReachable.load(); }, 20000));
    ASSERT_TRUE(pumpUntil([&] { return overlayHidden(); }, 20000));
    // The checks the return of the internet started end first; a check asked for meanwhile is refused.
    ASSERT_TRUE(pumpUntil(
        []
        {
            auto* updates = pz::Features::UpdateManager::GetInstance();
            return updates != nullptr && !updates->isChecking();
        },
        30000));

    // Online but signed out: the chain ends at the sign-in check.
    pz::TNAPI::ApiClient::instance().SignOut();
    mouse.click(main->titleView->checkForUpdatesButton);
    pumpFor(1500);
    ASSERT_TRUE(pumpUntil([&] { return overlayHidden(); }, 5000));
    ASSERT_TRUE(pumpUntil([&] { return main->buildsView->signInButton.isVisible(); }, 15000));
}

TEST_F(MainRoadTest, SignInClickWhileTheInternetHangsDoesNotWaitOnTheMessageThread)
{
    stowport::test::FakeBrowser browser;
    ASSERT_NO_FATAL_FAILURE(start());
    auto& sidebar = *main->sidebarView;
    ASSERT_TRUE(pumpUntil([&] { return sidebar.signInButton.getButtonText() == "Sign In"; }, 15000));
    pumpFor(500);

    // The web root now holds every probe without an answer (for the probe's full 5 s).
    service.setRootMode(DemoService::RootMode::Stall);
    const auto clicked = juce::Time::getMillisecondCounterHiRes();
    mouse.click(sidebar.signInButton);
    const auto took = juce::Time::getMillisecondCounterHiRes() - clicked;
    EXPECT_LT(took, 2500.0);
    ASSERT_TRUE(pumpUntil([this] { return service.heldRootRequests() > 0; }, 30000));

    // The probe fails on its worker; the user is told, and no browser opens.
    service.setRootMode(DemoService::RootMode::Unavailable);
    ASSERT_TRUE(pumpUntil([&] { return presenter.count("Cannot Reach Internet") > 0; }, 15000));
    EXPECT_EQ(browser.launches(), 0);
}

TEST_F(MainRoadTest, ShuttingDownWhileACheckRunsTouchesNoView)
{
    signedInAlready();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(pumpUntil([&] { return !main->sidebarView->tabButtons.empty(); }, 30000));
    // The start's own checks go on after the first tabs show, and a check asked for meanwhile is
    // refused: on a loaded machine the click could land before they end.
    ASSERT_TRUE(pumpUntil(
        []
        {
            auto* updates = pz::Features::UpdateManager::GetInstance();
            return updates != nullptr && !updates->isChecking();
        },
        30000));

    service.setRootMode(DemoService::RootMode::Stall);
    mouse.click(main->titleView->checkForUpdatesButton);
    ASSERT_TRUE(pumpUntil([this] { return service.heldRootRequests() > 0; }, 30000));
    main->showActivitySpinner(true);
    main->setInternetStatus(false);

    app->shutDown();
    main = nullptr;
    pumpFor(500); // whatever the checks posted runs now and finds no view
    service.setRootMode(DemoService::RootMode::Ok);
    SUCCEED();
}

// --- the window's place ----------------------------------------------------------------------------

TEST_F(MainRoadTest, TheWindowKeepsItsSizeAcrossStartsAndIgnoresAGarbageState)
{
    ASSERT_NO_FATAL_FAILURE(start());
    auto* window = (*app)->mainWindow.get();
    window->setSize(900, 700);
    pumpFor(300);
    app->shutDown();

    const auto stored = stowport::test::readSettings()["WindowState"];
    EXPECT_TRUE(stored.isNotEmpty());

    app = std::make_unique<stowport::test::AppUnderTest>();
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ((*app)->mainWindow->getWidth(), 900);
    EXPECT_EQ((*app)->mainWindow->getHeight(), 700);
    app->shutDown();

    auto settings = stowport::test::readSettings();
    settings["WindowState"] = "garbage, not a window";
    stowport::test::writeSettings(settings);
    app = std::make_unique<stowport::test::AppUnderTest>();
    ASSERT_NO_FATAL_FAILURE(start());
    // The size the content asked for, framed as X11 frames it (the frame may be counted in).
    auto& restarted = *(*app)->mainWindow;
    const auto optionalFrame = restarted.getPeer()->getFrameSizeIfPresent();
    const auto frame = optionalFrame ? *optionalFrame : juce::BorderSize<int>();
    EXPECT_LE(restarted.getContentComponent()->getWidth(), 750);
    EXPECT_LE(restarted.getContentComponent()->getHeight(), 600);
    EXPECT_GE(restarted.getContentComponent()->getWidth() + frame.getLeftAndRight(), 750);
    EXPECT_GE(restarted.getContentComponent()->getHeight() + frame.getTopAndBottom(), 600);
    EXPECT_FALSE(restarted.isFullScreen());
}
} // namespace
