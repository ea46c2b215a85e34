#include "harness/TestHarness.h"
#include "view/PlixComponentT.h"
#include "view/PopupWindowRegistry.h"
#include "view/WindowHelpers.h"
#include "view/WindowStyle.h"

#include <gtest/gtest.h>

using pz::View::PopupWindowRegistry;

namespace
{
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

    void closeButtonPressed() override { setVisible(false); }
};

class PopupWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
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
    EXPECT_TRUE(stowport::test::pumpUntil([&] { return !registry.isFloating(*popup); }, 3000));

    inFront = true;
    EXPECT_TRUE(stowport::test::pumpUntil([&] { return registry.isFloating(*popup); }, 3000));

    registry.applicationActivityChanged(false);
    EXPECT_FALSE(registry.isFloating(*popup));

    // X11 windows cannot float in place; the framework's flag only changes where they can.
    if (!juce::SystemStats::getOperatingSystemName().containsIgnoreCase("linux"))
    {
        EXPECT_FALSE(popup->isAlwaysOnTop());
    }

    popup.reset();
    EXPECT_EQ(registry.size(), 0);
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

    pz::View::WindowHelpers::toggleZoom(*peer);
    EXPECT_TRUE(peer->isFullScreen());
    pz::View::WindowHelpers::toggleZoom(*peer);
    EXPECT_FALSE(peer->isFullScreen());
}
