/*
 * Draws controls through the shared look and feel into images, then checks pixels and the text
 * placement it records. StyledLookAndFeel swaps in a style map that each test fills, and records
 * the area and colour of the last text drawn before passing the call on. The ControlDrawing
 * fixture's draw() paints one control of a chosen type, style, state, size, image and connected
 * edges. The tests cover the state colour rule, the order of style lookup, borders, square corners
 * on connected edges, image size and tint, the corner mark, and title/text layout, and end with a
 * Label component drawn by its style.
 */
#include "WidgetTestSupport.h"
#include "view/components/Label.h"
#include "view/presentation/ControlPainter.h"
#include "view/presentation/DrawableTint.h"
#include "view/utils/IDpi.h"

using namespace pz::View::Presentation;
using pz::View::Utils::IDpi;
using widgettest::closeTo;
using widgettest::hex;

namespace
{
// Colour ids of the Dark look and feel with plain values: white, black, and two greys.
constexpr int white = 0x1000af0;
constexpr int black = 0x1000af1;
constexpr int buttonBackground = 0x30000600; // 0xff404040
constexpr int imageOn = 0x30000605;          // 0xffe9863a

/** The shared look and feel with styles of the test's own, recording where text goes. */
class StyledLookAndFeel : public PlixSharedLookAndFeel
{
public:
    // Returns the map the test fills, so a style set in a test takes effect at the next draw.
    const StyleMap& getStyleMap() const override { return styles; }

    // Records the text area and colour, then calls the base drawing, so text still reaches the
    // image.
    void drawPZTitleAndText(juce::Graphics& g, const pz::View::Utils::IDpi& dpi, const juce::String& title,
                            const juce::String& text, juce::Rectangle<float> area, int fontId,
                            std::optional<juce::Justification> justification, const juce::Colour& colour,
                            std::optional<bool> singleLine, std::optional<const juce::Colour> titleColour,
                            std::optional<juce::Justification> titleJustification) const override
    {
        lastTextArea = area;
        lastTextColour = colour;
        PlixSharedLookAndFeel::drawPZTitleAndText(g, dpi, title, text, area, fontId, justification, colour,
                                                  singleLine, titleColour, titleJustification);
    }

    StyleMap styles;
    // These are mutable because the override is const. The area is optional so a test can reset()
    // it and tell whether any text was drawn since.
    mutable std::optional<juce::Rectangle<float>> lastTextArea;
    mutable juce::Colour lastTextColour;
};

class ControlDrawing : public ::testing::Test
{
protected:
    // Paints the whole width by height rectangle with a default juce::Colour, and casts edges
    // straight to the JUCE connected-edge flags.
    juce::Image draw(PZControlType type, int styleId, PZControlState state, int width = 100, int height = 24,
                     juce::Drawable* image = nullptr, const std::string& title = {},
                     const std::string& text = {}, int edges = 0)
    {
        return widgettest::paintInto(
            width, height,
            [&](juce::Graphics& g)
            {
                lf.drawPZComponent(
                    g, IDpi::GetDefault(), type,
                    juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)),
                    juce::Colour(), image, title, text, styleId, state,
                    static_cast<juce::Button::ConnectedEdgeFlags>(edges));
            });
    }

    stowport::test::DarkDefault<StyledLookAndFeel> look;
    // Declared after look, so it is bound only once look has been built; it then refers to the
    // look and feel that look holds for the fixture's lifetime.
    StyledLookAndFeel& lf = look.lf;
};

// A style that sets only a background colour id and leaves every other field at its default.
ComponentStyle::Style filled(int background)
{
    ComponentStyle::Style style;
    style.backgroundColourId = background;
    return style;
}
} // namespace

TEST_F(ControlDrawing, StateColourRule)
{
    struct Row
    {
        const char* what;
        int state;
        juce::uint32 base;
        std::optional<int> colourId;
        juce::uint32 expected;
    };

    // Worked values: disabled halves opaque 0xff404040 to 0x80404040. Pressed divides a white
    // channel by 1.25 (255 to 204, 0xcc), and hovered divides it by 1.1 (255 to 231, 0xe7). A
    // colour id the look and feel lacks yields opaque red.
    const Row rows[]{
        {"normal keeps the colour", 0x81, 0, buttonBackground, 0xff404040},
        {"disabled halves an opaque colour", 0x401, 0, buttonBackground, 0x80404040},
        {"pressed white darkens by 1.25", 0x201, 0, white, 0xffcccccc},
        {"pressed black brightens by 1.25", 0x201, 0, black, 0xff333333},
        {"hovered white darkens by 1.1", 0x101, 0, white, 0xffe7e7e7},
        {"the base decides light or dark", 0x201, 0xff000000, white, 0xffffffff},
        {"no colour takes the base", 0x101, 0xff000000, std::nullopt, 0xff171717},
        {"id 0 counts as none", 0x201, 0, 0, 0},
        {"nothing at all stays transparent", 0x401, 0, std::nullopt, 0},
        {"an id the look and feel lacks is red", 0x81, 0, 0x7777777, 0xffff0000},
    };

    for (const auto& row : rows)
        EXPECT_EQ(
            lf.getPZControlColor(static_cast<PZControlState>(row.state), juce::Colour(row.base), row.colourId)
                .getARGB(),
            row.expected)
            << row.what;
}

TEST_F(ControlDrawing, StyleLookupByStateThenCheckPartThenOff)
{
    auto byState = [](int fontId)
    {
        ComponentStyle::Style style;
        style.fontId = fontId;
        return style;
    };
    // Style 5 has entries for the exact state 0x181, for Off and for On; style 6 exists but is
    // empty; style 7 is absent.
    lf.styles[5] = {
        {static_cast<PZControlState>(0x181), byState(1)}, {PZStateOff, byState(2)}, {PZStateOn, byState(3)}};
    lf.styles[6] = {};

    const auto fontOf = [&](std::optional<int> id, int state)
    { return lf.GetPZControlStyle(id, static_cast<PZControlState>(state)).fontId; };

    // An exact state match wins; 0x102 falls back to On's entry (font 3), and 0x100 to Off's (font
    // 2).
    EXPECT_EQ(fontOf(5, 0x181), 1);
    EXPECT_EQ(fontOf(5, 0x102), 3);
    EXPECT_EQ(fontOf(5, 0x104), 2); // a check part without an entry falls back to off
    EXPECT_EQ(fontOf(5, 0x100), 2);
    // No style id, an empty style and an unknown style all give a style with no font.
    EXPECT_EQ(fontOf(std::nullopt, 0x181), std::nullopt);
    EXPECT_EQ(fontOf(6, 0x181), std::nullopt);
    EXPECT_EQ(fontOf(7, 0x181), std::nullopt);
    // A missing style and no style id return one shared default object, compared by address.
    EXPECT_EQ(&lf.GetPZControlStyle(7, PZStateOff), &lf.GetPZControlStyle(std::nullopt, PZStateOn));
}

TEST_F(ControlDrawing, StyleIdsBelowTwoDrawNothing)
{
    lf.styles[0] = {{PZStateOff, filled(white)}};
    lf.styles[1] = {{PZStateOff, filled(white)}};
    lf.styles[2] = {{PZStateOff, filled(white)}};

    // Ids 0 and 1 draw nothing even though they have a white fill, while id 2 with the same fill
    // leaves ink.
    EXPECT_TRUE(widgettest::isBlank(draw(PZLabelControl, 0, PZStateOff, 100, 24, nullptr, "Title", "Text")));
    EXPECT_TRUE(widgettest::isBlank(draw(PZLabelControl, 1, PZStateOff, 100, 24, nullptr, "Title", "Text")));
    EXPECT_FALSE(widgettest::isBlank(draw(PZLabelControl, 2, PZStateOff)));
}

TEST_F(ControlDrawing, DefaultStyleDrawsInvisiblyAndAComboBoxKeepsRoomForItsChevron)
{
    // No style is set for id 2 here, so the control draws nothing visible but still lays out its
    // text: 100 by 24 inset by 5 on each side gives 90 by 14, and the text colour is transparent.
    const auto label = draw(PZLabelControl, 2, PZStateOff, 100, 24, nullptr, "", "Text");
    EXPECT_TRUE(widgettest::isBlank(label));
    ASSERT_TRUE(lf.lastTextArea.has_value());
    EXPECT_EQ(*lf.lastTextArea, juce::Rectangle<float>(5.0f, 5.0f, 90.0f, 14.0f));
    EXPECT_EQ(lf.lastTextColour.getARGB(), 0u);

    // Cleared so that the check below sees only the combo box's own text area.
    lf.lastTextArea.reset();
    EXPECT_TRUE(widgettest::isBlank(draw(PZComboBoxControl, 2, PZStateOff, 100, 24, nullptr, "", "Text")));
    ASSERT_TRUE(lf.lastTextArea.has_value());
    // The combo box gives up 17 more pixels on the right for its chevron: 90 minus 17 is 73.
    EXPECT_EQ(*lf.lastTextArea, juce::Rectangle<float>(5.0f, 5.0f, 73.0f, 14.0f));
}

TEST_F(ControlDrawing, ConnectedEdgesSquareTheirCorners)
{
    lf.styles[2] = {{PZStateOff, filled(white)}};

    const auto free = draw(PZLabelControl, 2, PZStateOff, 100, 24, nullptr, {}, {}, 0);
    // 15 combines JUCE's four connected-edge flags (left 1, right 2, top 4, bottom 8), so every
    // corner is squared and filled.
    const auto all = draw(PZLabelControl, 2, PZStateOff, 100, 24, nullptr, {}, {}, 15);
    const auto left =
        draw(PZLabelControl, 2, PZStateOff, 100, 24, nullptr, {}, {}, juce::Button::ConnectedOnLeft);

    // An unconnected corner is rounded, so its corner pixel is partly transparent; connecting only
    // the left edge squares just the two left corners.
    EXPECT_LT(free.getPixelAt(0, 0).getAlpha(), 255);
    EXPECT_EQ(free.getPixelAt(50, 12).getARGB(), 0xffffffffu);
    EXPECT_EQ(all.getPixelAt(0, 0).getARGB(), 0xffffffffu);
    EXPECT_EQ(all.getPixelAt(99, 23).getARGB(), 0xffffffffu);
    EXPECT_EQ(left.getPixelAt(0, 0).getARGB(), 0xffffffffu);
    EXPECT_EQ(left.getPixelAt(0, 23).getARGB(), 0xffffffffu);
    EXPECT_LT(left.getPixelAt(99, 0).getAlpha(), 255);
}

TEST_F(ControlDrawing, BordersAreOutlinesOrBands)
{
    ComponentStyle::Style outline;
    outline.borderColourId = white;
    // An equal border on all sides draws an outline and leaves the middle unfilled; the second
    // style has widths only on the left and right, so it draws vertical bands and nothing at the
    // top.
    outline.border = juce::BorderSize<float>(1.0f);
    ComponentStyle::Style bands;
    bands.borderColourId = white;
    bands.border = juce::BorderSize<float>(0.0f, 2.0f, 0.0f, 2.0f);
    lf.styles[2] = {{PZStateOff, outline}};
    lf.styles[3] = {{PZStateOff, bands}};

    const auto outlined = draw(PZLabelControl, 2, PZStateOff);
    EXPECT_GT(outlined.getPixelAt(50, 1).getAlpha(), 100); // the outline, one pixel in
    EXPECT_EQ(outlined.getPixelAt(50, 12).getAlpha(), 0);

    const auto banded = draw(PZLabelControl, 3, PZStateOff);
    EXPECT_EQ(banded.getPixelAt(1, 12).getARGB(), 0xffffffffu);
    EXPECT_EQ(banded.getPixelAt(2, 12).getARGB(), 0xffffffffu);
    EXPECT_EQ(banded.getPixelAt(3, 12).getAlpha(), 0);
    EXPECT_EQ(banded.getPixelAt(97, 12).getARGB(), 0xffffffffu);
    EXPECT_EQ(banded.getPixelAt(50, 1).getAlpha(), 0); // no band at the top
}

TEST_F(ControlDrawing, ImageSideFollowsTheControlSize)
{
    const auto& dpi = IDpi::GetDefault();
    EXPECT_NEAR(ControlPainter::imageSide({0, 0, 16, 16}, dpi), 16.0f * (0.9f - 0.35f * 2.0f / 6.0f),
                1.0e-4f);
    // For these sizes the side follows the shorter dimension: 13.2 for a height of 24, and 10.8
    // (0.9 of 12) for a width of 12.
    EXPECT_NEAR(ControlPainter::imageSide({0, 0, 30, 24}, dpi), 13.2f, 1.0e-4f);
    EXPECT_NEAR(ControlPainter::imageSide({0, 0, 12, 40}, dpi), 10.8f, 1.0e-4f);
}

TEST_F(ControlDrawing, ImageIsRecolouredToTheForegroundAndPlacedBesideTheText)
{
    ComponentStyle::Style style;
    style.foregroundColourId = imageOn;
    style.justification = juce::Justification::centredLeft;
    lf.styles[2] = {{PZStateOff, style}};

    // Draws with a copy, which is also the drawable whose remembered tint is checked at the end of
    // the test.
    auto icon = widgettest::squareIcon()->createCopy();
    const auto image = draw(PZButtonContentControl, 2, PZStateOff, 100, 24, icon.get(), "", "Go");

    // Left placement: the image square starts at the content's left edge, the text after a gap.
    const auto side = ControlPainter::imageSide({0, 0, 100, 24}, IDpi::GetDefault());
    // Samples the centre of the image square, which starts at the content inset of x = 5; it must
    // be tinted to the style's foreground colour.
    EXPECT_EQ(image.getPixelAt(5 + static_cast<int>(side / 2), 12).getARGB(), 0xffe9863au);
    ASSERT_TRUE(lf.lastTextArea.has_value());
    // With left justification the text begins after the inset, the image side and a further
    // 5-pixel gap.
    EXPECT_FLOAT_EQ(lf.lastTextArea->getX(), 5.0f + side + 5.0f);
    EXPECT_EQ(DrawableTint::rememberedColour(*icon).getARGB(), 0xffe9863au);
}

TEST_F(ControlDrawing, CornerMarkSitsAtTheBottomRight)
{
    ComponentStyle::Style style;
    style.indicator = 3;
    style.indicatorColourId = white;
    lf.styles[2] = {{PZStateOff, style}};

    const auto image = draw(PZLabelControl, 2, PZStateOff, 40, 40);
    // With a 40 by 40 control the mark covers (35, 35), but not the centre and not the pixel at
    // (38, 38), nearer the corner.
    EXPECT_EQ(image.getPixelAt(35, 35).getARGB(), 0xffffffffu);
    EXPECT_EQ(image.getPixelAt(20, 20).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(38, 38).getAlpha(), 0);
}

TEST_F(ControlDrawing, TitleAndTextShareARectangleOrKeepTheirOwnJustification)
{
    const auto& dpi = IDpi::GetDefault();
    const auto glyph = widgettest::solidGlyph;
    const auto render =
        [&](std::optional<juce::Justification> textJ, std::optional<juce::Justification> titleJ)
    {
        return widgettest::paintInto(200, 20,
                                     [&](juce::Graphics& g)
                                     {
                                         // The same glyph string serves as both title and text;
                                         // the two justifications passed decide whether they end
                                         // up apart or together.
                                         lf.drawPZTitleAndText(g, dpi, glyph, glyph, {0, 0, 200, 20}, 4,
                                                               textJ, juce::Colours::white, std::nullopt,
                                                               std::nullopt, titleJ);
                                     });
    };

    const auto apart = render(juce::Justification::centredRight, juce::Justification::centredLeft);
    // Text justified right and title left leave ink at both ends of the 200-pixel width.
    EXPECT_LT(widgettest::inkBounds(apart, {0, 0, 100, 20}, {}).getX(), 10);
    EXPECT_GT(widgettest::inkBounds(apart, {100, 0, 100, 20}, {}).getRight(), 190);

    const auto together = render(juce::Justification::centredLeft, juce::Justification::centredLeft);
    // With both justified left, all the ink stays in the left half.
    EXPECT_TRUE(widgettest::inkBounds(together, {100, 0, 100, 20}, {}).isEmpty());
    EXPECT_GT(widgettest::inkBounds(together, {0, 0, 100, 20}, {}).getWidth(), 10);

    // One line with an empty title shows the text.
    const auto single = widgettest::paintInto(200, 20,
                                              [&](juce::Graphics& g)
                                              {
                                                  // Empty title, single line and no text
                                                  // justification: the text's ink is expected to be
                                                  // centred, near x = 100.
                                                  lf.drawPZTitleAndText(g, dpi, {}, glyph, {0, 0, 200, 20}, 4,
                                                                        std::nullopt, juce::Colours::white,
                                                                        true, std::nullopt, std::nullopt);
                                              });
    EXPECT_NEAR(widgettest::inkBounds(single, single.getBounds(), {}).getCentreX(), 100, 2);
}

TEST_F(ControlDrawing, AStyledLabelIsDrawnByItsStyleOnly)
{
    // Style 3 has an entry only for state 0x81, which the label is expected to paint in, since the
    // pixel must come out white.
    lf.styles[3] = {{static_cast<PZControlState>(0x81), filled(white)}};

    pz::View::Components::Label label("Styled");
    label.setSize(80, 20);
    label.setStyleId(3);
    EXPECT_EQ(label.getStyleId(), 3);

    const auto image = widgettest::paintInto(80, 20, [&](juce::Graphics& g) { label.paint(g); });
    EXPECT_EQ(image.getPixelAt(40, 2).getARGB(), 0xffffffffu);

    // Switching to style 1 must draw nothing, matching the rule that style ids below two draw
    // nothing.
    label.setStyleId(1);
    EXPECT_TRUE(
        widgettest::isBlank(widgettest::paintInto(80, 20, [&](juce::Graphics& g) { label.paint(g); })));
}
