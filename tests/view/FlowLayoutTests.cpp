/*
 * Checks how FlowLayoutPanelEx places children given a Fixed or Fill hint. It lays them in a row
 * when the orientation is LeftToRight and in a column otherwise, with the spacing before the first
 * child, between children and after the last. Each child is stretched across the panel, Fixed
 * children keep their own extent, and Fill children share what is left within their limits. The
 * table test builds children from a ChildShape, calls onInit and compares bounds. The other tests
 * cover the first onInit, relayout after adds and resizes, repeated adds, and height fitting.
 */
#include "view/PlixComponentT.h"
#include "view/components/FlowLayoutPanelEx.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using pz::View::Components::FlowLayoutPanelEx;
using pz::View::Enums::LayoutHint;

namespace
{
using Child = pz::View::PlixComponentT<juce::Component>;

// One child per table entry: its hint, its extent along the layout axis, and optional size limits
// on that same axis.
struct ChildShape
{
    LayoutHint hint;
    int extent; // along the layout direction, before the layout
    std::optional<int> minimum = std::nullopt;
    std::optional<int> maximum = std::nullopt;
};

std::unique_ptr<Child> makeChild(const ChildShape& shape, bool row)
{
    auto child = std::make_unique<Child>();
    // The cross axis gets 30 pixels, which the layout replaces with the panel's full width or
    // height.
    child->setSize(row ? shape.extent : 30, row ? 30 : shape.extent);

    pz::View::ComponentHooks::SizeLimits limits;
    (row ? limits.minimumWidth : limits.minimumHeight) = shape.minimum;
    (row ? limits.maximumWidth : limits.maximumHeight) = shape.maximum;
    child->setSizeLimits(limits);
    return child;
}
} // namespace

TEST(FlowLayout, ChildBoundsForBothOrientationsHintsAndSpacing)
{
    struct Case
    {
        const char* what;
        int orientation;
        int spacing;
        int width, height;
        std::vector<ChildShape> children;
        std::vector<juce::Rectangle<int>> expected;
    };

    using H = LayoutHint;
    // Each expected rectangle follows from spacing before, between and after the children. For
    // example, height 11 with two fills leaves 11 − 3×2 = 5, split 3 and 2 with the odd pixel
    // going to the first. A fill with a minimum of 50 gets 50 though only 30 is left.
    const Case cases[]{
        {"column, fixed and fill",
         2,
         2,
         50,
         100,
         {{H::Fixed, 20}, {H::Fill, 5}},
         {{0, 2, 50, 20}, {0, 24, 50, 74}}},
        {"two fills share 5", 2, 2, 50, 11, {{H::Fill, 9}, {H::Fill, 9}}, {{0, 2, 50, 3}, {0, 7, 50, 2}}},
        {"three fills share 2",
         2,
         2,
         50,
         10,
         {{H::Fill, 4}, {H::Fill, 4}, {H::Fill, 4}},
         {{0, 2, 50, 1}, {0, 5, 50, 1}, {0, 8, 50, 0}}},
        {"fill below its minimum", 2, 2, 50, 34, {{H::Fill, 0, 50}}, {{0, 2, 50, 50}}},
        {"no room left", 2, 2, 50, 20, {{H::Fixed, 30}, {H::Fill, 8}}, {{0, 2, 50, 30}, {0, 34, 50, 0}}},
        {"row with gaps",
         1,
         4,
         200,
         30,
         {{H::Fixed, 50}, {H::Fill, 10}, {H::Fixed, 30}},
         {{4, 0, 50, 30}, {58, 0, 104, 30}, {166, 0, 30, 30}}},
        {"row, fill capped by its maximum",
         1,
         0,
         100,
         24,
         {{H::Fill, 0, std::nullopt, 20}, {H::Fill, 0}},
         {{0, 0, 20, 24}, {20, 0, 80, 24}}},
        {"any orientation but 1 is a column",
         7,
         0,
         40,
         40,
         {{H::Fixed, 10}, {H::Fill, 0}},
         {{0, 0, 40, 10}, {0, 10, 40, 30}}},
    };

    for (const auto& c : cases)
    {
        FlowLayoutPanelEx panel;
        panel.setOrientation(c.orientation);
        panel.setSpacing(c.spacing);
        panel.setSize(c.width, c.height);

        std::vector<std::unique_ptr<Child>> children;
        for (const auto& shape : c.children)
        {
            // Only orientation LeftToRight gives a row, so only then are the shapes sized as
            // widths.
            children.push_back(makeChild(shape, c.orientation == FlowLayoutPanelEx::LeftToRight));
            panel.AddComponent(*children.back(), shape.hint);
        }

        // Layout happens on onInit; before it, added children keep their own bounds.
        panel.onInit();

        for (size_t i = 0; i < children.size(); ++i)
            EXPECT_EQ(children[i]->getBounds(), c.expected[i])
                << c.what << ", child " << i << ": " << children[i]->getBounds().toString();

        // The panel keeps its own height even when its children overrun it.
        EXPECT_EQ(panel.getHeight(), c.height) << c.what;
    }
}

TEST(FlowLayout, NothingIsLaidOutBeforeTheFirstInitialisation)
{
    FlowLayoutPanelEx panel;
    panel.setSize(50, 100);
    Child child;
    child.setBounds(7, 9, 30, 20);

    panel.AddComponent(child, LayoutHint::Fill);
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(7, 9, 30, 20));
    EXPECT_TRUE(child.isVisible());

    panel.onInit();
    // The single fill gets 100 − 2×2 = 96.
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(0, 2, 50, 96));
}

TEST(FlowLayout, ChildrenChangesAndResizesLayOutAgain)
{
    FlowLayoutPanelEx panel;
    panel.setSize(50, 100);
    Child fixed, fill;
    fixed.setSize(30, 20);
    panel.AddComponent(fixed, LayoutHint::Fixed);
    panel.onInit();

    panel.AddComponent(fill, LayoutHint::Fill);
    // Once the panel is initialised, adding a child lays it out at once: 100 − 3×2 − 20 leaves 74.
    EXPECT_EQ(fill.getBounds(), juce::Rectangle<int>(0, 24, 50, 74));

    panel.setSize(60, 200);
    EXPECT_EQ(fill.getBounds(), juce::Rectangle<int>(0, 24, 60, 174));

    fixed.setSize(60, 40); // a child's own change moves the others
    // A 40-high fixed child moves the fill down to 2 + 40 + 2 = 44 and leaves it 200 − 6 − 40 =
    // 154.
    EXPECT_EQ(fill.getBounds(), juce::Rectangle<int>(0, 44, 60, 154));
}

TEST(FlowLayout, AddingAChildAgainKeepsItsFirstHint)
{
    FlowLayoutPanelEx panel;
    Child child;

    panel.AddComponent(child, LayoutHint::Fill);
    panel.AddComponent(child, LayoutHint::Fixed);

    // The second add changes neither the hint nor the child count.
    EXPECT_EQ(panel.getHint(child), LayoutHint::Fill);
    EXPECT_EQ(panel.getNumChildComponents(), 1);
}

TEST(FlowLayout, APanelWithoutAddedChildrenFitsItsHeightToThem)
{
    FlowLayoutPanelEx panel;
    panel.setBounds(5, 6, 80, 300);
    Child a, b;
    a.setSize(10, 20);
    b.setSize(10, 30);
    panel.addChildComponent(a);
    panel.addChildComponent(b);

    panel.onInit();

    // Hidden children count like visible ones.
    EXPECT_EQ(a.getBounds(), juce::Rectangle<int>(0, 2, 80, 20));
    EXPECT_EQ(b.getBounds(), juce::Rectangle<int>(0, 24, 80, 30));
    // The height is fitted to 2 + 20 + 2 + 30 + 2 = 56, while the position and width stay as they
    // were.
    EXPECT_EQ(panel.getBounds(), juce::Rectangle<int>(5, 6, 80, 56));
}
