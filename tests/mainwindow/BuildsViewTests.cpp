// The builds view in a window: the list and its rows, the sign-in strip, the refresh of the rows'
// states, and the download reports it hands to the rows.

#include "BuildsHost.h"
#include "RowSupport.h"

#include "harness/AppUnderTest.h"
#include "tnapi/ApiClient.h"

#include <gtest/gtest.h>

using stowport::test::actionOf;
using stowport::test::BuildInfo;
using stowport::test::ClientId;
using stowport::test::makeBuild;
using stowport::test::pumpFor;
using stowport::test::pumpUntil;
using stowport::test::setInstalledVersion;

namespace
{
// Walks every top-level component on the desktop and reports whether one that is showing has a
// runtime type name containing "MenuWindow", which is how an open popup menu is detected here; the
// type name comes from typeid, so only a substring is matched.
bool aMenuIsShowing()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent(i);
            c != nullptr && c->isShowing() && juce::String(typeid(*c).name()).contains("MenuWindow"))
            return true;

    return false;
}

// Each test starts and ends signed out because the API client is a single process-wide instance,
// so tokens set by one test would otherwise leak into the next.
class BuildsViewTest : public ::testing::Test
{
protected:
    BuildsViewTest()
    {
        signOut();
        // Points the app at the test's host view, so that whatever the app sends to its builds
        // view reaches host.builds.
        app->viewOverride = &host;
    }

    ~BuildsViewTest() override { signOut(); }

    // Signed out here means an empty refresh token and an empty user id.
    static void signOut()
    {
        auto& api = pz::TNAPI::ApiClient::instance();
        api.SetRefreshToken({});
        api.SetUserId({});
    }

    static void signIn()
    {
        auto& api = pz::TNAPI::ApiClient::instance();
        api.SetRefreshToken("refresh");
        api.SetUserId("user-1");
    }

    /** Sets the view's size and waits for the posted sign-in step. */
    void layOut(int width, int height, bool expired = false)
    {
        host.builds.setBounds(0, 0, width, height);
        host.builds.updateLoginStatus(expired);
        pumpFor(50);
    }

    static std::vector<BuildInfo> builds(int count)
    {
        std::vector<BuildInfo> list;
        for (int i = 0; i < count; ++i)
            list.push_back(makeBuild("2.1.0." + juce::String(i + 1)));
        return list;
    }

    // Members are built in this order and destroyed in reverse, so host goes before app and the
    // look and feel.
    stowport::test::DarkDefaultLookAndFeel look;
    stowport::test::AppUnderTest app;
    stowport::test::BuildsHost host;
};

TEST_F(BuildsViewTest, TheListIsBuiltWhenTheViewFirstShows)
{
    // A view that has never been laid out has no list, and feeding it data or a file-watch refresh
    // must do nothing rather than fail.
    BuildsViewContainer offscreen;
    EXPECT_EQ(offscreen.listView, nullptr);
    offscreen.setBuildData(builds(3)); // does nothing yet
    offscreen.onFileWatcherUpdate();
    offscreen.setBounds(0, 0, 100, 100);

    ASSERT_NE(host.builds.listView, nullptr);
    EXPECT_EQ(host.builds.viewport.getViewedComponent(), host.builds.listView.get());
    EXPECT_TRUE(host.builds.viewport.isVisible());
    EXPECT_EQ(host.builds.signInButton.getParentComponent(), &host.builds);
    EXPECT_FALSE(host.builds.signInButton.isVisible());
    EXPECT_EQ(host.builds.signInButton.getButtonText(), "Please sign in to Tonmere...");
    // The 8-pixel scroll bar is why the list is 8 narrower than the viewport in the layout cases.
    EXPECT_EQ(host.builds.viewport.getScrollBarThickness(), 8);
}

// The sign-in strip keeps its bounds whether or not it is shown; only the viewport's top depends
// on being signed in.
TEST_F(BuildsViewTest, LayoutReservesTheStripUnlessSignedIn)
{
    struct Case
    {
        int width, height;
        bool signedIn;
        juce::Rectangle<int> viewport;
        int listWidth;
        juce::Rectangle<int> strip;
    };

    // Worked numbers: at 800x600 the viewport is inset 12 on each side (776x576) and the list is
    // 776 - 8 = 768 wide; signed out, the 24-high strip pushes the top to 24 + 12 = 36 and the
    // height to 600 - 36 - 12 = 552. At 30x30 the top is held at 30 - 12 = 18 with height 0, and
    // at 20x20 the strip shrinks to the view's own height.
    const Case cases[] = {
        {800, 600, true, {12, 12, 776, 576}, 768, {0, 0, 800, 24}},
        {800, 600, false, {12, 36, 776, 552}, 768, {0, 0, 800, 24}},
        {30, 30, false, {12, 18, 6, 0}, 0, {0, 0, 30, 24}},
        {20, 20, false, {12, 12, 0, 0}, 0, {0, 0, 20, 20}},
        {20, 20, true, {12, 12, 0, 0}, 0, {0, 0, 20, 20}},
    };

    for (const auto& c : cases)
    {
        const auto label =
            juce::String(c.width) + "x" + juce::String(c.height) + (c.signedIn ? " in" : " out");
        c.signedIn ? signIn() : signOut();
        layOut(c.width, c.height);

        EXPECT_EQ(host.builds.viewport.getBounds(), c.viewport) << label;
        EXPECT_EQ(host.builds.listView->getWidth(), c.listWidth) << label;
        EXPECT_EQ(host.builds.signInButton.getBounds(), c.strip) << label;
        EXPECT_EQ(host.builds.signInButton.isVisible(), !c.signedIn) << label;
    }
}

// The add-on is placed second so the test shows rows keep the given order and are not grouped by
// update type.
TEST_F(BuildsViewTest, RowsStackEveryFiftyFourPixelsInTheGivenOrder)
{
    layOut(800, 600);

    auto list = builds(2);
    auto addOn = makeBuild("4.0.2.11");
    addOn.updateType = stowport::test::UpdateType::AddOns;
    addOn.itemKey = pz::Features::UpdateManager::getClientKey(ClientId::Ostinel);
    list.insert(list.begin() + 1, addOn);
    host.builds.setBuildData(list);

    const auto& items = host.builds.listView->items;
    ASSERT_EQ(items.size(), 3u);
    // Three rows give 3 × 54 = 162: each row is 50 high plus a 4-pixel gap, the gap counted after
    // the last row too.
    EXPECT_EQ(host.builds.listView->contentHeight, 162);
    EXPECT_EQ(host.builds.listView->getHeight(), 162);
    for (size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ(items[i]->buildInfo.uuid, list[i].uuid);
        EXPECT_EQ(items[i]->getBounds(), juce::Rectangle<int>(0, 54 * static_cast<int>(i), 768, 50));
        EXPECT_EQ(host.builds.listView->getChildComponent(static_cast<int>(i)), items[i].get());
    }

    // Every call builds all rows anew.
    const juce::Component::SafePointer<VersionItem> before(items.front().get());
    host.builds.setBuildData(list);
    // The old row is gone, not reused, even though the same list was passed again.
    EXPECT_EQ(before.getComponent(), nullptr);
    EXPECT_EQ(host.builds.listView->getNumChildComponents(), 3);

    host.builds.setBuildData({});
    EXPECT_TRUE(host.builds.listView->items.empty());
    EXPECT_EQ(host.builds.listView->contentHeight, 0);
    EXPECT_EQ(host.builds.listView->getNumChildComponents(), 0);
}

// Both a new size and new data scroll the list back to the top, so a scroll position never
// survives either one.
TEST_F(BuildsViewTest, TheListShowsItsFirstRowAfterEveryLayout)
{
    layOut(550, 300);
    host.builds.setBuildData(builds(20));
    host.builds.viewport.setViewPosition(0, 400);
    ASSERT_EQ(host.builds.viewport.getViewPositionY(), 400);

    host.builds.setBounds(0, 0, 560, 320);
    EXPECT_EQ(host.builds.viewport.getViewPositionY(), 0);

    host.builds.viewport.setViewPosition(0, 400);
    host.builds.setBuildData(builds(20));
    EXPECT_EQ(host.builds.viewport.getViewPositionY(), 0);
}

TEST_F(BuildsViewTest, TheStripTellsWhenTheSessionExpired)
{
    layOut(550, 300, true);
    EXPECT_TRUE(host.builds.signInButton.isVisible());
    EXPECT_EQ(host.builds.signInButton.getButtonText(),
              "Your session has expired. Please sign in to Tonmere again...");
    // The expired strip is checked for its exact background and text colours, not only its
    // wording.
    EXPECT_EQ(host.builds.signInButton.findColour(pz::View::Components::Button::backgroundColourId).getARGB(),
              0xffff8626u);
    EXPECT_EQ(host.builds.signInButton.findColour(pz::View::Components::Button::textColourId).getARGB(),
              0x80000000u);

    layOut(550, 300, false);
    EXPECT_EQ(host.builds.signInButton.getButtonText(), "Please sign in to Tonmere...");

    // Offline: hidden, its place kept.
    app->internetReachable = false;
    layOut(550, 300);
    EXPECT_FALSE(host.builds.signInButton.isVisible());
    // 36 is the 24-high strip plus the 12-pixel inset, so the strip's place is kept while it is
    // hidden offline.
    EXPECT_EQ(host.builds.viewport.getY(), 36);
    app->internetReachable = true;

    // Signed in: hidden and taking no space.
    signIn();
    layOut(550, 300);
    EXPECT_FALSE(host.builds.signInButton.isVisible());
    // Only signed in does the viewport move up to the plain 12-pixel inset.
    EXPECT_EQ(host.builds.viewport.getY(), 12);
}

TEST_F(BuildsViewTest, APostedSignInStepAfterTheViewWentDoesNothing)
{
    layOut(550, 300);
    ASSERT_EQ(host.builds.signInButton.getButtonText(), "Please sign in to Tonmere...");

    // This view posts its sign-in step and is destroyed before the step runs, so the step must
    // find no view.
    auto gone = std::make_unique<BuildsViewContainer>();
    gone->updateLoginStatus(true);
    gone.reset();

    // The shown view's step is posted after the gone view's: once the strip shows it, the earlier
    // step has run, and it found no view.
    host.builds.updateLoginStatus(true);
    ASSERT_TRUE(
        pumpUntil([this] { return host.builds.signInButton.getButtonText().startsWith("Your session"); }));
    EXPECT_TRUE(host.builds.signInButton.isVisible());
}

TEST_F(BuildsViewTest, AFileWatchRefreshRereadsEveryRowInPlace)
{
    layOut(550, 300);
    host.builds.onFileWatcherUpdate(); // no rows: nothing to do

    host.builds.setBuildData({makeBuild("2.1.0.5"), makeBuild("2.1.0.6")});
    // Copies the shared pointers so that the test can check that the refresh keeps the same row
    // objects.
    const auto rows = host.builds.listView->items;
    EXPECT_EQ(actionOf(*rows[0]), "Install");

    setInstalledVersion(ClientId::Pennic, "2.1.0.5");
    host.builds.onFileWatcherUpdate();
    EXPECT_EQ(host.builds.listView->items, rows);
    EXPECT_EQ(actionOf(*rows[0]), "Up To Date");
    EXPECT_EQ(rows[0]->getTooltip(), "Latest Product Installed");
    EXPECT_EQ(actionOf(*rows[1]), "Update");
    EXPECT_EQ(rows[1]->installedVersionLabel.getText(), "2.1.0.5");
    EXPECT_TRUE(rows[1]->installedVersionLabel.isVisible());
}

TEST_F(BuildsViewTest, ARefreshThatRebuildsTheListFinishesItsPass)
{
    layOut(550, 300);
    host.builds.setBuildData(builds(3));

    // A row's refresh that ends in a model change (as an install watch can) rebuilds the list.
    auto rows = host.builds.listView->items;
    // A listener on a row's label that rebuilds the list the first time the label's visibility
    // changes; the done flag keeps further changes from rebuilding again.
    struct Rebuilder : juce::ComponentListener
    {
        BuildsViewContainer& view;
        std::vector<BuildInfo> list;
        bool done = false;
        Rebuilder(BuildsViewContainer& v, std::vector<BuildInfo> l) : view(v), list(std::move(l)) {}
        void componentVisibilityChanged(juce::Component&) override
        {
            if (!done)
            {
                done = true;
                view.setBuildData(list);
            }
        }
    } rebuilder(host.builds, builds(2));
    rows[0]->upToDateLabel.addComponentListener(&rebuilder);

    setInstalledVersion(ClientId::Pennic, "2.1.0.1");
    // Drops the test's own references, so the rebuild really frees the old rows while the refresh
    // pass is still running.
    rows.clear();
    host.builds.onFileWatcherUpdate();
    EXPECT_TRUE(rebuilder.done);
    EXPECT_EQ(host.builds.listView->items.size(), 2u);
}

// applyDownloadStatus returns the progress the row was left with: 0 for a start or a cancel, the
// reported value while in progress, and the input unchanged when no row or no known status
// applies.
TEST_F(BuildsViewTest, DownloadReportsReachTheRowOfTheirBuild)
{
    layOut(550, 300);
    const auto list = builds(3);
    host.builds.setBuildData(list);
    const auto& target = list[1];

    EXPECT_EQ(host.builds.findItem(target.uuid)->buildInfo.uuid, target.uuid);
    EXPECT_EQ(host.builds.findItem(juce::Uuid()), nullptr);

    EXPECT_EQ(host.builds.applyDownloadStatus(target, DownloadStatus::Started, 0.0f, false), 0.0f);
    EXPECT_EQ(actionOf(*host.row(target.uuid)), "<cancel>");

    EXPECT_EQ(host.builds.applyDownloadStatus(target, DownloadStatus::InProgress, 0.42f, false), 0.42f);
    EXPECT_EQ(host.row(target.uuid)->progress, 0.42f);
    EXPECT_EQ(actionOf(*host.row(list[0].uuid)), "Install");

    // A progress report with the cancel flag ends the download.
    EXPECT_EQ(host.builds.applyDownloadStatus(target, DownloadStatus::InProgress, 0.5f, true), 0.0f);
    EXPECT_EQ(actionOf(*host.row(target.uuid)), "Install");
    EXPECT_EQ(host.row(target.uuid)->progress, 0.0f);

    // A build the list does not show: no row changes, the progress passes through.
    const auto elsewhere = makeBuild("9.9.9.9");
    EXPECT_EQ(host.builds.applyDownloadStatus(elsewhere, DownloadStatus::InProgress, 0.7f, false), 0.7f);
    // An unknown status value changes no row and passes the progress straight through.
    EXPECT_EQ(host.builds.applyDownloadStatus(target, static_cast<DownloadStatus>(7), 0.3f, false), 0.3f);
    EXPECT_EQ(actionOf(*host.row(target.uuid)), "Install");

    // Through the host, as the main view gets them: the progress view follows.
    host.updateDownloadStatus(target, DownloadStatus::InProgress, 0.42f, false);
    EXPECT_TRUE(host.progress.isVisible());
    EXPECT_EQ(host.progress.percentLabel.getText(), "42%");
    // The progress view is a 114-high band along the host's bottom edge, here 489 - 114.
    EXPECT_EQ(host.progress.getBounds(), juce::Rectangle<int>(0, 489 - 114, 550, 114));
    host.updateDownloadStatus(target, DownloadStatus::Ended, 0.0f, true);
    EXPECT_FALSE(host.progress.isVisible());
}

// A row can be destroyed while its own menu is still open; picking nothing from that menu
// afterwards must queue no download.
TEST_F(BuildsViewTest, ARowDestroyedWhileItsMenuIsOpenIsLeftAlone)
{
    layOut(550, 300);
    host.builds.setBuildData(builds(2));
    auto row = host.builds.listView->items.front();

    row->showKebabPopupMenu();
    ASSERT_TRUE(pumpUntil([] { return aMenuIsShowing(); }));

    // Watches the row so the test can see that it was freed once both the test and the list let go
    // of it.
    const juce::Component::SafePointer<VersionItem> watched(row.get());
    row.reset();
    host.builds.setBuildData(builds(2));
    EXPECT_EQ(watched.getComponent(), nullptr);

    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE(pumpUntil([] { return !aMenuIsShowing(); }));
    // Lets any callback left over from the dismissed menu run before the queue is checked.
    pumpFor(100);
    EXPECT_TRUE(app->downloadQueue.empty());
}
} // namespace
