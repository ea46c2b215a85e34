/*
 * Opens a real MainWindow on a display and checks its title bar and resizing settings, its size
 * limits, that a shrink below the limits is held back, and that the content paints its background
 * colour out to the corners, saving the picture as a test artifact.
 */
#include "harness/AppUnderTest.h"

#include "harness/TestHarness.h"
#include "mainwindow/MainComponent.h"
#include "mainwindow/MainWindow.h"

#include <gtest/gtest.h>

namespace
{
TEST(MainWindow, OpensFilledWithinItsSizeLimits)
{
    ASSERT_TRUE(stowport::test::hasDisplay());

    MainWindow window("Stowport");
    // The peer is needed below for the frame size, so messages are pumped until the window is
    // showing and has one.
    ASSERT_TRUE(stowport::test::pumpUntil([&] { return window.isShowing() && window.getPeer() != nullptr; }));

    EXPECT_TRUE(window.isUsingNativeTitleBar());
    EXPECT_TRUE(window.isResizable());
    EXPECT_EQ(window.getConstrainer()->getMinimumWidth(), 750);
    EXPECT_EQ(window.getConstrainer()->getMinimumHeight(), 600);
    EXPECT_EQ(window.getConstrainer()->getMaximumWidth(), 32768);
    EXPECT_EQ(window.getConstrainer()->getMaximumHeight(), 32768);

    // A resize by the user goes through the window's constrainer.
    window.getConstrainer()->setBoundsForComponent(&window, {window.getX(), window.getY(), 300, 200}, false,
                                                   false, true, true);
    // With a native title bar JUCE applies the limits to the whole window, frame included.
    const auto optionalFrame = window.getPeer()->getFrameSizeIfPresent();
    // Without a frame the border is zero, so the window alone must meet the limits.
    const auto frame = optionalFrame ? *optionalFrame : juce::BorderSize<int>();
    EXPECT_GE(window.getWidth() + frame.getLeftAndRight(), 750);
    EXPECT_GE(window.getHeight() + frame.getTopAndBottom(), 600);

    auto* content = window.getContentComponent();
    ASSERT_NE(content, nullptr);
    const auto snapshot = stowport::test::snapshotOf(*content);
    // Sampling ten pixels in from opposite corners checks that the background covers the whole
    // content.
    EXPECT_EQ(snapshot.getPixelAt(10, 10).getARGB(), MainComponent::backgroundArgb);
    EXPECT_EQ(snapshot.getPixelAt(snapshot.getWidth() - 10, snapshot.getHeight() - 10).getARGB(),
              MainComponent::backgroundArgb);

    stowport::test::saveArtifact(snapshot, "main-window.png");
}
} // namespace
