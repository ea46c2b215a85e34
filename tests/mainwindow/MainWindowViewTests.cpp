// The main window and its views on a real display: the layout at several sizes, the title's
// geometry, moving and zooming the window with the mouse, its size limits, the product tabs with
// their dots and the sign-in controls, and the overlay changed from other threads.

#include "RowSupport.h"
#include "WindowDriver.h"

#include "app/SharedConstants.h"
#include "harness/AppUnderTest.h"
#include "harness/TestHarness.h"
#include "mainwindow/MainComponent.h"
#include "mainwindow/MainWindow.h"
#include "tnapi/ApiClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
using ClientId = pz::Features::UpdateManager::ClientId;
using stowport::test::pumpFor;
using stowport::test::pumpUntil;
using Rect = juce::Rectangle<int>;

// Fixture for every test in this file: each test gets its own shown main window, with the API
// client's account cleared first so the sidebar starts signed out.
class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every test here drives a real window, so without a display the fixture stops before
        // building anything.
        ASSERT_TRUE(stowport::test::hasDisplay());
        // The API client is a process-wide singleton that outlives each test, so the token, id and
        // name are cleared before the window reads them.
        auto& api = pz::TNAPI::ApiClient::instance();
        api.SetRefreshToken({});
        api.SetUserId({});
        api.SetUserName({});
        window = std::make_unique<MainWindow>("Stowport");
        // The window shows asynchronously; pumping the message loop until it shows and has a
        // native peer lets later getPeer() calls and geometry reads see a real window.
        ASSERT_TRUE(pumpUntil([this] { return window->isShowing() && window->getPeer() != nullptr; }));
        // Positions and frame sizes are only compared after this second wait succeeds, since the
        // move and size tests read both.
        ASSERT_TRUE(stowport::test::waitForWindowManager(*window));
    }

    void TearDown() override
    {
        // The window is destroyed first, then the loop is pumped so anything it posted on the way
        // out runs before the next test builds its own window.
        window.reset();
        pumpFor(50);
    }

    // Precondition: the window's content component is a MainComponent; the cast result is
    // dereferenced directly.
    MainComponent& content() { return *dynamic_cast<MainComponent*>(window->getContentComponent()); }

    stowport::test::AppUnderTest app; // names the products and takes the clicks; never started
    // Declared after app, so it is destroyed before app when the fixture goes.
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, OpensWithItsViewsAtTheSmallestSize)
{
    auto& main = content();
    // The content asks for 750 x 600; on X11 the framework then applies that size to the window
    // with its frame once the window manager has framed it.
    const auto optionalFrame = window->getPeer()->getFrameSizeIfPresent();
    // With no frame size reported, a zero border is used and the checks compare the content alone.
    const auto frame = optionalFrame ? *optionalFrame : juce::BorderSize<int>();
    // Content plus frame must reach 750 x 600 while the content alone stays within it; for
    // example, a 10-pixel left-and-right frame with 740-wide content passes both.
    EXPECT_GE(main.getWidth() + frame.getLeftAndRight(), 750);
    EXPECT_GE(main.getHeight() + frame.getTopAndBottom(), 600);
    EXPECT_LE(main.getWidth(), 750);
    EXPECT_LE(main.getHeight(), 600);
    EXPECT_TRUE(window->isUsingNativeTitleBar());
    EXPECT_TRUE(window->isResizable());
    EXPECT_TRUE(window->isDraggable());
    // The component holds the process default look and feel, so its children resolve colours
    // through it.
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), main.lookAndFeel.get());
    EXPECT_TRUE(main.titleView->isVisible());
    EXPECT_TRUE(main.sidebarView->isVisible());
    EXPECT_TRUE(main.buildsView->isVisible());
    EXPECT_FALSE(main.progressView->isVisible());
    EXPECT_FALSE(main.activityOverlay.isVisible());
    EXPECT_EQ(main.titleView->versionLabel.getText(), "Stowport " + pz::App::applicationVersion);
    EXPECT_EQ(main.titleView->checkForUpdatesButton.getTooltip(), "Check for Updates");
    // The overlay lies above every view (the hidden tooltip window keeps itself on top of all).
    const auto overlay = main.getIndexOfChildComponent(&main.activityOverlay);
    for (juce::Component* view : {static_cast<juce::Component*>(main.titleView.get()),
                                  static_cast<juce::Component*>(main.sidebarView.get()),
                                  static_cast<juce::Component*>(main.buildsView.get()),
                                  static_cast<juce::Component*>(main.progressView.get())})
        EXPECT_LT(main.getIndexOfChildComponent(view), overlay);
}

TEST_F(MainWindowTest, LaysOutTitleSidebarBuildsAndProgressForEachSize)
{
    struct Case
    {
        int width, height;
        bool progress;
        Rect title, sidebar, builds, progressBand;
    };
    // Worked sizes: the title is 86 high from y 8, so the bands below start at 94; at 600 high the
    // sidebar gets 600 - 94 = 506, or 506 - 114 = 392 with the 114-high band at y 486. At 150 x
    // 150 only 56 rows remain below the title, all taken by the band, and the 200-wide sidebar is
    // cut to 150, leaving builds zero width.
    const Case cases[]{
        {750, 600, false, {0, 8, 750, 86}, {0, 94, 200, 506}, {200, 94, 550, 506}, {}},
        {750, 600, true, {0, 8, 750, 86}, {0, 94, 200, 392}, {200, 94, 550, 392}, {0, 486, 750, 114}},
        {1200, 900, false, {0, 8, 1200, 86}, {0, 94, 200, 806}, {200, 94, 1000, 806}, {}},
        {1200, 900, true, {0, 8, 1200, 86}, {0, 94, 200, 692}, {200, 94, 1000, 692}, {0, 786, 1200, 114}},
        // Smaller than the window allows: every band takes only what is left, never a negative size.
        {150, 150, true, {0, 8, 150, 86}, {0, 94, 150, 0}, {150, 94, 0, 0}, {0, 94, 150, 56}},
    };

    auto& main = content();
    for (const auto& c : cases)
    {
        // Visibility is set before the resize so the layout knows whether the band takes space.
        main.progressView->setVisible(c.progress);
        main.setSize(c.width, c.height);
        // setSize only triggers a layout when the size changes, and the first two cases share 750
        // x 600, so the layout is run explicitly after the band is toggled.
        main.resized();
        EXPECT_EQ(main.titleView->getBounds(), c.title) << c.width << "x" << c.height;
        EXPECT_EQ(main.sidebarView->getBounds(), c.sidebar) << c.width << "x" << c.height;
        EXPECT_EQ(main.buildsView->getBounds(), c.builds) << c.width << "x" << c.height;
        // A hidden band's bounds are not checked.
        if (c.progress)
        {
            EXPECT_EQ(main.progressView->getBounds(), c.progressBand) << c.width << "x" << c.height;
        }
        // The overlay always covers the whole component, band or not.
        EXPECT_EQ(main.activityOverlay.getBounds(), Rect(0, 0, c.width, c.height));
    }
}

TEST_F(MainWindowTest, TitleKeepsItsLogoAndStripCentredAtEveryWidth)
{
    struct Case
    {
        int width;
        Rect logo, strip;
    };
    // Centring, worked: (750 - 180) / 2 = 285 for the logo and (750 - 196) / 2 = 277 for the
    // strip. At 751 the strip keeps x 277 but grows to 197 wide, taking the odd pixel. At 1200 the
    // values are 510 and 502.
    const Case cases[]{{750, {285, 8, 180, 25}, {277, 41, 196, 28}},
                       {751, {285, 8, 180, 25}, {277, 41, 197, 28}},
                       {1200, {510, 8, 180, 25}, {502, 41, 196, 28}}};

    auto& title = *content().titleView;
    for (const auto& c : cases)
    {
        // Height 86 is the title's height in the main layout.
        title.setSize(c.width, 86);
        EXPECT_EQ(title.logoImage.getBounds(), c.logo) << c.width;
        EXPECT_EQ(title.versionPanel.getBounds(), c.strip) << c.width;
        // Label and button side by side in the strip, both its full height, the button 24 wide.
        EXPECT_EQ(title.checkForUpdatesButton.getWidth(), 24) << c.width;
        EXPECT_LE(title.checkForUpdatesButton.getHeight(), title.versionPanel.getHeight()) << c.width;
        // Strictly less: a gap of at least one pixel separates the label from the button.
        EXPECT_LT(title.versionLabel.getRight(), title.checkForUpdatesButton.getX()) << c.width;
    }
}

TEST_F(MainWindowTest, PaintsItsBackgroundAndSeparators)
{
    auto& main = content();
    // Showing the band and relaying out makes the separator above it get painted as well.
    main.progressView->setVisible(true);
    main.resized();
    // At scale 1 the snapshot's pixels line up with component coordinates, and the true flag
    // paints the children too.
    const auto image = main.createComponentSnapshot(main.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(image.getPixelAt(10, 10).getARGB(), MainComponent::backgroundArgb);
    // Row 93 is the last row before the bands start at 94, column 199 is the sidebar's last
    // column, and row 486 is the band's top edge at 600 high.
    EXPECT_EQ(image.getPixelAt(400, 93).getARGB(), MainComponent::separatorArgb);  // under the title
    EXPECT_EQ(image.getPixelAt(199, 300).getARGB(), MainComponent::separatorArgb); // right of the sidebar
    EXPECT_EQ(image.getPixelAt(5, 486).getARGB(), MainComponent::separatorArgb);   // above the progress
}

TEST_F(MainWindowTest, DraggingTheTitleMovesTheWindowButNotFromTheLabelOrWhenFullScreen)
{
    // The driver sends each press, drag and release to the window at a global screen point.
    stowport::test::WindowDriver mouse;
    auto& title = *content().titleView;
    const auto start = window->getPosition();

    // The free space left of the strip: press, drag by (30, 20), release.
    const auto from = title.localPointToGlobal(juce::Point<int>(40, 50));
    mouse.press(*window, from);
    // The drag starts on the press, before any movement.
    EXPECT_TRUE(window->isDragInProgress());
    mouse.drag(*window, from + juce::Point<int>(15, 10));
    // Drag points are measured from the press, so the window ends up displaced by (30, 20), not by
    // the sum of the steps.
    mouse.drag(*window, from + juce::Point<int>(30, 20));
    mouse.release(*window, from + juce::Point<int>(30, 20));
    EXPECT_FALSE(window->isDragInProgress());
    EXPECT_EQ(window->getPosition(), start + juce::Point<int>(30, 20));

    // A press on the version label stays with the label.
    const auto moved = window->getPosition();
    const auto onLabel =
        title.versionLabel.localPointToGlobal(title.versionLabel.getLocalBounds().getCentre());
    mouse.press(*window, onLabel);
    mouse.drag(*window, onLabel + juce::Point<int>(40, 40));
    mouse.release(*window, onLabel + juce::Point<int>(40, 40));
    EXPECT_EQ(window->getPosition(), moved);

    // The free background of the main component moves the window too.
    const auto background = content().localPointToGlobal(juce::Point<int>(5, 3));
    mouse.press(*window, background);
    mouse.drag(*window, background + juce::Point<int>(-10, 5));
    mouse.release(*window, background + juce::Point<int>(-10, 5));
    // The offset counts from the position after the label press, which did not move the window.
    EXPECT_EQ(window->getPosition(), moved + juce::Point<int>(-10, 5));

    // Full screen: no drag starts.
    window->setFullScreen(true);
    // Going full screen completes asynchronously, so the test waits before reading the position it
    // must keep.
    ASSERT_TRUE(pumpUntil([this] { return window->isFullScreen(); }));
    const auto full = window->getPosition();
    const auto onTitle = title.localPointToGlobal(juce::Point<int>(40, 50));
    mouse.press(*window, onTitle);
    EXPECT_FALSE(window->isDragInProgress());
    mouse.drag(*window, onTitle + juce::Point<int>(30, 30));
    mouse.release(*window, onTitle + juce::Point<int>(30, 30));
    EXPECT_EQ(window->getPosition(), full);
}

TEST_F(MainWindowTest, DoubleClickOnTheTitleZoomsAndRestores)
{
    stowport::test::WindowDriver mouse;
    auto& title = *content().titleView;
    ASSERT_FALSE(window->isFullScreen());

    // The point is local to the title, in the same free area the drag test presses.
    mouse.doubleClick(title, {40, 50});
    EXPECT_TRUE(window->isFullScreen());
    // The pause lets the zoom settle before the second double click restores the window.
    pumpFor(300);

    mouse.doubleClick(title, {40, 50});
    EXPECT_FALSE(window->isFullScreen());
}

TEST_F(MainWindowTest, KeepsItsSizeWithinTheLimits)
{
    auto* constrainer = window->getConstrainer();
    EXPECT_EQ(constrainer->getMinimumWidth(), 750);
    EXPECT_EQ(constrainer->getMinimumHeight(), 600);
    // Each maximum is 32768 in both directions.
    EXPECT_EQ(constrainer->getMaximumWidth(), 32768);
    EXPECT_EQ(constrainer->getMaximumHeight(), 32768);

    const auto optionalFrame = window->getPeer()->getFrameSizeIfPresent();
    const auto frame = optionalFrame ? *optionalFrame : juce::BorderSize<int>();
    // The four flags are the stretching sides: top and left are false, bottom and right true, so
    // the top-left corner stays and a request for 300 x 200 is pushed back up to the minimum.
    constrainer->setBoundsForComponent(window.get(), {window->getX(), window->getY(), 300, 200}, false, false,
                                       true, true);
    // The minimum holds for the window with its frame, so the frame is added before comparing.
    EXPECT_GE(window->getWidth() + frame.getLeftAndRight(), 750);
    EXPECT_GE(window->getHeight() + frame.getTopAndBottom(), 600);

    constrainer->setBoundsForComponent(window.get(), {window->getX(), window->getY(), 40000, 40000}, false,
                                       false, true, true);
    EXPECT_LE(window->getWidth(), 32768);
    EXPECT_LE(window->getHeight(), 32768);
}

// --- the sidebar -----------------------------------------------------------------------------------

TEST_F(MainWindowTest, TabsFollowTheProductListWithTheSwitchRowBelowThem)
{
    auto& sidebar = *content().sidebarView;

    struct Case
    {
        std::vector<ClientId> ids;
    };
    // Three cases: no products, a single product, and three products in a given order.
    const Case cases[]{{{}}, {{ClientId::Pennic}}, {{ClientId::Corvel, ClientId::Pennic, ClientId::Wqd}}};

    for (const auto& c : cases)
    {
        content().setClientTabs(c.ids);
        ASSERT_EQ(sidebar.tabButtons.size(), c.ids.size());
        // The switch row and its label show only while there is at least one tab.
        EXPECT_EQ(sidebar.showAddOnsToggle.isVisible(), !c.ids.empty());
        EXPECT_EQ(sidebar.showAddOnsLabel.isVisible(), !c.ids.empty());

        // Tabs start at y 10 and step by 32, a 24-high button plus an 8-pixel gap; with three tabs
        // the third sits at y 74 and y ends at 106.
        int y = 10;
        for (size_t i = 0; i < c.ids.size(); ++i)
        {
            auto& tab = *sidebar.tabButtons[i];
            EXPECT_EQ(tab.getBounds(), Rect(10, y, 180, 24)) << i;
            EXPECT_EQ(tab.getButtonText(), (*app).getProductName(c.ids[i]));
            EXPECT_EQ(tab.getTooltip(), "Show " + tab.getButtonText() + " updates");
            EXPECT_FALSE(tab.getToggleState());
            // No tab has an installation state before any sync.
            EXPECT_EQ(tab.installationState, 0);
            y += 32;
        }

        // The switch row, then the sign-in controls at the bottom.
        EXPECT_EQ(sidebar.showAddOnsToggle.getSwitchWidth(), 26);
        // The switch sits 12 below where another tab would go: at (15, 22) with no tabs and at
        // (15, 54) with one.
        EXPECT_EQ(sidebar.showAddOnsToggle.getBounds(), Rect(15, y + 12, 26, 16));
        // The sign-in button is 24 high with a 10-pixel bottom margin, so its top is height - 34;
        // the label sits directly above it at height - 58, inset to x 13.
        EXPECT_EQ(sidebar.signInButton.getBounds(), Rect(10, sidebar.getHeight() - 34, 180, 24));
        EXPECT_EQ(sidebar.signedInLabel.getBounds(), Rect(13, sidebar.getHeight() - 58, 177, 24));
    }
}

TEST_F(MainWindowTest, TabDotsFollowTheProductAndItsAddOns)
{
    using State = ClientBuildCache::InstallationState;
    // An add-on whose key resolves to the Ostinel product: in the add-on-latest case, Ostinel's
    // state decides the dot.
    pz::Features::UpdateManager::BuildInfo ostinel;
    ostinel.itemKey = "ostinel";
    // An add-on whose key names no product; the case that uses it expects dot state 0, the same as
    // a missing add-on.
    pz::Features::UpdateManager::BuildInfo unknown;
    unknown.itemKey = "noSuchProduct";

    struct Case
    {
        const char* what;
        ClientId product;
        std::map<ClientId, State> states;
        std::vector<pz::Features::UpdateManager::BuildInfo> addOns;
        int expected;
    };
    // Traced states: nothing installed gives 0, older gives 1, latest with no add-ons gives 2. A
    // missing or unresolvable add-on drops a latest product to 0. Newer plus a latest add-on gives
    // 2. An Ostinel tab with Ostinel newer gives 3.
    const Case cases[]{
        {"not installed", ClientId::Pennic, {}, {}, 0},
        {"older installed", ClientId::Pennic, {{ClientId::Pennic, State::OlderInstalled}}, {}, 1},
        {"latest, no add-ons", ClientId::Pennic, {{ClientId::Pennic, State::SameInstalled}}, {}, 2},
        {"latest, add-on missing",
         ClientId::Pennic,
         {{ClientId::Pennic, State::SameInstalled}},
         {ostinel},
         0},
        {"latest, add-on latest",
         ClientId::Pennic,
         {{ClientId::Pennic, State::NewerInstalled}, {ClientId::Ostinel, State::SameInstalled}},
         {ostinel},
         2},
        {"add-on naming no product",
         ClientId::Pennic,
         {{ClientId::Pennic, State::SameInstalled}},
         {unknown},
         0},
        {"other products show their own state",
         ClientId::Ostinel,
         {{ClientId::Ostinel, State::NewerInstalled}},
         {},
         3},
    };

    auto& sidebar = *content().sidebarView;
    for (const auto& c : cases)
    {
        (*app).buildCache.reset();
        (*app).buildCache.installationStates = c.states;
        (*app).buildCache.clientAddOns[2] = c.addOns;
        // The tabs are rebuilt after the cache is filled, then syncUI selects the product's tab
        // and computes its dot from the cache.
        content().setClientTabs({c.product});
        sidebar.syncUI(c.product);
        ASSERT_EQ(sidebar.tabButtons.size(), 1u);
        EXPECT_TRUE(sidebar.tabButtons[0]->getToggleState()) << c.what;
        EXPECT_EQ(sidebar.tabButtons[0]->installationState, c.expected) << c.what;

        // The dot is drawn exactly while the state is 0 or 1.
        auto& tab = *sidebar.tabButtons[0];
        // dotArea takes the button text and height, so the test finds the dot where the tab paints
        // it without fixed coordinates.
        const auto image = tab.createComponentSnapshot(tab.getLocalBounds(), true, 1.0f);
        const auto dot = ClientTabButton::dotArea(tab.getButtonText(), tab.getHeight()).getCentre().toInt();
        // An alpha above 40 at the dot's centre counts as drawn: states 0 and 1 draw a dot, states
        // 2 and 3 do not.
        EXPECT_EQ(image.getPixelAt(dot.x, dot.y).getAlpha() > 40, c.expected <= 1) << c.what;
    }

    // A product without a tab changes no toggle state.
    content().setClientTabs({ClientId::Corvel, ClientId::Pennic});
    // Wqd has no tab here, so the second sync leaves Pennic selected and Corvel unselected.
    sidebar.syncUI(ClientId::Pennic);
    sidebar.syncUI(ClientId::Wqd);
    EXPECT_FALSE(sidebar.tabButtons[0]->getToggleState());
    EXPECT_TRUE(sidebar.tabButtons[1]->getToggleState());
}

TEST_F(MainWindowTest, SignInControlsFollowTheAccount)
{
    auto& sidebar = *content().sidebarView;
    auto& api = pz::TNAPI::ApiClient::instance();

    struct Case
    {
        std::string token, userId, userName;
        juce::String caption;
        bool labelShown;
        juce::String label;
    };
    // Sign Out and a visible label need both a refresh token and a user id; a name alone does not
    // count. The label text is always built from the name, so an empty name gives "Signed in @".
    const Case cases[]{{"", "", "", "Sign In", false, "Signed in @"},
                       {"rt-1", "", "someone", "Sign In", false, "Signed in @someone"},
                       {"rt-1", "u-1", "", "Sign Out", true, "Signed in @"},
                       {"rt-1", "u-1", "demo", "Sign Out", true, "Signed in @demo"}};

    for (const auto& c : cases)
    {
        api.SetRefreshToken(c.token);
        api.SetUserId(c.userId);
        api.SetUserName(c.userName);

        // Reported from another thread, as the application's checks do.
        std::thread([this] { content().setLoginStatus(false, false); }).join();
        ASSERT_TRUE(pumpUntil([&] { return sidebar.signInButton.getButtonText() == c.caption; }));
        // A further short pump lets any later posted update run before the label is read.
        pumpFor(20);
        EXPECT_EQ(sidebar.signedInLabel.isVisible(), c.labelShown) << c.label;
        EXPECT_EQ(sidebar.signedInLabel.getText(), c.label);
    }
    // The account is cleared again because the singleton lives on into later tests.
    api.SetRefreshToken({});
    api.SetUserId({});
    api.SetUserName({});
}

// --- download reports ------------------------------------------------------------------------------

TEST_F(MainWindowTest, DownloadReportsMoveTheRowAndTheProgressBand)
{
    using stowport::test::actionOf;
    using stowport::test::makeBuild;

    auto& main = content();
    const std::vector<pz::Features::UpdateManager::BuildInfo> list{makeBuild("2.1.0.5"),
                                                                   makeBuild("2.1.0.6")};
    // Two builds of the same product fill the builds view; only the second one is downloaded in
    // the steps below.
    main.OnModelChanged(ClientId::Pennic, list);
    const auto& target = list[1];
    const auto elsewhere = makeBuild("3.4.0.1", ClientId::Corvel);
    ASSERT_NE(main.buildsView->findItem(target.uuid), nullptr);
    // The row's action before any download; the steps compare against it to show that the row
    // returned to idle.
    const auto idleAction = actionOf(*main.buildsView->findItem(target.uuid));

    struct Step
    {
        const char* what;
        const pz::Features::UpdateManager::BuildInfo& build;
        DownloadStatus status;
        float progress;
        bool cancelled;
        // What the user sees afterwards.
        bool band;
        const char* percent; // while the band shows
        float rowProgress;
        bool rowCancels; // the row offers to cancel its download
    };
    // The steps named "unknown status" send this cast value: it shows the band unless cancelled,
    // and it never sets row progress or the cancel action.
    const auto unknown = static_cast<DownloadStatus>(7);
    // Traced: Started arms the row's cancel with progress 0 and no band, even with 0.3 passed.
    // InProgress at 0 keeps the band hidden, while 0.42 shows "42%" on the band and the row. The
    // cancel flag hides the band and disarms the row. Another product's progress shows the band
    // but leaves the target row idle. Ended returns the row to idle.
    const Step steps[]{
        {"started", target, DownloadStatus::Started, 0.3f, false, false, "", 0.0f, true},
        {"no progress yet", target, DownloadStatus::InProgress, 0.0f, false, false, "", 0.0f, true},
        {"progress", target, DownloadStatus::InProgress, 0.42f, false, true, "42%", 0.42f, true},
        {"cancel flag", target, DownloadStatus::InProgress, 0.5f, true, false, "", 0.0f, false},
        {"unknown status", target, unknown, 0.3f, false, true, "30%", 0.0f, false},
        {"unknown status, cancelled", target, unknown, 0.3f, true, false, "", 0.0f, false},
        {"another product", elsewhere, DownloadStatus::InProgress, 0.7f, false, true, "70%", 0.0f, false},
        {"started again", target, DownloadStatus::Started, 0.0f, false, false, "", 0.0f, true},
        {"progress again", target, DownloadStatus::InProgress, 0.6f, false, true, "60%", 0.6f, true},
        {"ended", target, DownloadStatus::Ended, 0.0f, false, false, "", 0.0f, false},
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        main.updateDownloadStatus(step.build, step.status, step.progress, step.cancelled);

        // The row is looked up again at each step and must still exist after every report.
        const auto row = main.buildsView->findItem(target.uuid);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->progress, step.rowProgress);
        EXPECT_EQ(actionOf(*row), step.rowCancels ? juce::String("<cancel>") : idleAction);
        // The first build's row never changes, whatever the report.
        EXPECT_EQ(actionOf(*main.buildsView->findItem(list[0].uuid)), idleAction);

        ASSERT_EQ(main.progressView->isVisible(), step.band);
        if (step.band)
        {
            EXPECT_EQ(main.progressView->percentLabel.getText(), step.percent);
            // The band takes the bottom 114 rows, and both views above it end exactly at its top
            // edge.
            EXPECT_EQ(main.progressView->getBounds(), Rect(0, main.getHeight() - 114, main.getWidth(), 114));
            EXPECT_EQ(main.buildsView->getBottom(), main.progressView->getY());
            EXPECT_EQ(main.sidebarView->getBottom(), main.progressView->getY());
        }
        else
        {
            EXPECT_EQ(main.buildsView->getBottom(), main.getHeight());
            EXPECT_EQ(main.sidebarView->getBottom(), main.getHeight());
        }
    }

    // The band named the other product's build while it showed its progress.
    main.updateDownloadStatus(elsewhere, DownloadStatus::InProgress, 0.7f, false);
    EXPECT_EQ(main.progressView->productLabel.getText(), "Brevant Corvel 3.4.0");
}

// --- the overlay -----------------------------------------------------------------------------------

TEST_F(MainWindowTest, OverlayFollowsTheLastReportFromAnyThread)
{
    auto& main = content();
    auto& overlay = main.activityOverlay;

    // The call runs on a worker that is then joined, but the overlay only changes once the message
    // loop runs the posted update.
    std::thread([&main] { main.showActivitySpinner(true); }).join();
    ASSERT_TRUE(pumpUntil([&] { return overlay.isVisible(); }));
    EXPECT_EQ(overlay.getMessage(), "Getting updates...");
    EXPECT_TRUE(overlay.getSpinner().isSpinning());

    // A second "show" leaves a visible overlay running.
    main.showActivitySpinner(true);
    pumpFor(50);
    EXPECT_TRUE(overlay.isVisible());

    std::thread([&main] { main.showActivitySpinner(false); }).join();
    ASSERT_TRUE(pumpUntil([&] { return !overlay.isVisible(); }));
    // Hiding also clears the message and stops the spinner.
    EXPECT_EQ(overlay.getMessage(), "");
    EXPECT_FALSE(overlay.getSpinner().isSpinning());

    // Back online hides the progress view too.
    main.progressView->setVisible(true);
    // Reporting online while the band is showing hides the band, and the overlay stays hidden.
    main.setInternetStatus(true);
    pumpFor(50);
    EXPECT_FALSE(main.progressView->isVisible());
    EXPECT_FALSE(overlay.isVisible());
}

TEST_F(MainWindowTest, OfflineTheOverlayLooksForTheInternetUntilItIsBack)
{
    // The reports a chain of checks posts, in the orders they can arrive in.
    enum Post
    {
        spin,
        stopSpinning,
        offline,
        online
    };
    struct Case
    {
        const char* name;
        std::vector<Post> posts;
        bool shown;
        const char* message;
    };

    auto& main = content();
    auto& overlay = main.activityOverlay;
    // Offline wins whichever way the reports arrive: the spinner's end before or after offline, or
    // a spin after offline, all leave "Looking for Internet..." showing. Only an online report
    // hides the overlay.
    for (const auto& c :
         {Case{"a check ends offline", {spin, offline, stopSpinning}, true, "Looking for Internet..."},
          Case{"its spinner's end first", {spin, stopSpinning, offline}, true, "Looking for Internet..."},
          Case{"a check starts offline", {offline, spin}, true, "Looking for Internet..."},
          Case{"back online", {offline, stopSpinning, online}, false, ""},
          Case{"a check ends early online", {spin, stopSpinning}, false, ""}})
    {
        SCOPED_TRACE(c.name);
        // Each case starts online with the spinner stopped and waits until the overlay is hidden,
        // so no state carries over from the case before.
        main.setInternetStatus(true);
        main.showActivitySpinner(false);
        ASSERT_TRUE(pumpUntil([&] { return !overlay.isVisible(); }));

        // Posted from another thread, as the application's checks do.
        std::thread(
            [&main, &c]
            {
                // All the posts come from one worker in list order, so the message thread receives
                // them in that order.
                for (const auto post : c.posts)
                {
                    if (post == spin || post == stopSpinning)
                        main.showActivitySpinner(post == spin);
                    else
                        main.setInternetStatus(post == online);
                }
            })
            .join();
        // Only the final state after the whole sequence is checked, once the posted changes have
        // had 100 ms to run.
        pumpFor(100);
        EXPECT_EQ(overlay.isVisible(), c.shown);
        EXPECT_EQ(overlay.getMessage(), c.message);
        // The spinner turns exactly while the overlay shows.
        EXPECT_EQ(overlay.getSpinner().isSpinning(), c.shown);
    }
    // Online is restored for the tests that follow.
    main.setInternetStatus(true);
}

TEST_F(MainWindowTest, ReportsPostedBeforeTheWindowWentTouchNothing)
{
    auto& main = content();
    // Three reports are posted from a worker while the first window exists; their changes wait in
    // the message queue.
    std::thread(
        [&main]
        {
            main.showActivitySpinner(true);
            main.setInternetStatus(false);
            main.setLoginStatus(false, true);
        })
        .join();

    // The window goes and a new one opens before the posted changes run: they are for the window
    // that went, and the new one shows none of them.
    window.reset();
    window = std::make_unique<MainWindow>("Stowport");
    std::atomic<bool> earlierChangesRan{false};
    // This call is queued after the earlier posts, so once it has run they have run too.
    juce::MessageManager::callAsync([&earlierChangesRan] { earlierChangesRan = true; });
    ASSERT_TRUE(pumpUntil([&] { return earlierChangesRan.load(); }));

    auto& fresh = content();
    EXPECT_FALSE(fresh.activityOverlay.isVisible());
    EXPECT_EQ(fresh.activityOverlay.getMessage(), "");
    // The earlier login report would have shown in this button's text; the new window's button
    // shows nothing of it.
    EXPECT_FALSE(fresh.buildsView->signInButton.getButtonText().contains("expired"));
}
} // namespace
