// The program's scroll-view base: its notifications around new scroll bars and around wheel scrolling.

#include "MouseDriver.h"
#include "harness/TestHarness.h"
#include "view/components/Viewport.h"
#include "view/presentation/PlixSharedLookAndFeel.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Records each notification in a journal, together with the view position at that moment. It
// captures the scroll bar pointers around recreation and counts the bars made.
class RecordingViewport : public pz::View::Components::Viewport
{
public:
    RecordingViewport()
    {
        // As a scroll view with bars of its own does: the bars are made again once it exists.
        recreateScrollbars();
    }

    void onScrollBarsRecreating() override
    {
        journal.push_back("recreating");
        // The pointers are taken before the bars are replaced, so the test can show the bars after
        // recreation are different objects.
        barsBefore = {&getVerticalScrollBar(), &getHorizontalScrollBar()};
    }

    void onScrollBarsRecreated() override
    {
        journal.push_back("recreated");
        barsAfter = {&getVerticalScrollBar(), &getHorizontalScrollBar()};
    }

    void onMouseWheelScrolling() override
    {
        // The position is logged at notification time, so "scrolling 0" shows the call comes
        // before the view moves.
        journal.push_back("scrolling " + juce::String(getViewPositionY()));
    }
    void onMouseWheelScrolled() override
    {
        journal.push_back("scrolled " + juce::String(getViewPositionY()));
    }

    bool onMouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override
    {
        // Returning true consumes the gesture: no scrolling, no announcement and no forwarding to
        // the window.
        return wheelHandled;
    }

    juce::ScrollBar* createScrollBarComponent(bool isVertical) override
    {
        ++barsMade;
        // The count is taken first, then the bar is made by the framework's default.
        return juce::Viewport::createScrollBarComponent(isVertical);
    }

    std::vector<juce::String> journal;
    std::vector<juce::ScrollBar*> barsBefore;
    std::vector<juce::ScrollBar*> barsAfter;
    int barsMade = 0;
    bool wheelHandled = false;
};

/** A window holding the scroll view; it counts the wheel gestures that reach it. */
class Host : public widgettest::TestWindow
{
public:
    Host() : TestWindow(200, 100)
    {
        // Content 400 high in a view 100 high makes the vertical scroll bar necessary.
        content.setSize(180, 400);
        view.setViewedComponent(&content, false);
        view.setBounds(getLocalBounds());
        addAndMakeVisible(view);
    }

    // This counts only gestures the view passed on to its parent.
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheelsReached; }

    /** A wheel gesture over the middle of the view, as the window system delivers it. */
    void wheel(float deltaX, float deltaY, juce::ModifierKeys mods = {})
    {
        // The modifiers are global, so they are reset after the event to keep Ctrl from leaking
        // into later gestures.
        juce::ModifierKeys::currentModifiers = mods;
        // Each gesture gets a later timestamp, 100 past the previous one.
        time += 100;
        // Point (100, 50) is the centre of the 200 × 100 window. A negative deltaY scrolls the
        // content down.
        getPeer()->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, {100.0f, 50.0f}, time,
                                    juce::MouseWheelDetails{deltaX, deltaY, false, false, false});
        juce::ModifierKeys::currentModifiers = {};
    }

    juce::Component content;
    RecordingViewport view;
    int wheelsReached = 0;
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace

TEST(Viewport, NewScrollBarsComeBetweenTheTwoNotifications)
{
    RecordingViewport view;

    EXPECT_EQ(view.journal, (std::vector<juce::String>{"recreating", "recreated"}));
    EXPECT_EQ(view.barsMade, 2);
    ASSERT_EQ(view.barsAfter.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
    {
        EXPECT_NE(view.barsBefore[i], view.barsAfter[i]) << i;
        EXPECT_EQ(view.barsAfter[i]->getParentComponent(), &view) << i;
    }
}

TEST(Viewport, AWheelGestureThatScrollsIsAnnouncedBeforeAndAfter)
{
    const widgettest::MouseDriver mouse;
    Host host;
    ASSERT_TRUE(host.view.getVerticalScrollBar().isVisible());
    // This drops the construction-time "recreating" and "recreated" entries.
    host.view.journal.clear();

    host.wheel(0.0f, -0.5f);

    ASSERT_EQ(host.view.journal.size(), 2u);
    EXPECT_EQ(host.view.journal[0], "scrolling 0");
    EXPECT_EQ(host.view.journal[1], "scrolled " + juce::String(host.view.getViewPositionY()));
    EXPECT_GT(host.view.getViewPositionY(), 0);
    EXPECT_EQ(host.wheelsReached, 0);
}

TEST(Viewport, AGestureTheViewCannotUseTellsNothingAndTravelsOn)
{
    const widgettest::MouseDriver mouse;

    struct Case
    {
        const char* name;
        int contentHeight;
        juce::ModifierKeys mods;
        bool hookHandles;
        int reachesWindow;
    };

    // The cases are content 80 high, which fits the 100-high view and leaves nothing to scroll;
    // Ctrl held, which the view does not use; and the hook consuming the gesture. Only in the
    // first two does the window receive it.
    for (const auto& c : {Case{"content fits", 80, {}, false, 1},
                          Case{"control held", 400, juce::ModifierKeys::ctrlModifier, false, 1},
                          Case{"hook handles it", 400, {}, true, 0}})
    {
        Host host;
        host.content.setSize(180, c.contentHeight);
        host.view.wheelHandled = c.hookHandles;
        host.view.journal.clear();

        host.wheel(0.0f, -0.5f, c.mods);

        EXPECT_TRUE(host.view.journal.empty()) << c.name;
        EXPECT_EQ(host.view.getViewPositionY(), 0) << c.name;
        EXPECT_EQ(host.wheelsReached, c.reachesWindow) << c.name;
    }
}

TEST(Viewport, ScrollingWithoutAVisibleBarIsAnnouncedToo)
{
    const widgettest::MouseDriver mouse;
    Host host;
    // Both bars are hidden, but vertical scrolling stays allowed without a bar.
    host.view.setScrollBarsShown(false, false, true, false);
    ASSERT_FALSE(host.view.getVerticalScrollBar().isVisible());
    host.view.journal.clear();

    host.wheel(0.0f, -0.5f);

    ASSERT_EQ(host.view.journal.size(), 2u);
    EXPECT_GT(host.view.getViewPositionY(), 0);
    EXPECT_EQ(host.wheelsReached, 0);
}

TEST(Viewport, AScrolledViewDrawsItsContentAndAThemedBar)
{
    // The look and feel lives on the stack and is detached from the host before the end of scope.
    pz::View::Presentation::PlixSharedLookAndFeel lf;
    lf.useColourScheme(juce::LookAndFeel_V4::getDarkColourScheme());

    /** Rows of alternating shades, so that the scrolled position shows in the picture. */
    struct Rows : public juce::Component
    {
        void paint(juce::Graphics& g) override
        {
            // Rows are 20 high, so 400 of content gives 20 alternating bands.
            for (int row = 0; row * 20 < getHeight(); ++row)
            {
                g.setColour(row % 2 == 0 ? juce::Colour(0xff2d5f8a) : juce::Colour(0xff1c3a55));
                g.fillRect(0, row * 20, getWidth(), 20);
            }
        }
    };

    const widgettest::MouseDriver mouse;
    Host host;
    host.setLookAndFeel(&lf);
    Rows rows;
    rows.setSize(180, 400);
    host.view.setViewedComponent(&rows, false);
    host.wheel(0.0f, -0.5f);
    const auto position = host.view.getViewPositionY();
    ASSERT_GT(position, 0);
    // An 8-thick bar puts the strip at x 192 to 199 in the 200-wide view.
    EXPECT_EQ(host.view.getScrollBarThickness(), 8);

    const auto image = stowport::test::snapshotOf(host);
    stowport::test::saveArtifact(image, "viewport-scrolled-dark.png");

    // The row under the top edge is the one the view was scrolled to; the bar's thumb sits in the
    // right-hand strip, below its top, and differs from the rows beside it.
    const auto topRow = (position / 20) % 2 == 0 ? 0xff2d5f8au : 0xff1c3a55u;
    EXPECT_EQ(image.getPixelAt(50, 0).getARGB(), topRow);
    const auto thumbTop = host.view.getVerticalScrollBar().getBounds();
    EXPECT_EQ(thumbTop.getX(), 192);
    bool thumbDrawn = false;
    // Column 195 lies inside the bar strip. Any row where it differs from column 50 shows the bar
    // drew something.
    for (int y = 0; y < 100; ++y)
        thumbDrawn = thumbDrawn || image.getPixelAt(195, y).getARGB() != image.getPixelAt(50, y).getARGB();
    EXPECT_TRUE(thumbDrawn);

    // The rows component is destroyed before the host, so the view must stop referring to it
    // first.
    host.view.setViewedComponent(nullptr, false);
    host.setLookAndFeel(nullptr);
}
