// What the program adds to its top-level windows: the title bar with buttons only, kept as a
// property and carried in the window's style flags.

#include "harness/KeyboardFocus.h"
#include "harness/TestHarness.h"
#include "mainwindow/MainWindow.h"
#include "view/PlixComponentT.h"
#include "view/Window.h"
#include "view/WindowStyle.h"

#include <gtest/gtest.h>

using pz::View::WindowStyle;
using stowport::test::pumpFor;

namespace
{
/** A window of the program holding one child that takes the keyboard focus. */
class FocusWindow : public pz::View::PlixComponentT<juce::DocumentWindow>
{
public:
    FocusWindow() : PlixComponentT("Focus", juce::Colours::darkgrey, juce::DocumentWindow::allButtons, false)
    {
        setUsingNativeTitleBar(true);
        field.setWantsKeyboardFocus(true);
        field.setSize(200, 100);
        setContentNonOwned(&field, true);
        setTopLeftPosition(60, 60);
    }

    void closeButtonPressed() override { setVisible(false); }

    // Putting the window on the desktop (again) comes through here.
    void parentHierarchyChanged() override
    {
        ++hierarchyChanges;
        PlixComponentT::parentHierarchyChanged();
    }

    juce::Component field;
    int hierarchyChanges = 0;
};

bool carriesTheFlag(int styleFlags)
{
    return (styleFlags & WindowStyle::titleBarButtonsOnly) != 0;
}
} // namespace

TEST(TopLevelWindow, ButtonsOnlyIsKeptAndGoesWithTheNextNativeWindow)
{
    FocusWindow window;
    EXPECT_FALSE(window.isNativeTitleBarButtonsOnly());
    EXPECT_FALSE(carriesTheFlag(window.getDesktopWindowStyleFlags()));

    // Off the desktop: only recorded, no native window is made for it.
    window.setNativeTitleBarButtonsOnly(true);
    EXPECT_TRUE(window.isNativeTitleBarButtonsOnly());
    EXPECT_TRUE(carriesTheFlag(window.getDesktopWindowStyleFlags()));
    EXPECT_EQ(window.getPeer(), nullptr);

    window.addToDesktop();
    ASSERT_NE(window.getPeer(), nullptr);
    EXPECT_TRUE(carriesTheFlag(window.getPeer()->getStyleFlags()));
    // The other style flags are the window's own.
    EXPECT_EQ(window.getPeer()->getStyleFlags() & ~WindowStyle::titleBarButtonsOnly,
              window.getDesktopWindowStyleFlags() & ~WindowStyle::titleBarButtonsOnly);
}

TEST(TopLevelWindow, SettingItOnTheDesktopMakesANewNativeWindowAndKeepsTheFocus)
{
    FocusWindow window;
    window.addToDesktop();
    window.setVisible(true);
    // The window takes the focus only once the window manager has mapped it and made it active.
    ASSERT_TRUE(stowport::test::waitForKeyboardFocus(window.field));
    ASSERT_FALSE(carriesTheFlag(window.getPeer()->getStyleFlags()));
    const auto changes = window.hierarchyChanges;

    window.setNativeTitleBarButtonsOnly(true);

    EXPECT_GT(window.hierarchyChanges, changes);
    ASSERT_TRUE(window.isOnDesktop());
    EXPECT_TRUE(carriesTheFlag(window.getPeer()->getStyleFlags()));
    EXPECT_TRUE(window.isShowing());
    // Once the new native window has the system's focus, the field has it again by itself.
    EXPECT_TRUE(stowport::test::waitForKeyboardFocus(window.field, stowport::test::FocusRequest::windowOnly));
    pumpFor(200);
    EXPECT_TRUE(window.field.hasKeyboardFocus(false));

    // The window manager may give the new native window the focus once more, and the framework then
    // hands it to the window itself: it goes back to the field.
    window.getPeer()->handleFocusGain();
    EXPECT_TRUE(window.field.hasKeyboardFocus(false));

    // Set again: nothing happens, the native window stays.
    const auto again = window.hierarchyChanges;
    window.setNativeTitleBarButtonsOnly(true);
    EXPECT_EQ(window.hierarchyChanges, again);
}

TEST(TopLevelWindow, EveryWindowClassOfTheProgramHasIt)
{
    MainWindow main("Main");
    EXPECT_FALSE(main.isNativeTitleBarButtonsOnly());
    main.setNativeTitleBarButtonsOnly(true);
    EXPECT_TRUE(main.isNativeTitleBarButtonsOnly());
    EXPECT_TRUE(carriesTheFlag(main.getPeer()->getStyleFlags()));

    // The toolkit window keeps its own additions beside it.
    pz::View::Window popup("Popup", juce::Colours::black, juce::DocumentWindow::closeButton, false);
    popup.setNativeTitleBarButtonsOnly(true);
    EXPECT_TRUE(carriesTheFlag(popup.getDesktopWindowStyleFlags()));
    EXPECT_NE(popup.getDesktopWindowStyleFlags() & WindowStyle::popup, 0);
}
