// The components' debug overlay: off, nothing changes; on, frames, diagonals and class names.

#include "platform/windows/ApplyStyleId.h"
#include "platform/windows/DebugOverlay.h"
#include "view/PlixComponentT.h"
#include "view/WidgetTestSupport.h"
#include "view/components/ComboBox.h"
#include "view/components/DrawableImage.h"
#include "view/components/Label.h"
#include "view/components/Panel.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using pz::View::DebugOverlay;
using pz::View::PlixComponentT;
using pz::View::Components::Panel;
using widgettest::sameImages;

namespace
{

/** Turns the overlay on for a test. */
struct OverlayOn
{
    OverlayOn() { pz::View::s_showDebugOverlay = true; }
    ~OverlayOn() { pz::View::s_showDebugOverlay = false; }
};

/** A flat-coloured box of either kind: the toolkit's or the framework's own. */
template <typename Base> class Box : public Base
{
public:
    explicit Box(juce::Colour c, bool opaque = true) : colour(c) { this->setOpaque(opaque); }
    void paint(juce::Graphics& g) override { g.fillAll(colour); }

private:
    juce::Colour colour;
};

template <typename Base> class TextLabel : public Base
{
public:
    TextLabel()
    {
        this->setText("Status", juce::dontSendNotification);
        this->setColour(juce::Label::textColourId, juce::Colour(0xffe0c060));
    }
};

/** A picture: a filled circle, drawn by either kind of drawable. */
template <typename Base> class Picture : public Base
{
public:
    void paint(juce::Graphics& g) override
    {
        g.setColour(juce::Colour(0xff3a86e9));
        g.fillEllipse(this->getLocalBounds().toFloat().reduced(25.0f));
    }
    std::unique_ptr<juce::Drawable> createCopy() const override { return std::make_unique<Picture>(); }
    juce::Rectangle<float> getDrawableBounds() const override { return this->getLocalBounds().toFloat(); }
    juce::Path getOutlineAsPath() const override { return {}; }
};

/** A small view tree: a panel holding a label, a box and a picture. */
template <typename ComponentBase, typename LabelBase, typename DrawableBase> class Tree
{
public:
    Tree()
    {
        root.setSize(300, 160);
        root.addAndMakeVisible(label);
        root.addAndMakeVisible(box);
        label.setBounds(10, 10, 280, 40);
        box.setBounds(10, 60, 130, 90);
        holder.setBounds(160, 60, 130, 90);
        holder.addAndMakeVisible(picture);
        picture.setBounds(holder.getLocalBounds());
        root.addAndMakeVisible(holder);
    }

    juce::Image snapshot() { return root.createComponentSnapshot(root.getLocalBounds(), true, 1.0f); }

    Box<ComponentBase> root{juce::Colour(0xff202428)};
    TextLabel<LabelBase> label;
    Box<ComponentBase> box{juce::Colour(0xff604040)};
    Box<ComponentBase> holder{juce::Colour(0xff304030)};
    Picture<DrawableBase> picture;
};

using ToolkitTree =
    Tree<PlixComponentT<juce::Component>, PlixComponentT<juce::Label>, PlixComponentT<juce::Drawable>>;
using FrameworkTree = Tree<juce::Component, juce::Label, juce::Drawable>;

/** Where the near-white pixels of the area are: the name's text. */
juce::Rectangle<int> whiteBounds(const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Rectangle<int> box;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (widgettest::closeTo(image.getPixelAt(x, y), juce::Colours::white, 60))
                box = box.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : box.getUnion({x, y, 1, 1});
    return box;
}

/** White with alpha 0.2 over the colour. */
juce::Colour faintOver(juce::Colour background)
{
    return background.overlaidWith(juce::Colour(DebugOverlay::faintColour));
}

class DebugOverlayTest : public widgettest::DarkLookAndFeelTest
{
};

TEST_F(DebugOverlayTest, OffNothingChanges)
{
    ASSERT_FALSE(pz::View::s_showDebugOverlay);
    ToolkitTree toolkit;
    FrameworkTree framework;
    EXPECT_TRUE(sameImages(toolkit.snapshot(), framework.snapshot()));
}

/** The toolkit's own views: a panel holding a label, a panel and a picture. */
struct ToolkitViews
{
    ToolkitViews()
    {
        root.setSize(320, 200);
        root.setColour(Panel::backgroundColourId, juce::Colour(0xff202428));
        box.setColour(Panel::backgroundColourId, juce::Colour(0xff604040));
        label.setColour(juce::Label::textColourId, juce::Colour(0xffe0c060));
        picture.drawable = widgettest::squareIcon()->createCopy();
        picture.drawable->replaceColour(juce::Colours::black, juce::Colour(0xff3a86e9));
        picture.inset = 30;

        for (juce::Component* child : std::initializer_list<juce::Component*>{&label, &box, &picture})
            root.addAndMakeVisible(child);
        label.setBounds(10, 10, 300, 30);
        box.setBounds(10, 50, 145, 140);
        picture.setBounds(165, 50, 145, 140);
    }

    juce::Image snapshot() { return root.createComponentSnapshot(root.getLocalBounds(), true, 1.0f); }

    Panel root;
    pz::View::Components::Label label{"Status"};
    Panel box;
    pz::View::Components::DrawableImage picture;
};

TEST_F(DebugOverlayTest, OnEveryComponentShowsItsFrameDiagonalsAndName)
{
    ToolkitViews views;
    const auto off = views.snapshot();
    const OverlayOn on;
    const auto image = views.snapshot();
    stowport::test::saveArtifact(image, "debug-overlay.png");
    EXPECT_FALSE(sameImages(image, off));

    // The box's frame and its diagonals, faint white over its colour (where nothing else of the
    // overlay crosses them).
    const juce::Colour boxColour(0xff604040);
    ASSERT_EQ(off.getPixelAt(10, 80), boxColour);
    for (const auto point : {juce::Point<int>(10, 80), juce::Point<int>(154, 80), juce::Point<int>(40, 50),
                             juce::Point<int>(40, 189)})
        EXPECT_TRUE(widgettest::closeTo(image.getPixelAt(point.x, point.y), faintOver(boxColour), 4))
            << point.toString() << " " << widgettest::hex(image.getPixelAt(point.x, point.y));

    const auto diagonalAt = [](int x) { return 50 + juce::roundToInt((x - 10) * 140.0 / 145.0); };
    for (const int x : {30, 60, 130})
    {
        const auto y = diagonalAt(x);
        bool lighter = false;
        for (int dy = -1; dy <= 1; ++dy)
            lighter =
                lighter || image.getPixelAt(x, y + dy).getBrightness() > boxColour.getBrightness() + 0.03f;
        EXPECT_TRUE(lighter) << x << "," << y;
    }

    // Names: white text in the middle of each component.
    const auto whiteInk = [&](juce::Rectangle<int> area)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (widgettest::closeTo(image.getPixelAt(x, y), juce::Colours::white, 40))
                    ++count;
        return count;
    };
    EXPECT_GT(whiteInk({10, 111, 145, 18}), 20);  // the box
    EXPECT_GT(whiteInk({165, 111, 145, 18}), 20); // the picture
    EXPECT_GT(whiteInk({10, 16, 300, 18}), 20);   // the label
    EXPECT_GT(whiteInk({10, 91, 300, 18}), 20);   // the root panel
    EXPECT_EQ(whiteInk({12, 140, 60, 40}), 0);    // nothing away from the middle
}

TEST_F(DebugOverlayTest, ClassNamesAreReadable)
{
    pz::View::Components::Label label("x");
    EXPECT_EQ(label.getDebugClassName(), "pz::View::Components::Label");

    PlixComponentT<juce::Component> plain;
    EXPECT_EQ(plain.getDebugClassName(), "pz::View::PlixComponentT<juce::Component>");

    Box<PlixComponentT<juce::Component>> templated{juce::Colours::black};
    EXPECT_EQ(templated.getDebugClassName(),
              "(anonymous namespace)::Box<pz::View::PlixComponentT<juce::Component> >");
}

TEST_F(DebugOverlayTest, OnlyTheFourKindsOfComponentDrawIt)
{
    const OverlayOn on;
    pz::View::Components::ComboBox combo;
    combo.setSize(120, 30);
    const auto drawn = widgettest::paintInto(120, 30, [&](juce::Graphics& g) { combo.paintDebugInfo(g); });
    EXPECT_TRUE(widgettest::isBlank(drawn));

    PlixComponentT<juce::Component> plain;
    plain.setSize(120, 30);
    EXPECT_FALSE(widgettest::isBlank(
        widgettest::paintInto(120, 30, [&](juce::Graphics& g) { plain.paintDebugInfo(g); })));
}

TEST_F(DebugOverlayTest, TheNameSitsInTheVisiblePart)
{
    Box<juce::Component> parent{juce::Colour(0xff101010)};
    parent.setSize(200, 100);
    Box<PlixComponentT<juce::Component>> view{juce::Colour(0xff404040)};
    Box<juce::Component> cover{juce::Colour(0xff806020)};
    parent.addAndMakeVisible(view);
    parent.addAndMakeVisible(cover);
    view.setBounds(0, 0, 200, 100);

    // Fully visible: the whole component.
    cover.setVisible(false);
    EXPECT_EQ(DebugOverlay::visibleArea(view), juce::Rectangle<int>(0, 0, 200, 100));

    // The right half covered by an opaque sibling in front: the left half.
    cover.setBounds(100, 0, 100, 100);
    cover.setVisible(true);
    EXPECT_EQ(DebugOverlay::visibleArea(view), juce::Rectangle<int>(0, 0, 100, 100));

    // A see-through sibling, or one behind, hides nothing.
    cover.setOpaque(false);
    EXPECT_EQ(DebugOverlay::visibleArea(view), juce::Rectangle<int>(0, 0, 200, 100));
    cover.setOpaque(true);
    cover.toBack();
    EXPECT_EQ(DebugOverlay::visibleArea(view), juce::Rectangle<int>(0, 0, 200, 100));
    cover.toFront(false);

    // Cut by the ancestors: a view that sticks out of its parent.
    view.setBounds(-50, 20, 200, 100);
    EXPECT_EQ(DebugOverlay::visibleArea(view), juce::Rectangle<int>(50, 0, 100, 80));

    // Drawn: the frame over the whole view, the name centred in the uncovered part.
    view.setBounds(0, 0, 200, 100);
    const OverlayOn on;
    const auto image = parent.createComponentSnapshot(parent.getLocalBounds(), true, 1.0f);
    const auto name = whiteBounds(image, {0, 41, 200, 18});
    ASSERT_FALSE(name.isEmpty());
    EXPECT_LE(name.getRight(), 100);
    EXPECT_NEAR(name.getCentreX(), 50, 3);
}

TEST_F(DebugOverlayTest, ALongNameIsShortenedToTheVisibleArea)
{
    PlixComponentT<juce::Component> narrow;
    narrow.setSize(60, 40);
    const OverlayOn on;
    const auto image = widgettest::paintInto(100, 40,
                                             [&](juce::Graphics& g)
                                             {
                                                 g.setOrigin(20, 0);
                                                 narrow.paintDebugInfo(g);
                                             });

    // The box overhangs both sides; the text, shortened, stays within the component.
    const auto box = widgettest::inkBounds(image, {0, 11, 100, 18}, juce::Colour());
    EXPECT_LT(box.getX(), 20);
    EXPECT_GT(box.getRight(), 80);
    const auto text = whiteBounds(image, {0, 11, 100, 18});
    ASSERT_FALSE(text.isEmpty());
    EXPECT_GE(text.getX(), 20);
    EXPECT_LE(text.getRight(), 80);
}

TEST(ApplyStyleId, TheIdIsReadWhenCalled)
{
    pz::View::HookedComponentT<juce::Component> component;
    std::optional<int> styleId;
    const std::function<void(juce::Component&)> apply = pz::View::applyStyleIdLambda{styleId};

    styleId = 7;
    apply(component);
    EXPECT_EQ(component.getStyleId(), 7);

    styleId.reset();
    apply(component);
    EXPECT_FALSE(component.getStyleId().has_value());

    juce::Component withoutHooks;
    apply(withoutHooks); // nothing to set, nothing happens
}

} // namespace
