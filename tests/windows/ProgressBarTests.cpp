// The task window's progress bar: its steps towards the reported fraction and its drawing.

#include "platform/windows/TaskWithProgressWindow.h"
#include "view/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using ProgressBar = pz::View::TaskWithProgressWindow::ProgressBar;

namespace
{

// The colours the painted bar is expected to use for the unfilled track and for the filled part.
const juce::Colour track(0xff555555);
const juce::Colour fill(0xffa1e3ff);

/** Steps the bar until it stops moving; the positions it showed on the way. */
std::vector<int> runAnimation(ProgressBar& bar)
{
    // The cap of 200 steps bounds the loop should advanceAnimation keep returning true. Positions
    // are collected only after steps that reported movement.
    std::vector<int> shown;
    for (int i = 0; i < 200 && bar.advanceAnimation(); ++i)
        shown.push_back(bar.getPosition());
    return shown;
}

juce::Image paintBar(ProgressBar& bar, int width, int height)
{
    bar.setSize(width, height);
    return widgettest::paintInto(width, height, [&](juce::Graphics& g) { bar.paint(g); });
}

TEST(TaskProgressBar, StepsTowardsTheProgressAndNeverBack)
{
    ProgressBar bar(false);
    // setProgress reports true only when the value changes, so repeating 0.45 gives false.
    EXPECT_TRUE(bar.setProgress(0.45));
    EXPECT_FALSE(bar.setProgress(0.45));

    // 0.45 is shown as 45 of 100. From 0 it is reached in steps of 5, which makes 9 steps.
    EXPECT_EQ(runAnimation(bar), (std::vector<int>{5, 10, 15, 20, 25, 30, 35, 40, 45}));

    // A lower fraction never moves the bar back: the position stays at 45 and the animation
    // reports no step.
    bar.setProgress(0.30);
    EXPECT_FALSE(bar.advanceAnimation());
    EXPECT_EQ(bar.getPosition(), 45);

    // Below the next step the bar stops at the fraction itself.
    bar.setProgress(0.47);
    EXPECT_EQ(runAnimation(bar), std::vector<int>{47});
}

TEST(TaskProgressBar, AFractionPastTheEndStopsTheBarAtItsEnd)
{
    // The 100.0 written once the task has stopped, from 98: 100, never 103.
    ProgressBar bar(false);
    bar.setProgress(0.98);
    runAnimation(bar);
    ASSERT_EQ(bar.getPosition(), 98);

    // 100.0 counts as past the end. From 98 the bar takes one step to 100; from 60 it takes eight
    // steps of 5 up to 100.
    bar.setProgress(100.0);
    EXPECT_EQ(runAnimation(bar), std::vector<int>{100});

    ProgressBar fromSixty(false);
    fromSixty.setProgress(0.6);
    runAnimation(fromSixty);
    fromSixty.setProgress(100.0);
    EXPECT_EQ(runAnimation(fromSixty), (std::vector<int>{65, 70, 75, 80, 85, 90, 95, 100}));

    ProgressBar infinite(false);
    infinite.setProgress(std::numeric_limits<double>::infinity());
    // Infinity also ends the animation at 100.
    EXPECT_EQ(runAnimation(infinite).back(), 100);
}

TEST(TaskProgressBar, ANaNIsAChangeButMovesNothing)
{
    ProgressBar bar(false);
    bar.setProgress(0.2);
    runAnimation(bar);

    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // NaN reports a change on every call, yet the animation never moves for it.
    EXPECT_TRUE(bar.setProgress(nan));
    EXPECT_TRUE(bar.setProgress(nan));
    EXPECT_FALSE(bar.advanceAnimation());
    EXPECT_EQ(bar.getPosition(), 20);

    ProgressBar negative(false);
    // A negative fraction leaves a fresh bar at 0 with no step.
    negative.setProgress(-0.5);
    EXPECT_FALSE(negative.advanceAnimation());
    EXPECT_EQ(negative.getPosition(), 0);
}

TEST(TaskProgressBar, AnIndeterminateBarCyclesWithoutAFixedPhase)
{
    // An indeterminate bar always reports a step. The position rises by 3 per step: 3 first, then
    // 99 at the 33rd step. It then continues at 1 and 4 after wrapping, so the second cycle is
    // offset from the first.
    ProgressBar bar(true);
    std::vector<int> shown;
    for (int i = 0; i < 35; ++i)
    {
        EXPECT_TRUE(bar.advanceAnimation());
        shown.push_back(bar.getPosition());
    }
    EXPECT_EQ(shown[0], 3);
    EXPECT_EQ(shown[32], 99);
    EXPECT_EQ(shown[33], 1);
    EXPECT_EQ(shown[34], 4);

    // setStatusMessage also reports whether the text changed.
    EXPECT_TRUE(bar.setStatusMessage("Packing"));
    EXPECT_FALSE(bar.setStatusMessage("Packing"));
}

TEST(TaskProgressBar, ADeterminateBarFillsItsLowerHalf)
{
    ProgressBar bar(false);
    bar.setProgress(0.45);
    runAnimation(bar);

    // In a 200 × 30 image the lower half is rows 15 to 29. Row 14 must stay transparent.
    const auto image = paintBar(bar, 200, 30);
    // 45 % of 200 is 90: fill up to there, track after it, both in rows 15 to 29.
    EXPECT_EQ(image.getPixelAt(0, 15), fill);
    EXPECT_EQ(image.getPixelAt(89, 29), fill);
    EXPECT_EQ(image.getPixelAt(90, 15), track);
    EXPECT_EQ(image.getPixelAt(199, 29), track);
    EXPECT_EQ(image.getPixelAt(150, 14).getAlpha(), 0);

    // The percentage, in white, in the upper half.
    const auto text = widgettest::inkBounds(image, {0, 0, 200, 13}, juce::Colour());
    EXPECT_FALSE(text.isEmpty());
    EXPECT_NEAR(text.getCentreX(), 100, 4);
    for (int y = text.getY(); y < text.getBottom(); ++y)
        for (int x = text.getX(); x < text.getRight(); ++x)
        {
            if (const auto pixel = image.getPixelAt(x, y); pixel.getAlpha() > 64)
            {
                EXPECT_TRUE(widgettest::closeTo(pixel.withAlpha(1.0f), juce::Colours::white, 8))
                    << widgettest::hex(pixel);
            }
        }
}

TEST(TaskProgressBar, ASevenPixelBarLeavesItsLastRowUnpainted)
{
    ProgressBar bar(false);
    bar.setProgress(1.0);
    runAnimation(bar);

    // At height 7 the filled rows are 3, 4 and 5, and row 6 is left transparent.
    const auto image = paintBar(bar, 50, 7);
    for (const int row : {3, 4, 5})
        EXPECT_EQ(image.getPixelAt(25, row), fill) << row;
    EXPECT_EQ(image.getPixelAt(25, 6).getAlpha(), 0);
}

TEST(TaskProgressBar, TheIndeterminateSegmentWrapsAroundAndVanishesOnANarrowBar)
{
    ProgressBar bar(true);
    // Reaches the last position of the first cycle, 99, after 33 steps.
    while (bar.getPosition() != 99)
        bar.advanceAnimation();

    // At 99 of 100 pixels a 10-pixel segment: 99 on the right, 0 to 8 again on the left.
    const auto image = paintBar(bar, 100, 20);
    EXPECT_EQ(image.getPixelAt(99, 15), fill);
    EXPECT_EQ(image.getPixelAt(0, 15), fill);
    EXPECT_EQ(image.getPixelAt(8, 15), fill);
    EXPECT_EQ(image.getPixelAt(9, 15), track);
    EXPECT_EQ(image.getPixelAt(50, 15), track);

    // "Running..." without a status message; the message when there is one.
    const auto running = widgettest::inkBounds(image, {0, 0, 100, 8}, juce::Colour());
    EXPECT_FALSE(running.isEmpty());
    bar.setStatusMessage("x");
    const auto message = widgettest::inkBounds(paintBar(bar, 100, 20), {0, 0, 100, 8}, juce::Colour());
    EXPECT_LT(message.getWidth(), running.getWidth());

    ProgressBar narrow(true);
    narrow.advanceAnimation();
    // A 9-pixel bar is narrower than the 10-pixel segment. No fill appears in it at all, only
    // track.
    const auto thin = paintBar(narrow, 9, 20);
    for (int x = 0; x < 9; ++x)
        EXPECT_EQ(thin.getPixelAt(x, 15), track) << x;
}

} // namespace
