// The shared look and feel's drawing of the framework's own widgets, read back from rendered images.
#include "WidgetTestSupport.h"
#include "view/HookedComponentT.h"
#include "view/components/ComboBox.h"
#include "view/components/Label.h"
#include "view/components/Slider.h"
#include "view/presentation/ColourRules.h"
#include "view/presentation/ComboBoxPainter.h"
#include "view/presentation/DrawableTint.h"
#include "view/presentation/MenuPainter.h"

#include <cmath>

using namespace pz::View::Presentation;
using widgettest::closeTo;
using widgettest::hex;
using widgettest::inkBounds;
using widgettest::inkColour;
using widgettest::paintInto;
using widgettest::sameImages;

namespace
{
// Fixture for the drawing tests. The inherited lf is drawn into fresh images through paintInto,
// and the helpers below read colours and alphas back out of those images.
class FrameworkDrawing : public widgettest::DarkLookAndFeelTest
{
protected:
    // Reads the colour from lf's own table rather than from a component's, so the result reflects
    // the colour scheme the fixture installed.
    juce::Colour colour(int id) const { return lf.findColour(id); }

    /** The highest alpha of any pixel in the area. */
    static int maxAlpha(const juce::Image& image, juce::Rectangle<int> area)
    {
        // Starts at 0, so an empty area gives 0. Rows and columns run up to, but not including,
        // the right and bottom edges.
        int alpha = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                alpha = juce::jmax(alpha, static_cast<int>(image.getPixelAt(x, y).getAlpha()));
        return alpha;
    }

    /** The most opaque pixel of the area: for thin artwork, the one that shows its colour best. */
    static juce::Colour strongestInk(const juce::Image& image, juce::Rectangle<int> area)
    {
        // A default Colour is fully transparent, so only a pixel with alpha above 0 can replace
        // it. The strict comparison keeps the first of equally opaque pixels in row order, and an
        // area with no ink returns transparent.
        juce::Colour best;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (const auto p = image.getPixelAt(x, y); p.getAlpha() > best.getAlpha())
                    best = p;
        return best;
    }

    juce::Image menuItem(const juce::PopupMenu::Item& item, bool highlighted, int width = 200,
                         int height = 28)
    {
        return paintInto(width, height,
                         [&](juce::Graphics& g)
                         {
                             lf.drawPopupMenuItemWithOptions(g, {0, 0, width, height}, highlighted, item,
                                                             juce::PopupMenu::Options());
                         });
    }
};

// Gives the item the id 1, so a test that needs id 0, such as the sub-menu arrow case, has to set
// it explicitly.
juce::PopupMenu::Item textItem(const juce::String& text)
{
    juce::PopupMenu::Item item(text);
    item.itemID = 1;
    return item;
}
} // namespace

// ---- scroll bars -----------------------------------------------------------------------------

TEST_F(FrameworkDrawing, ScrollBarThumbAndTrackByDirectionAndMouse)
{
    // Each row gives a direction and mouse state, then the expected ink rectangle of the thumb,
    // its alpha and whether a track is drawn. The thumb ink is inset 2 along the bar and 1 across
    // it: start 50 + 2 = 52, length 60 − 4 = 56, width 12 − 4 = 8. Being over or down turns the
    // track on and raises the thumb alpha from 0x80 to 0xcc.
    struct Row
    {
        bool vertical;
        bool over;
        bool down;
        juce::Rectangle<int> thumb;
        int thumbAlpha;
        bool track;
    };

    // A 12 x 200 bar (200 x 12 lying down) whose thumb starts at 50 and is 60 long.
    const Row rows[]{
        {true, false, false, {1, 52, 8, 56}, 0x80, false},  {true, true, false, {1, 52, 8, 56}, 0xcc, true},
        {true, false, true, {1, 52, 8, 56}, 0xcc, true},    {true, true, true, {1, 52, 8, 56}, 0xcc, true},
        {false, false, false, {52, 1, 56, 8}, 0x80, false}, {false, true, false, {52, 1, 56, 8}, 0xcc, true},
        {false, false, true, {52, 1, 56, 8}, 0xcc, true},   {false, true, true, {52, 1, 56, 8}, 0xcc, true},
    };

    EXPECT_EQ(lf.getDefaultScrollbarWidth(), 8);

    for (const auto& row : rows)
    {
        const auto what = juce::String(row.vertical ? "vertical" : "horizontal") + (row.over ? " over" : "") +
                          (row.down ? " down" : "");
        // The ScrollBar only supplies colours and a component argument; position, size and thumb
        // geometry all reach drawScrollbar as explicit arguments.
        juce::ScrollBar bar(row.vertical);
        const int w = row.vertical ? 12 : 200;
        const int h = row.vertical ? 200 : 12;
        bar.setSize(w, h);
        const auto thumbColour = bar.findColour(juce::ScrollBar::thumbColourId);
        // The thumb colour must be opaque so that withAlpha below sets the exact alpha each row
        // expects.
        ASSERT_TRUE(thumbColour.isOpaque());

        const auto image =
            paintInto(w, h,
                      [&](juce::Graphics& g)
                      { lf.drawScrollbar(g, bar, 0, 0, w, h, row.vertical, 50, 60, row.over, row.down); });

        // Without a track the expected background is transparent. With one, it is the thumb colour
        // at alpha 0x40. The bottom-right corner lies outside the thumb in both directions, so it
        // shows the track alone.
        const auto track = row.track ? thumbColour.withAlpha(static_cast<juce::uint8>(0x40)) : juce::Colour();
        EXPECT_TRUE(closeTo(image.getPixelAt(w - 1, h - 1), track, 2)) << what;
        // The track colour is passed as the colour to ignore, so the bounds found are those of the
        // thumb only.
        EXPECT_EQ(inkBounds(image, image.getBounds(), track), row.thumb) << what;

        // The thumb is drawn over the track, so its centre is the track overlaid with the thumb at
        // the row's alpha. A tolerance of 2 absorbs blending rounding.
        const auto expected =
            track.overlaidWith(thumbColour.withAlpha(static_cast<juce::uint8>(row.thumbAlpha)));
        const auto centre = row.thumb.getCentre();
        EXPECT_TRUE(closeTo(image.getPixelAt(centre.x, centre.y), expected, 2))
            << what << ": " << hex(image.getPixelAt(centre.x, centre.y)) << " wanted " << hex(expected);
    }
}

// ---- ticks, toggles, buttons -----------------------------------------------------------------

TEST_F(FrameworkDrawing, TickShapeFillsTwiceItsHeightCentred)
{
    // Heights 1, 10 and 19 check that the shape scales linearly. At 19 the scale is 1, so the
    // shape is 24 wide. At 10 it is 10 × 24 / 19 ≈ 12.63 wide, centred at x = 10.
    for (const float height : {1.0f, 10.0f, 19.0f})
    {
        const auto bounds = lf.getTickShape(height).getBounds();
        // The polygon is 24 x 19: its height sets the scale, and it sits in the middle of 2h.
        EXPECT_NEAR(bounds.getHeight(), height, 1.0e-4f);
        EXPECT_NEAR(bounds.getWidth(), height * 24.0f / 19.0f, 1.0e-4f);
        EXPECT_NEAR(bounds.getCentreX(), height, 1.0e-4f);
        EXPECT_NEAR(bounds.getY(), 0.0f, 1.0e-4f);
    }
}

TEST_F(FrameworkDrawing, TickBoxOutlineAndTickFollowTheComponentNotTheFlag)
{
    // The two toggles differ only in their enabled state. drawTickBox must take that state from
    // the component, since the flag passed in is varied separately.
    juce::ToggleButton enabled("x");
    juce::ToggleButton disabled("x");
    disabled.setEnabled(false);

    const auto tickColour = enabled.findColour(juce::ToggleButton::tickColourId);
    const auto dimColour = enabled.findColour(juce::ToggleButton::tickDisabledColourId);
    // The two cases can only be told apart if the normal and disabled tick colours differ.
    ASSERT_NE(tickColour, dimColour);

    const auto box = [&](juce::Component& c, bool ticked, bool enabledFlag)
    {
        // Draws a 40 x 40 box. The two trailing flags, highlighted and down, stay false.
        return paintInto(
            40, 40,
            [&](juce::Graphics& g)
            { lf.drawTickBox(g, c, 0.0f, 0.0f, 40.0f, 40.0f, ticked, enabledFlag, false, false); });
    };

    const auto empty = box(enabled, false, true);
    // Even on an enabled box, the outline at the left edge uses the disabled tick colour. An
    // unticked box leaves everything inside its 3-pixel margin empty.
    EXPECT_TRUE(closeTo(empty.getPixelAt(0, 20), dimColour, 2)) << hex(empty.getPixelAt(0, 20));
    EXPECT_TRUE(inkBounds(empty, {3, 3, 34, 34}, {}).isEmpty());

    // The enabled flag passed in is not consulted: the component is enabled, so the tick is too.
    const auto ticked = box(enabled, true, false);
    // The box less a 3-pixel border on every side, so the outline never counts as tick ink.
    const auto inner = juce::Rectangle<int>(3, 3, 34, 34);
    EXPECT_TRUE(closeTo(strongestInk(ticked, inner), tickColour, 2)) << hex(strongestInk(ticked, inner));
    // The tick keeps the margins of its 17 x 16 artwork inside the box.
    const auto tickInk = inkBounds(ticked, inner, {});
    EXPECT_GT(tickInk.getX(), 5);
    EXPECT_LT(tickInk.getRight(), 35);

    // The component is disabled while the flag says enabled, and the tick follows the component.
    const auto dim = box(disabled, true, true);
    EXPECT_TRUE(closeTo(strongestInk(dim, inner), dimColour, 3)) << hex(strongestInk(dim, inner));
}

TEST_F(FrameworkDrawing, ToggleTextIsOpaqueWhenEnabledAndHalfWhenDisabled)
{
    juce::ToggleButton toggle(widgettest::solidGlyph);
    toggle.setSize(80, 24);
    // The text colour has alpha 0x40. The ink reads as opaque when enabled and 0x80 when disabled,
    // so the drawing sets the alpha outright instead of scaling the colour's own alpha.
    toggle.setColour(juce::ToggleButton::textColourId, juce::Colour(0x40ff0000));

    const auto draw = [&]
    { return paintInto(80, 24, [&](juce::Graphics& g) { lf.drawToggleButton(g, toggle, false, false); }); };

    // The text starts 10 pixels after the tick box (tick size 1.1 x 11.5, rounded: 13).
    const juce::Rectangle<int> textArea(23, 0, 57, 24);
    EXPECT_TRUE(closeTo(inkColour(draw(), textArea, {}), juce::Colour(0xffff0000), 2));
    // Any ink left of the text area, which belongs to the tick box, starts at x 4 or later.
    EXPECT_TRUE(inkBounds(draw(), {0, 0, 22, 24}, {}).getX() >= 4);

    toggle.setEnabled(false);
    EXPECT_TRUE(closeTo(inkColour(draw(), textArea, {}), juce::Colour(0x80ff0000), 2));
}

TEST_F(FrameworkDrawing, FrameworkButtonsLightenWhenDownOnly)
{
    juce::TextButton button("Go");
    button.setSize(60, 20);
    const auto fill = [&](bool over, bool down)
    {
        // Samples the centre of a 60 x 20 background drawn in 0xff336699.
        return paintInto(60, 20,
                         [&](juce::Graphics& g)
                         { lf.drawButtonBackground(g, button, juce::Colour(0xff336699), over, down); })
            .getPixelAt(30, 10);
    };

    EXPECT_EQ(fill(false, false).getARGB(), 0xff336699u);
    EXPECT_EQ(fill(true, false).getARGB(), 0xff336699u);
    // Only the down state lightens the fill. Each channel moves about a fifth of the way toward
    // 255: 0x33 (51) becomes 0x5b (91), 0x66 becomes 0x84 and 0x99 becomes 0xad.
    EXPECT_EQ(fill(true, true).getARGB(), 0xff5b84adu);
    // Asked for a button 40 high, the look and feel still returns a font 12 high.
    EXPECT_FLOAT_EQ(lf.getTextButtonFont(button, 40).getHeight(), 12.0f);
}

// ---- text editors and file rows --------------------------------------------------------------

TEST_F(FrameworkDrawing, TextEditorsHaveARoundedFillAndAnOutlineInside)
{
    juce::TextEditor editor;
    editor.setSize(100, 24);
    const auto fill =
        paintInto(100, 24, [&](juce::Graphics& g) { lf.fillTextEditorBackground(g, 100, 24, editor); });
    // The centre takes the editor's background colour exactly. The corner pixel is less than half
    // opaque because the fill's corners are rounded.
    EXPECT_EQ(fill.getPixelAt(50, 12), editor.findColour(juce::TextEditor::backgroundColourId));
    EXPECT_LT(fill.getPixelAt(0, 0).getAlpha(), 128);

    const auto outline =
        paintInto(100, 24, [&](juce::Graphics& g) { lf.drawTextEditorOutline(g, 100, 24, editor); });
    // The outline covers the edge pixels and leaves the middle transparent.
    EXPECT_EQ(outline.getPixelAt(0, 12), editor.findColour(juce::TextEditor::outlineColourId));
    EXPECT_EQ(outline.getPixelAt(50, 12), juce::Colour());
}

TEST_F(FrameworkDrawing, FileRowsHideTheArtmapEndingInAnyCase)
{
    // The contents list needs a thread, and the file list needs a contents list. Neither is
    // started or pointed at a folder; the list only serves as the component argument.
    juce::TimeSliceThread thread("file list");
    juce::DirectoryContentsList contents(nullptr, thread);
    juce::FileListComponent list(contents);

    const auto row = [&](const juce::String& name, bool selected)
    {
        return paintInto(300, 20,
                         [&](juce::Graphics& g)
                         {
                             // The font is set before each row is drawn, so the images in a
                             // comparison differ only in the name.
                             g.setFont(12.0f);
                             lf.drawFileBrowserRow(g, 300, 20, juce::File(), name, nullptr, "2 MB", "today",
                                                   false, selected, 0, list);
                         });
    };

    // The .artmap ending is hidden whatever its case, selected or not, so these rows draw just
    // like Song. A longer ending such as .artmapx is kept, which changes the image.
    EXPECT_TRUE(sameImages(row("Song.ARTMAP", false), row("Song", false)));
    EXPECT_TRUE(sameImages(row("Song.artmap", true), row("Song", true)));
    EXPECT_FALSE(sameImages(row("Song.artmapx", false), row("Song", false)));

    // Selected rows are filled with colour 2020 and written in the list's highlighted text colour.
    EXPECT_EQ(row("Song", true).getPixelAt(290, 2), colour(2020));
}

// ---- popup menus -----------------------------------------------------------------------------

TEST_F(FrameworkDrawing, PopupMenuBackgroundIsTheMenuColourWithAnOutlineInTheCurrentColour)
{
    const auto image = paintInto(100, 60, [&](juce::Graphics& g) { lf.drawPopupMenuBackground(g, 100, 60); });

    // The middle is the menu background colour. A left-edge pixel and the far corner are opaque
    // black, the outline drawn in the Graphics context's current colour, which starts as black.
    EXPECT_EQ(image.getPixelAt(50, 30), colour(juce::PopupMenu::backgroundColourId));
    EXPECT_EQ(image.getPixelAt(0, 30).getARGB(), 0xff000000u);
    EXPECT_EQ(image.getPixelAt(99, 59).getARGB(), 0xff000000u);
    // No extra window flags are requested for menu windows.
    EXPECT_EQ(lf.getMenuWindowFlags(), 0);
}

TEST_F(FrameworkDrawing, PopupMenuItemHighlightTextAndDisabledColours)
{
    const auto text = colour(juce::PopupMenu::textColourId);
    const auto highlight = colour(juce::PopupMenu::highlightedBackgroundColourId);
    // The text is looked for after the first 28 pixels, the icon column of a 28-high item.
    const juce::Rectangle<int> textArea(28, 0, 100, 28);

    auto item = textItem(widgettest::solidGlyph);
    const auto plain = menuItem(item, false);
    // An item that is not highlighted paints no background at all.
    EXPECT_EQ(plain.getPixelAt(190, 14), juce::Colour());
    EXPECT_TRUE(closeTo(inkColour(plain, textArea, {}), text, 2)) << hex(inkColour(plain, textArea, {}));

    // Highlighted: the fill stays 2 pixels inside the item, the text keeps its colour.
    const auto lit = menuItem(item, true);
    // In a 200 x 28 item the highlight covers x 2 to 197 and y 2 to 25. (197, 25) is filled, while
    // (1, 14) and (198, 26) stay transparent.
    EXPECT_EQ(lit.getPixelAt(190, 14), highlight);
    EXPECT_EQ(lit.getPixelAt(1, 14), juce::Colour());
    EXPECT_EQ(lit.getPixelAt(197, 25), highlight);
    EXPECT_EQ(lit.getPixelAt(198, 26), juce::Colour());
    // The text is measured against the highlight as background and keeps the ordinary text colour.
    EXPECT_TRUE(closeTo(inkColour(lit, {28, 4, 100, 20}, highlight), text, 2));

    // Disabled and highlighted: no highlight, text at half alpha.
    item.isEnabled = false;
    // Being disabled cancels the highlight even though highlighted is passed as true.
    const auto off = menuItem(item, true);
    EXPECT_EQ(off.getPixelAt(190, 14), juce::Colour());
    EXPECT_TRUE(closeTo(inkColour(off, textArea, {}), text.withAlpha(static_cast<juce::uint8>(0x80)), 2))
        << hex(inkColour(off, textArea, {}));

    // An item colour replaces the menu's text colour.
    auto red = textItem(widgettest::solidGlyph);
    // The item's own colour overrides the menu's text colour.
    red.colour = juce::Colours::red;
    EXPECT_TRUE(closeTo(inkColour(menuItem(red, false), textArea, {}), juce::Colours::red, 2));
}

TEST_F(FrameworkDrawing, PopupMenuSeparatorsWithAndWithoutText)
{
    // Separator lines use the menu text colour at alpha 0x4c.
    const auto line = colour(juce::PopupMenu::textColourId).withAlpha(static_cast<juce::uint8>(0x4c));

    juce::PopupMenu::Item separator;
    separator.isSeparator = true;
    // In a 100 x 11 item the bare line runs from x 5 to 94 on row 5, which gives ink bounds of (5,
    // 5, 90, 1).
    const auto bare = menuItem(separator, false, 100, 11);
    EXPECT_TRUE(closeTo(bare.getPixelAt(5, 5), line, 2)) << hex(bare.getPixelAt(5, 5));
    EXPECT_TRUE(closeTo(bare.getPixelAt(94, 5), line, 2));
    EXPECT_EQ(bare.getPixelAt(4, 5), juce::Colour());
    EXPECT_EQ(bare.getPixelAt(95, 5), juce::Colour());
    EXPECT_EQ(inkBounds(bare, bare.getBounds(), {}), juce::Rectangle<int>(5, 5, 90, 1));

    // With a label: the label at the left, the line one row lower, from 10 pixels after the label.
    separator.text = "Channels";
    const auto labelled = menuItem(separator, false, 200, 20);
    // The label is set in the default font at 0.9 of 12, that is 10.8 high. The line starts 10
    // pixels after the label's width rounded up, and it lies on row 11 of 20 with row 10 above it
    // left empty.
    const auto small = PlixSharedLookAndFeel::getDefaultFont().withHeight(12.0f * 0.9f);
    const int lineStart = static_cast<int>(std::ceil(small.getStringWidthFloat("Channels"))) + 10;
    EXPECT_EQ(labelled.getPixelAt(lineStart - 1, 11), juce::Colour());
    EXPECT_TRUE(closeTo(labelled.getPixelAt(lineStart, 11), line, 2));
    EXPECT_TRUE(closeTo(labelled.getPixelAt(lineStart + 100, 11), line, 2));
    EXPECT_EQ(labelled.getPixelAt(lineStart + 100, 10), juce::Colour());
    // The search width lineStart − 10 is the label's rounded-up width, so this finds the label's
    // own ink.
    EXPECT_FALSE(inkBounds(labelled, {5, 0, lineStart - 10, 20}, {}).isEmpty());
}

TEST_F(FrameworkDrawing, PopupMenuTickImageAndSubMenuArrow)
{
    const auto text = colour(juce::PopupMenu::textColourId);
    const juce::Rectangle<int> iconArea(0, 0, 28, 28);

    auto ticked = textItem("Beta");
    ticked.isTicked = true;
    const auto tick = menuItem(ticked, false);
    // A ticked item without an image still draws something in the 28 x 28 icon column.
    EXPECT_FALSE(inkBounds(tick, iconArea, {}).isEmpty());

    // A ticked item with an image shows the image (a plain path keeps its own colour).
    auto withImage = ticked;
    // The copy is a single path, so it keeps its black fill instead of taking the text colour. The
    // tolerance of 30 shows it is far from the text colour, not just slightly off.
    withImage.image = widgettest::squareIcon()->createCopy();
    const auto picture = menuItem(withImage, false);
    EXPECT_EQ(picture.getPixelAt(14, 14).getARGB(), 0xff000000u);
    EXPECT_FALSE(closeTo(picture.getPixelAt(14, 14), text, 30));

    // Artwork of several parts is drawn in the text colour.
    auto composite = std::make_unique<juce::DrawableComposite>();
    auto part = widgettest::squareIcon();
    composite->addAndMakeVisible(part->createCopy().release());
    auto withArtwork = textItem("Art");
    withArtwork.image = std::move(composite);
    EXPECT_TRUE(closeTo(menuItem(withArtwork, false).getPixelAt(14, 14), text, 2));

    // The arrow strip at the right: shown for a sub-menu with a real item, or an id of 0.
    const juce::Rectangle<int> arrowArea(180, 0, 20, 28);
    // Builds an item with a sub-menu that holds a separator, plus a real item with id 7 when
    // realItem is set. The sub-menu is copied into the item.
    const auto withSubMenu = [](int id, bool realItem)
    {
        auto item = textItem("More");
        item.itemID = id;
        juce::PopupMenu sub;
        sub.addSeparator();
        if (realItem)
            sub.addItem(7, "Inner");
        item.subMenu = std::make_unique<juce::PopupMenu>(sub);
        return item;
    };

    // With id 3, only the sub-menu holding a real item gets an arrow. With id 0, the arrow appears
    // even when the sub-menu holds only a separator.
    EXPECT_FALSE(inkBounds(menuItem(withSubMenu(3, true), false), arrowArea, {}).isEmpty());
    EXPECT_TRUE(inkBounds(menuItem(withSubMenu(3, false), false), arrowArea, {}).isEmpty());
    EXPECT_FALSE(inkBounds(menuItem(withSubMenu(0, false), false), arrowArea, {}).isEmpty());
}

TEST_F(FrameworkDrawing, ShortcutTextIsDrawnEvenWithoutTheNamedTypeface)
{
    auto item = textItem("Save");
    item.shortcutKeyDescription = "Ctrl+S";
    const auto image = menuItem(item, false);
    // The shortcut text shows up between x 130 and 194 of the 200-wide item.
    EXPECT_FALSE(inkBounds(image, {130, 0, 64, 28}, {}).isEmpty());

    // The shortcut font is the default font at 12 × 0.95 = 11.4 high, squeezed to 0.95 of its
    // width. lf must still find a typeface for it, and it must measure "Ctrl+S" wider than 10
    // pixels.
    const auto font = MenuPainter::shortcutFont(PlixSharedLookAndFeel::getDefaultFont());
    EXPECT_NEAR(font.getHeight(), 12.0f * 0.95f, 1.0e-4f);
    EXPECT_NEAR(font.getHorizontalScale(), 0.95f, 1.0e-4f);
    ASSERT_NE(lf.getTypefaceForFont(font), nullptr);
    EXPECT_GT(font.getStringWidthFloat("Ctrl+S"), 10.0f);
}

TEST_F(FrameworkDrawing, IdealPopupMenuItemSizes)
{
    struct Row
    {
        const char* text;
        bool separator;
        int standardHeight;
        int width; // -1: ceil(text width) + 2 x height + 20
        int height;
    };

    // Separators without text are 11 high and 100 wide for standard heights 0 and −1, and 2 high
    // for 22. Text items are 28 high unless a positive standard height replaces that, as 22 does.
    // A separator carrying text, like "Beta", is sized as a text item.
    const Row rows[]{
        {"", true, 0, 100, 11},     {"", true, 22, 100, 2},      {"", true, -1, 100, 11},
        {"Open", false, 0, -1, 28}, {"Open", false, 22, -1, 22}, {"Open", false, -1, -1, 28},
        {"Beta", true, 0, -1, 28},
    };

    for (const auto& row : rows)
    {
        // The start values 80 x 16 match no expected result, so each row passes only if the call
        // writes both outputs.
        int width = 80;
        int height = 16;
        lf.getIdealPopupMenuItemSize(row.text, row.separator, row.standardHeight, width, height);

        const auto textWidth = static_cast<int>(
            std::ceil(PlixSharedLookAndFeel::getDefaultFont().getStringWidthFloat(row.text)));
        EXPECT_EQ(height, row.height) << row.text << " " << row.standardHeight;
        // For the −1 rows the expected width follows the formula. For example, "Open" at height 22
        // is ceil(text width) + 44 + 20.
        EXPECT_EQ(width, row.width >= 0 ? row.width : textWidth + 2 * row.height + 20)
            << row.text << " " << row.standardHeight;
    }

    // A small standard height shrinks the font the width is measured in.
    int width = 80;
    int height = 0;
    // A standard height of 10 measures the text in the default font at 10 / 1.45 ≈ 6.9 high. The
    // width is that rounded up, plus 2 × 10 for the height, plus 20.
    lf.getIdealPopupMenuItemSize("Open download folder", false, 10, width, height);
    const auto small = PlixSharedLookAndFeel::getDefaultFont().withHeight(10.0f / 1.45f);
    EXPECT_EQ(width,
              static_cast<int>(std::ceil(small.getStringWidthFloat("Open download folder"))) + 20 + 20);
}

TEST_F(FrameworkDrawing, PopupMenuSectionHeaderAndMenuBar)
{
    const auto header =
        paintInto(200, 24,
                  [&](juce::Graphics& g) {
                      lf.drawPopupMenuSectionHeader(g, {0, 0, 200, 24}, widgettest::solidGlyph);
                  });
    // The header is filled in black at alpha 0x0a. The glyph, read against that fill, comes out in
    // the header text colour.
    EXPECT_TRUE(closeTo(header.getPixelAt(190, 12), juce::Colour(0x0a000000), 1))
        << hex(header.getPixelAt(190, 12));
    EXPECT_TRUE(closeTo(inkColour(header, {8, 0, 40, 24}, juce::Colour(0x0a000000)),
                        colour(juce::PopupMenu::headerTextColourId), 4));

    juce::MenuBarComponent bar;
    bar.setSize(80, 24);
    const auto background =
        paintInto(80, 24, [&](juce::Graphics& g) { lf.drawMenuBarBackground(g, 80, 24, true, bar); });
    // The menu bar paints no background of its own.
    EXPECT_TRUE(widgettest::isBlank(background));

    const auto item = [&](bool over)
    {
        return paintInto(80, 24,
                         [&](juce::Graphics& g)
                         { lf.drawMenuBarItem(g, 80, 24, 0, "File", over, false, over, bar); });
    };
    EXPECT_EQ(item(false).getPixelAt(2, 2), juce::Colour());
    // A hovered item's corner takes the bar's buttonOnColourId at half alpha, while an item that
    // is not hovered draws nothing there.
    EXPECT_TRUE(closeTo(
        item(true).getPixelAt(2, 2),
        bar.findColour(juce::TextButton::buttonOnColourId).withAlpha(static_cast<juce::uint8>(0x80)), 2));
}

// ---- combo boxes -----------------------------------------------------------------------------

namespace
{
// A minimal concrete ChoicePropertyComponent: one choice, index fixed at 0, setIndex ignored. It
// serves only as a parent that puts a combo box inside a property component.
class ChoiceRow : public juce::ChoicePropertyComponent
{
public:
    ChoiceRow() : juce::ChoicePropertyComponent("Channel") { choices.add("Release"); }
    void setIndex(int) override {}
    int getIndex() const override { return 0; }
};
} // namespace

TEST_F(FrameworkDrawing, ComboBoxFillCornersAndArrow)
{
    juce::ComboBox box;
    box.setSize(120, 26);
    const auto fill = box.findColour(juce::ComboBox::backgroundColourId);
    // Draws the given box at 120 x 26, not pressed, with all button geometry set to 0. The arrow
    // still turns up in the strip, so lf places it without those arguments.
    const auto draw = [&](juce::ComboBox& b) {
        return paintInto(120, 26,
                         [&](juce::Graphics& g) { lf.drawComboBox(g, 120, 26, false, 0, 0, 0, 0, b); });
    };

    const auto image = draw(box);
    // The left part of the box shows the background colour, within 1.
    EXPECT_TRUE(closeTo(image.getPixelAt(10, 13), fill, 1))
        << hex(image.getPixelAt(10, 13)) << " " << hex(fill);
    EXPECT_LT(image.getPixelAt(0, 0).getAlpha(), fill.getAlpha()); // rounded

    // The chevron: inside the right-hand strip (98, 2, 12, 22), at 0.7 opacity in the arrow colour.
    const juce::Rectangle<int> arrowArea(98, 2, 12, 22);
    const auto arrowColour = box.findColour(juce::ComboBox::arrowColourId);
    // Rows 4 to 21 are searched for ink that differs from the fill. Only the chevron qualifies,
    // and it must lie within the strip.
    const auto arrowInk = inkBounds(image, {0, 4, 120, 18}, fill);
    EXPECT_TRUE(arrowArea.contains(arrowInk)) << arrowInk.toString();
    EXPECT_FALSE(arrowInk.isEmpty());
    EXPECT_EQ(ComboBoxPainter::arrowImage() != nullptr, true);
    // The chevron is a shared cached drawable. After drawing, it remembers the arrow colour it was
    // last tinted to.
    EXPECT_EQ(DrawableTint::rememberedColour(*ComboBoxPainter::arrowImage()), arrowColour);

    // A pixel above alpha 100 shows the chevron drawn strongly when enabled.
    EXPECT_GT(maxAlpha(image, arrowArea), 100);

    box.setEnabled(false);
    const auto disabled = draw(box);
    // Disabled, the strip's strongest alpha stays within 0x33 + 2 plus the fill alpha, so the
    // chevron is faint.
    EXPECT_LE(maxAlpha(disabled, {98, 2, 12, 22}), 0x33 + 2 + fill.getAlpha());

    // Inside a property panel the corners are square.
    ChoiceRow row;
    juce::ComboBox inPanel;
    // Only placing the box inside the property component changes the corners: the corner pixel
    // then matches the fill.
    row.addAndMakeVisible(inPanel);
    inPanel.setSize(120, 26);
    EXPECT_TRUE(closeTo(draw(inPanel).getPixelAt(0, 0), fill, 1));
}

TEST_F(FrameworkDrawing, ComboBoxTextBoxAndPopupOptions)
{
    juce::ComboBox plain;
    pz::View::Components::ComboBox own;
    own.setSize(150, 26);

    std::unique_ptr<juce::Label> plainLabel(lf.createComboBoxTextBox(plain));
    std::unique_ptr<juce::Label> ownLabel(lf.createComboBoxTextBox(own));
    // Only the framework's own ComboBox gets the framework's Label. That label starts without a
    // style id and without text.
    EXPECT_EQ(dynamic_cast<pz::View::Components::Label*>(plainLabel.get()), nullptr);
    ASSERT_NE(dynamic_cast<pz::View::Components::Label*>(ownLabel.get()), nullptr);
    EXPECT_FALSE(pz::View::ComponentHooks::of(ownLabel.get())->getStyleId().has_value());
    EXPECT_TRUE(ownLabel->getText().isEmpty());

    own.setStyleId(3);
    std::unique_ptr<juce::Label> styledLabel(lf.createComboBoxTextBox(own));
    // A box with style id 3 hands its label style id 1.
    EXPECT_EQ(pz::View::ComponentHooks::of(styledLabel.get())->getStyleId(), 1);

    lf.positionComboBoxText(own, *ownLabel);
    // In a 150 x 26 box the text is placed at (3, 2) and is 125 x 26, in the default font.
    EXPECT_EQ(ownLabel->getBounds(), juce::Rectangle<int>(3, 2, 125, 26));
    EXPECT_EQ(ownLabel->getFont(), PlixSharedLookAndFeel::getDefaultFont());

    // The popup options give a standard item height of 0.
    EXPECT_EQ(lf.getOptionsForComboBoxPopupMenu(own, *ownLabel).getStandardItemHeight(), 0);

    // A styled box is drawn by its style: the default style leaves everything transparent.
    EXPECT_TRUE(widgettest::isBlank(
        paintInto(150, 26, [&](juce::Graphics& g) { lf.drawComboBox(g, 150, 26, false, 0, 0, 0, 0, own); })));
}

TEST_F(FrameworkDrawing, ComboBoxPromptTakesTheNothingSelectedColour)
{
    juce::ComboBox box;
    box.setSize(150, 26);
    box.setTextWhenNothingSelected(widgettest::solidGlyph);
    juce::Label label;
    // Positioning first gives the label the bounds that the prompt is drawn into.
    lf.positionComboBoxText(box, label);

    const auto image =
        paintInto(150, 26, [&](juce::Graphics& g) { lf.drawComboBoxTextWhenNothingSelected(g, box, label); });
    // The prompt glyph comes out in colour id 0x30000300, within 2.
    EXPECT_TRUE(closeTo(inkColour(image, image.getBounds(), {}), colour(0x30000300), 2))
        << hex(inkColour(image, image.getBounds(), {}));
}

// ---- labels and knobs ------------------------------------------------------------------------

TEST_F(FrameworkDrawing, LabelFontBorderAndTheBaseClassLabelDrawing)
{
    juce::Label label("name", widgettest::solidGlyph);
    label.setFont(juce::Font(20.0f));
    // getLabelFont returns the label's own font. The border is 5 on each side, −1 at the top and 1
    // at the bottom.
    EXPECT_EQ(lf.getLabelFont(label), juce::Font(20.0f));
    EXPECT_EQ(lf.getLabelBorderSize(label), juce::BorderSize<int>(-1, 5, 1, 5));

    // Without a style id the framework's drawing shows the text; with one the styled drawing takes
    // over, and style id 1 draws nothing.
    pz::View::HookedComponentT<juce::Label> hooked;
    hooked.setText(widgettest::solidGlyph, juce::dontSendNotification);
    hooked.setSize(60, 20);
    // drawLabel is called through a LookAndFeel reference, so the result is whatever that type's
    // drawLabel resolves to for lf.
    LookAndFeel& base = lf;
    EXPECT_FALSE(
        widgettest::isBlank(paintInto(60, 20, [&](juce::Graphics& g) { base.drawLabel(g, hooked); })));

    hooked.setStyleId(1);
    EXPECT_TRUE(
        widgettest::isBlank(paintInto(60, 20, [&](juce::Graphics& g) { base.drawLabel(g, hooked); })));
}

TEST_F(FrameworkDrawing, RotarySlidersOfTheToolkitAreKnobs)
{
    pz::View::Components::Slider knob(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    // Only the framework's Slider, made bipolar, should draw exactly like drawKnob with bipolar
    // set. The toolkit slider of the same style draws differently.
    knob.setBipolar(true);
    juce::Slider other(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);

    const auto rotary = [&](juce::Slider& s)
    {
        return paintInto(101, 101,
                         [&](juce::Graphics& g)
                         { lf.drawRotarySlider(g, 0, 0, 101, 101, 0.8f, -2.4f, 2.4f, s); });
    };
    // The reference image: drawKnob with bipolar true and the knob passed in, over the same 101 x
    // 101 area and angles.
    const auto direct = paintInto(101, 101,
                                  [&](juce::Graphics& g) {
                                      lf.drawKnob(g, {0, 0, 101, 101}, 0.8f, -2.4f, 2.4f, true, &knob);
                                  });

    EXPECT_TRUE(sameImages(rotary(knob), direct));
    EXPECT_FALSE(sameImages(rotary(other), direct));
    // The slider popup font is the default font.
    EXPECT_EQ(lf.getSliderPopupFont(knob), PlixSharedLookAndFeel::getDefaultFont());
}

// ---- tooltips --------------------------------------------------------------------------------

TEST_F(FrameworkDrawing, TooltipBoundsSitBelowThePointerAndStayInsideTheArea)
{
    const juce::String tip("Downloads the newest build");
    const auto layout = lf.layoutTooltipText(tip, juce::Colours::black);
    // The expected size is the text layout plus 20 across and 10 down, cut to whole pixels.
    const int w = static_cast<int>(layout.getWidth() + 20.0f);
    const int h = static_cast<int>(layout.getHeight() + 10.0f);
    const juce::Rectangle<int> screen(0, 0, 1000, 800);

    // With the pointer at (100, 100), the tip's top-left lands at (100, 115), 15 pixels below the
    // pointer.
    EXPECT_EQ(lf.getTooltipBounds(tip, {100, 100}, screen), juce::Rectangle<int>(100, 115, w, h));

    // Near the bottom-right corner the tip moves back until its corner meets the area's, keeping
    // its width.
    const auto corner = lf.getTooltipBounds(tip, {990, 790}, screen);
    EXPECT_EQ(corner.getBottomRight(), screen.getBottomRight());
    EXPECT_EQ(corner.getWidth(), w);

    const juce::Rectangle<int> tiny(0, 0, 60, 12);
    // An area smaller than the tip makes the result the whole area.
    EXPECT_EQ(lf.getTooltipBounds(tip, {10, 10}, tiny), tiny);
}

TEST_F(FrameworkDrawing, TooltipColours)
{
    const auto image =
        paintInto(120, 26, [&](juce::Graphics& g) { lf.drawTooltip(g, widgettest::solidGlyph, 120, 26); });

    // The fill is opaque white.
    EXPECT_EQ(image.getPixelAt(100, 13).getARGB(), 0xffffffffu);
    // The outline is drawn inside the tooltip over its fill (in the Dark scheme it is transparent).
    const auto outline = juce::Colours::white.overlaidWith(colour(juce::TooltipWindow::outlineColourId));
    EXPECT_TRUE(closeTo(image.getPixelAt(0, 13), outline, 1)) << hex(image.getPixelAt(0, 13));
    EXPECT_TRUE(closeTo(image.getPixelAt(119, 25), outline, 1));
    // Text ink inside the padding, searched against the white fill, comes out black.
    const auto text = inkColour(image, {10, 5, 100, 16}, juce::Colours::white);
    EXPECT_TRUE(closeTo(text, juce::Colours::black, 2)) << hex(text);
}

// ---- resizer bars, tabs, table headers -------------------------------------------------------

TEST_F(FrameworkDrawing, ResizerBarLightensUnderTheMouse)
{
    const auto bar = [&](bool over, bool dragging)
    {
        return paintInto(6, 40,
                         [&](juce::Graphics& g)
                         { lf.drawStretchableLayoutResizerBar(g, 6, 40, true, over, dragging); })
            .getPixelAt(3, 20);
    };

    // The resting bar is the scheme's colour 2001 unchanged. Hovering or dragging gives
    // ColourRules::lightened of it with 1 and 6, and both give the same result.
    const auto base = lf.getCurrentScheme().getUIColour(2001);
    EXPECT_EQ(bar(false, false), base);
    EXPECT_EQ(bar(true, false), ColourRules::lightened(base, 1, 6));
    EXPECT_EQ(bar(false, true), ColourRules::lightened(base, 1, 6));
}

TEST_F(FrameworkDrawing, TabsAreTextWithADotUnderTheFrontOne)
{
    juce::TabbedButtonBar bar(juce::TabbedButtonBar::TabsAtTop);
    bar.setSize(200, 30);
    bar.addTab("Release", juce::Colours::black, -1);
    bar.addTab("Beta", juce::Colours::black, -1);
    bar.setCurrentTabIndex(0);

    // Each tab button is resized to 80 x 30 before drawing. Tab 0 is the current, front tab.
    const auto tab = [&](int index)
    {
        auto* button = bar.getTabButton(index);
        button->setSize(80, 30);
        return paintInto(80, 30, [&](juce::Graphics& g) { lf.drawTabButton(*button, g, false, false); });
    };

    const auto front = tab(0);
    // The dot: 3 x 3 at (38.5, 22.5), in the front text colour.
    EXPECT_GT(front.getPixelAt(39, 23).getAlpha(), 100);
    // (39, 23) lies inside the anti-aliased dot, so its alpha is only checked to be above 100. The
    // colour is then compared with both alphas forced to 0xff.
    EXPECT_TRUE(closeTo(
        front.getPixelAt(39, 23).withAlpha(static_cast<juce::uint8>(0xff)),
        colour(juce::TabbedButtonBar::frontTextColourId).withAlpha(static_cast<juce::uint8>(0xff)), 3));
    // No tab background is painted in the corner.
    EXPECT_EQ(front.getPixelAt(2, 2), juce::Colour());

    const auto back = tab(1);
    // The back tab has no dot but still draws its text.
    EXPECT_EQ(back.getPixelAt(39, 23), juce::Colour());
    EXPECT_FALSE(widgettest::isBlank(back));
}

TEST_F(FrameworkDrawing, TableHeaderColumnFillsAndSortArrow)
{
    juce::TableHeaderComponent header;
    const auto highlight = header.findColour(juce::TableHeaderComponent::highlightColourId);

    const auto column = [&](bool over, bool down, int flags)
    {
        return paintInto(120, 24,
                         [&](juce::Graphics& g)
                         { lf.drawTableHeaderColumn(g, header, "Version", 1, 120, 24, over, down, flags); });
    };

    // A resting column paints no fill, a pressed and hovered one the full highlight, and a hovered
    // one the highlight with its alpha multiplied by 0.625.
    EXPECT_EQ(column(false, false, 0).getPixelAt(1, 1), juce::Colour());
    EXPECT_EQ(column(true, true, 0).getPixelAt(1, 1), highlight);
    EXPECT_TRUE(
        closeTo(column(true, false, 0).getPixelAt(1, 1), ColourRules::multiplyAlpha(highlight, 0.625f), 1));

    // Sorted: the arrow sits in the 12-pixel strip at the right of the text area, in 0x99ffffff.
    const auto sorted = column(false, false, juce::TableHeaderComponent::sortedForwards);
    // The arrow is searched for in x 104 to 115 and must lie within (106, 2, 8, 20). An unsorted
    // column leaves x 104 to 119 empty.
    const auto arrow = inkBounds(sorted, {104, 0, 12, 24}, {});
    EXPECT_FALSE(arrow.isEmpty());
    EXPECT_TRUE(juce::Rectangle<int>(106, 2, 8, 20).contains(arrow)) << arrow.toString();
    EXPECT_TRUE(inkBounds(column(false, false, 0), {104, 0, 16, 24}, {}).isEmpty());
}
