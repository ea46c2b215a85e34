/*
 * Tests that a window whose desktop style flags add WindowStyle::popup is listed in the
 * PopupWindowRegistry only while it is on the desktop, and that its floating state follows an
 * activity source. They also test that a modal dialog and a message box opened over a framed main
 * window are tied to it and stay above it when the window manager raises it, and that toggleZoom
 * switches a peer between full screen and restored. The registry is a singleton, so
 * PopupWindowTest installs its activity source in SetUp and clears it in TearDown.
 * MainWindowUnderTest waits on WindowStacking until the window manager has framed both windows
 * before each test.
 */
#include "WindowStacking.h"

#include "app/MessagePresenter.h"
#include "harness/DarkLookAndFeel.h"
#include "harness/TestHarness.h"
#include "view/Dialog.h"
#include "view/PlixComponentT.h"
#include "view/PopupWindowRegistry.h"
#include "view/WindowHelpers.h"
#include "view/WindowStyle.h"

#include <gtest/gtest.h>

using pz::View::PopupWindowRegistry;
using stowport::test::pumpUntil;
using widgettest::WindowStacking;

namespace
{
// The only difference from the plain window in the first test is the popup flag, and the
// registry's listing is checked against that flag.
class PopupWindow : public pz::View::PlixComponentT<juce::DocumentWindow>
{
public:
    PopupWindow() : PlixComponentT("Popup", juce::Colours::darkgrey, juce::DocumentWindow::closeButton, false)
    {
        setSize(200, 120);
    }

    int getDesktopWindowStyleFlags() const override
    {
        return PlixComponentT::getDesktopWindowStyleFlags() | pz::View::WindowStyle::popup;
    }

    // Closing only hides the window; the test still owns the object and decides when it is
    // destroyed.
    void closeButtonPressed() override { setVisible(false); }
};

class PopupWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda captures this, so TearDown must clear the source before the fixture is
        // destroyed or the singleton would keep reading a dead member.
        PopupWindowRegistry::getInstance().setActivitySource([this] { return inFront; });
    }

    void TearDown() override { PopupWindowRegistry::getInstance().setActivitySource({}); }

    bool inFront = true;
};
} // namespace

TEST_F(PopupWindowTest, PopupWindowsAreListedWhileOnTheDesktop)
{
    PopupWindow popup;
    juce::DocumentWindow plain("Plain", juce::Colours::black, juce::DocumentWindow::closeButton, false);
    plain.setSize(100, 100);

    popup.addToDesktop();
    plain.addToDesktop();

    auto& registry = PopupWindowRegistry::getInstance();
    EXPECT_TRUE(registry.contains(popup));
    EXPECT_FALSE(registry.contains(plain));
    EXPECT_TRUE(popup.isInitialised());
    ASSERT_NE(popup.getPeer(), nullptr);
    EXPECT_NE(popup.getPeer()->getStyleFlags() & pz::View::WindowStyle::popup, 0);

    popup.removeFromDesktop();
    EXPECT_FALSE(registry.contains(popup));
}

TEST_F(PopupWindowTest, AlwaysOnTopFollowsTheProgramsActivity)
{
    auto& registry = PopupWindowRegistry::getInstance();
    auto popup = std::make_unique<PopupWindow>();
    popup->addToDesktop();
    popup->setVisible(true);
    EXPECT_TRUE(registry.isFloating(*popup));

    inFront = false;
    // Changing inFront notifies nothing, so the check runs the message loop for up to 3000 ms
    // until the registry has read the source by itself.
    EXPECT_TRUE(stowport::test::pumpUntil([&] { return !registry.isFloating(*popup); }, 3000));

    inFront = true;
    EXPECT_TRUE(stowport::test::pumpUntil([&] { return registry.isFloating(*popup); }, 3000));

    // A direct activity change takes effect at once without pumping, even though inFront still
    // reads true.
    registry.applicationActivityChanged(false);
    EXPECT_FALSE(registry.isFloating(*popup));

    // X11 windows cannot float in place; the framework's flag only changes where they can.
    if (!juce::SystemStats::getOperatingSystemName().containsIgnoreCase("linux"))
    {
        EXPECT_FALSE(popup->isAlwaysOnTop());
    }

    // Destroying the popup must unlist it; a size of zero also needs every earlier test to have
    // left no pop-up registered.
    popup.reset();
    EXPECT_EQ(registry.size(), 0);
}

namespace
{
/** A main window of the program (a document window that is no pop-up), framed by the window manager,
    with another program's window above it. */
class MainWindowUnderTest : public ::testing::Test
{
protected:
    // An ASSERT failing here skips the test, so nothing runs without a window manager that
    // WindowStacking can read.
    void SetUp() override
    {
        ASSERT_TRUE(stacking.isOpen());
        main.setUsingNativeTitleBar(true);
        main.setBounds(80, 80, 480, 360);
        main.addToDesktop();
        main.setVisible(true);
        ASSERT_TRUE(managed(main));

        // The other window overlaps the main window and is framed with a title bar, so the two
        // have comparable stacking levels.
        other.setBounds(120, 120, 300, 200);
        other.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        other.setVisible(true);
        ASSERT_TRUE(managed(other));
    }

    void TearDown() override
    {
        // A modal left open by a failed assertion is closed here, so the next test does not start
        // with a modal, and the extra 50 ms lets its window go.
        if (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState(0);
        pumpUntil([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }, 3000);
        stowport::test::pumpFor(50);
    }

    /** Waits until the window manager has framed the window and lists it. */
    bool managed(const juce::Component& window)
    {
        // levelOf stays negative until the window manager lists the window, and framing is given
        // up to 10 seconds.
        return pumpUntil([&] { return stacking.levelOf(window) >= 0; }, 10000);
    }

    /** The user brings the main window to the front (as from the task bar, or a click on its frame,
        which the program never sees). Read without running the message loop, so that what shows is
        the window manager's doing alone, before the program could react to the main window's focus. */
    ::testing::AssertionResult raiseMainWindow()
    {
        stacking.activate(main);
        // Polls every 20 ms, up to 500 times, sleeping instead of pumping.
        for (int waited = 0; waited < 10000; waited += 20)
        {
            if (stacking.levelOf(main) > stacking.levelOf(other))
                return ::testing::AssertionSuccess();
            juce::Thread::sleep(20);
        }
        return ::testing::AssertionFailure() << "the window manager never raised the main window";
    }

    stowport::test::DarkDefaultLookAndFeel look; // the program's look makes the framework's message boxes
    WindowStacking stacking;
    juce::DocumentWindow main{"Stowport", juce::Colours::darkgrey, juce::DocumentWindow::allButtons, false};
    juce::Component other{"Another program"};
};

// Empty 300 by 120 content, which is enough to size a dialog.
std::shared_ptr<juce::Component> dialogContent()
{
    auto content = std::make_shared<juce::Component>();
    content->setSize(300, 120);
    return content;
}
} // namespace

TEST_F(MainWindowUnderTest, AModalDialogStaysAboveTheMainWindowBroughtToTheFront)
{
    int result = -1;
    pz::View::Dialog::showModalAsync(&main, "Update Required", dialogContent(), false, nullptr,
                                     [&result](int r) { result = r; });
    // showModalAsync must have entered the modal state before returning, or this lookup finds
    // nothing and the test stops.
    auto* dialog = dynamic_cast<pz::View::Dialog*>(juce::Component::getCurrentlyModalComponent());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(managed(*dialog));
    // The dialog's native window must be transient for the main window's own native window.
    EXPECT_EQ(stacking.transientFor(*dialog), WindowStacking::windowOf(main));

    ASSERT_TRUE(raiseMainWindow());
    EXPECT_GT(stacking.levelOf(*dialog), stacking.levelOf(main));

    // The main window gets a new native window: the tie follows it.
    main.setUsingNativeTitleBar(false);
    // Switching away from the native title bar replaces the main window's peer, and the transient
    // tie must move to the new native window within 5 seconds.
    EXPECT_TRUE(
        pumpUntil([&] { return stacking.transientFor(*dialog) == WindowStacking::windowOf(main); }, 5000));

    dialog->exitModalState(pz::View::Dialog::Ok);
    // The result reaches the callback only through the message loop, hence the pumping.
    EXPECT_TRUE(pumpUntil([&result] { return result == pz::View::Dialog::Ok; }));
}

TEST_F(MainWindowUnderTest, AMessageBoxStaysAboveTheMainWindowBroughtToTheFront)
{
    bool closed = false;
    // The main window is passed as the notice's parent, which is what the transient check below
    // relies on.
    pz::App::MessagePresenter::get().showNotice({pz::App::MessagePresenter::Icon::Warning,
                                                 "Download In Progress", "A download is in progress.", &main},
                                                [&closed] { closed = true; });
    auto* box = dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(managed(*box));
    EXPECT_EQ(stacking.transientFor(*box), WindowStacking::windowOf(main));

    ASSERT_TRUE(raiseMainWindow());
    EXPECT_GT(stacking.levelOf(*box), stacking.levelOf(main));

    box->exitModalState(0);
    // As with the dialog, the close callback runs only once the message loop is pumped.
    EXPECT_TRUE(pumpUntil([&closed] { return closed; }));
}

TEST(WindowHelpers, ToggleZoomSwitchesBetweenMaximisedAndRestored)
{
    juce::DocumentWindow window("Zoom", juce::Colours::black, juce::DocumentWindow::allButtons, false);
    window.setResizable(true, false);
    window.setBounds(50, 50, 300, 200);
    window.addToDesktop();
    window.setVisible(true);
    auto* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);

    // Starting from a restored window, the first toggle must maximise it and the second must
    // restore it.
    pz::View::WindowHelpers::toggleZoom(*peer);
    EXPECT_TRUE(peer->isFullScreen());
    pz::View::WindowHelpers::toggleZoom(*peer);
    EXPECT_FALSE(peer->isFullScreen());
}
