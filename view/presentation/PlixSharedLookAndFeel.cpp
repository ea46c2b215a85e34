/*
 * Implements the shared look and feel that the program's own widgets draw with. Construction loads
 * an embedded typeface once into static members, every instance installs it as its sans-serif
 * default, and destruction drops it again; getDefaultFont hands out the shared font. Colours come
 * in layers: initColorScheme lays the fixed default palette over the base defaults, and
 * getColorMap turns the scheme's UI colours into look-and-feel colour ids. The drawing overrides
 * either paint directly from those colours or forward to the menu, button and combo-box painters,
 * passing this object along. GetPlixSharedLookAndFeel reaches the instance through the framework's
 * default look and feel.
 */
#include "view/presentation/PlixSharedLookAndFeel.h"

#include "view/ComponentHooks.h"
#include "view/components/ComboBox.h"
#include "view/components/Slider.h"
#include "view/presentation/BalancedTextLayout.h"
#include "view/presentation/ButtonPainter.h"
#include "view/presentation/ColourRules.h"
#include "view/presentation/ComboBoxPainter.h"
#include "view/presentation/DrawableTint.h"
#include "view/presentation/EmbeddedTypeface.h"
#include "view/presentation/ImageCache.h"
#include "view/presentation/ImageFrame.h"
#include "view/presentation/MenuPainter.h"

#include <GlyphStore.h>
#include <StowportBinaryData.h>

#include <cmath>
#include <stdexcept>

namespace pz::View::Presentation
{

namespace
{
// UI colours read by the shared drawing beyond the framework's nine.
constexpr int uiBase = Enums::Palette::BaseEntry;

// getColorMap uses this to read a UI colour from the scheme being mapped, which is not necessarily
// the current scheme.
juce::Colour ui(const LookAndFeel::ColourScheme& scheme, int id)
{
    return scheme.getUIColour(id);
}
} // namespace

PlixSharedLookAndFeel::PlixSharedLookAndFeel(std::optional<ColorSchemeId> schemeId) : LookAndFeel(schemeId)
{
    // The typeface is loaded only while sm_refCount is 1 and no name is held yet, so later
    // instances reuse it. If the glyph store yields no typeface, the name stays empty and the next
    // construction under the same condition tries again.
    if (sm_refCount == 1 && sm_defaultFontTypefaceName.isEmpty())
    {
        auto typeface = EmbeddedTypeface::fromGlyphStore(StowportGlyphStore::data, StowportGlyphStore::size);
        sm_defaultFontTypefaceName = typeface != nullptr ? typeface->getName() : juce::String();
        sm_defaultFontTypeface = typeface;

        // A new 12-pixel plain font is made when there is none yet or when the existing font's
        // typeface name differs from the loaded name.
        if (sm_fontDefault == nullptr || sm_fontDefault->getTypefaceName() != sm_defaultFontTypefaceName)
            sm_fontDefault = std::make_unique<juce::Font>(12.0f, juce::Font::plain);
    }

    // Every instance draws in the shared typeface, not only the one that loaded it.
    setDefaultSansSerifTypefaceName(sm_defaultFontTypefaceName);
    setDefaultSansSerifTypeface(sm_defaultFontTypeface);
}

PlixSharedLookAndFeel::~PlixSharedLookAndFeel()
{
    // When sm_refCount is 1, the shared font, name and typeface are dropped; getDefaultFont then
    // falls back to a fresh 12-pixel plain font until the next load.
    if (sm_refCount == 1)
    {
        sm_fontDefault.reset();
        sm_defaultFontTypefaceName.clear();
        sm_defaultFontTypeface = nullptr;
    }

    releaseAsDefault();
}

PlixSharedLookAndFeel& GetPlixSharedLookAndFeel()
{
    // This works only when an instance of this class or a subclass is the framework's default look
    // and feel. Otherwise, for example while a plain framework look and feel is the default, it
    // throws std::runtime_error instead of returning anything.
    if (auto* shared = dynamic_cast<PlixSharedLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()))
        return *shared;

    throw std::runtime_error("pz::View::Presentation::GetPlixSharedLookAndFeel(): Cannot cast default L&F to "
                             "PZLookAndFeel.");
}

// Built on the first call as a function-local static and shared by every instance. Ids 0-8 are the
// nine UI colours handed to the framework; the ids from 2000 up are the extra colours that this
// drawing reads.
const Palette& PlixSharedLookAndFeel::getDefaultPalette()
{
    // 2033 and 2035 are 0xff3a3a3a brightened by 0.15 and 0xff262629 by 0.05.
    static const Palette palette{
        {0, 0xff3a3a3a},    {1, 0xff4d4d52},    {2, 0xff2f2f33},    {3, 0xffa9a9a9},    {4, 0xffb3b3b3},
        {5, 0xffeeeeee},    {6, 0xff18191a},    {7, 0xff747474},    {8, 0xffffffff},    {2000, 0xff33affe},
        {2001, 0xff4d4d52}, {2002, 0xff2f2f33}, {2003, 0xff18191a}, {2004, 0xff4d4d52}, {2005, 0xffffffff},
        {2006, 0xffffffff}, {2007, 0xff33affe}, {2008, 0xff33affe}, {2009, 0xffffffff}, {2010, 0xff18191a},
        {2011, 0xffeeeeee}, {2012, 0xff4d4d52}, {2013, 0x1affffff}, {2014, 0xffb3b3b3}, {2015, 0xffeeeeee},
        {2016, 0xff2d7fd0}, {2017, 0xffffffff}, {2018, 0xff3a3a3a}, {2019, 0xff3a3a3a}, {2020, 0xff747474},
        {2021, 0xffe17460}, {2022, 0xff33affe}, {2023, 0xff33affe}, {2024, 0x3333affe}, {2025, 0x33ffffff},
        {2026, 0x8033affe}, {2027, 0x8033affe}, {2028, 0x3335e081}, {2029, 0xff35e081}, {2030, 0xff3a3a3a},
        {2033, 0xff535353}, {2034, 0xff262629}, {2035, 0xff303033}, {2039, 0xff18191a}, {2040, 0xff2f2f33},
        {2041, 0xffffffff}, {2042, 0xffffffff}, {2043, 0xff18191a}, {2044, 0xff33affe}, {2045, 0x1affffff},
        {2046, 0xff4d4d52}, {2047, 0xffeeeeee}, {2048, 0xffb3b3b3}, {2049, 0xffffffff},
    };
    return palette;
}

void PlixSharedLookAndFeel::initColorScheme(ColourScheme& scheme)
{
    // The base defaults go in first; each palette entry then sets its id, replacing any value the
    // base gave the same id.
    LookAndFeel::initColorScheme(scheme);

    for (const auto& [id, argb] : getDefaultPalette().getEntries())
        scheme.setUIColour(id, juce::Colour(argb));
}

// Maps look-and-feel colour ids to colours taken from the given scheme. Most entries copy one UI
// colour, some are fixed white, black or transparent, and two derive from UI colour 1 made darker
// by 0.12 and 0.05.
std::map<int, juce::Colour> PlixSharedLookAndFeel::getColorMap(const ColourScheme& s) const
{
    // Ids mapped to a default colour, which is transparent black, draw nothing.
    const auto transparent = juce::Colour();

    return {
        {0, ui(s, uiBase)},
        {0x1000102, ui(s, 4)},
        {0x1000103, ui(s, 6)},
        {0x1000200, ui(s, 2003)},
        {0x1000201, ui(s, 4)},
        {0x1000202, ui(s, 2016)},
        {0x1000203, ui(s, 4)},
        {0x1000204, ui(s, 4)},
        {0x1000205, ui(s, 1)},
        {0x1000206, ui(s, 1)},
        {0x1000207, transparent},
        {0x1000280, transparent},
        {0x1000281, ui(s, 4)},
        {0x1000282, transparent},
        {0x1000283, ui(s, 7)},
        {0x1000284, ui(s, 6)},
        {0x1000285, transparent},
        {0x1000400, ui(s, 2011)},
        {0x1000440, ui(s, 2024)},
        {0x1000441, ui(s, 2023)},
        {0x1000500, ui(s, 2003)},
        {0x1000540, ui(s, 2020)},
        {0x1000541, ui(s, 4)},
        {0x1000542, ui(s, 6)},
        {0x1000800, ui(s, 4)},
        {0x1000900, ui(s, 2019)},
        {0x1000af0, juce::Colour(0xffffffff)},
        {0x1000af1, juce::Colour(0xff000000)},
        {0x1000b00, ui(s, 2013)},
        {0x1000c00, ui(s, 2012)},
        {0x1000e00, ui(s, 2017)},
        {0x1001b00, juce::Colour(0xffffffff)},
        {0x1001c00, juce::Colour(0xff000000)},
        {0x1002800, ui(s, 2)},
        {0x1002810, ui(s, 2018)},
        {0x1002820, ui(s, 4)},
        {0x1003800, ui(s, 2014)},
        {0x1003810, ui(s, 1).darker(0.12f)},
        {0x1003820, ui(s, 2)},
        {0x1003830, ui(s, 1).darker(0.05f)},
        {0x1004010, ui(s, 4)},
        {0x1004013, ui(s, 6)},
        {0x1005813, ui(s, 2014)},
        {0x1005815, ui(s, 4)},
        {0x1006501, ui(s, 4)},
        {0x30000000, ui(s, 2003)},
        {0x30000001, ui(s, 2002)},
        {0x30000100, ui(s, 2002)},
        {0x30000101, ui(s, 2000)},
        {0x30000102, ui(s, 2000)},
        {0x30000200, ui(s, 2003)},
        {0x30000300, ui(s, 2014)},
        {0x30000400, ui(s, 2002)},
        {0x30000401, ui(s, 2001)},
        {0x30000500, transparent},
        {0x30000501, ui(s, 2002)},
        {0x30000502, transparent},
        {0x30000503, ui(s, 4)},
        {0x30000600, ui(s, 1)},
        {0x30000601, ui(s, 2008)},
        {0x30000602, ui(s, 2014)},
        {0x30000603, ui(s, 6)},
        {0x30000604, ui(s, 2009)},
        {0x30000605, ui(s, 2010)},
        {0x30000606, ui(s, 2022)},
        {0x30000607, ui(s, 2021)},
        {0x30000608, ui(s, 0)},
        {0x30000800, ui(s, 2001)},
        {0x30000801, ui(s, 0)},
        {0x40000000, ui(s, 2002)},
        {0x40000001, ui(s, 4)},
        {0x40000002, ui(s, 2000)},
    };
}

// Labels with a style id go to the styled drawing. All others get the drawing below, which uses
// the editing colours while the label's editor is open.
void PlixSharedLookAndFeel::drawLabel(juce::Graphics& g, Components::Label& label) const
{
    if (const auto* hooks = ComponentHooks::of(&label); hooks != nullptr && hooks->getStyleId().has_value())
    {
        drawPZComponent(g, label);
        return;
    }

    const bool editing = label.isBeingEdited();
    const bool enabled = label.isEnabled();
    const auto background = label.findColour(editing ? juce::Label::backgroundWhenEditingColourId
                                                     : juce::Label::backgroundColourId);
    const auto textColour =
        label.findColour(editing ? juce::Label::textWhenEditingColourId : juce::Label::textColourId);
    const int labelClass = label.getLabelClass();

    auto text = label.getText();
    // Heading classes are only drawn upper-cased; the label's own text is left unchanged.
    if (labelClass == Components::SectionHeadingLabel || labelClass == Components::CentredHeadingLabel)
        text = text.toUpperCase();

    // Transparent fills and outlines are common here and cost a whole path each: skip them.
    const auto bounds = label.getLocalBounds().toFloat();
    if (background.getAlpha() != 0)
    {
        g.setColour(background);
        g.fillRoundedRectangle(bounds, 4.0f);
    }

    const float alphaFactor = enabled ? 1.0f : 0.5f;
    auto squareOutline = textColour;

    // While editing, an enabled label takes its outline from its outline colour, and a disabled
    // one keeps the background colour. The text itself is not drawn while editing.
    auto outline = background;

    if (editing)
    {
        if (enabled)
            outline = label.findColour(juce::Label::outlineColourId);
    }
    else
    {
        // When not editing, the text and the square outline take the text colour, at half alpha
        // when disabled, and the outline colour is faded in the same way.
        squareOutline = ColourRules::multiplyAlpha(textColour, alphaFactor);
        g.setColour(squareOutline);

        const auto font = label.getFont();
        g.setFont(font);

        const auto border = label.getBorderSize();
        const auto justification = label.getJustificationType();

        // Multi-line text puts its first baseline one font height below the top and wraps to the
        // label width minus the left and right borders, with 2 pixels of extra leading.
        if (label.multiLine)
            g.drawMultiLineText(text, border.getLeft(), static_cast<int>(font.getHeight()),
                                label.getWidth() - border.getLeftAndRight(), justification, 2.0f);
        else
            g.drawText(text, border.subtractedFrom(label.getLocalBounds()).toFloat(), justification, true);

        outline = ColourRules::multiplyAlpha(label.findColour(juce::Label::outlineColourId), alphaFactor);
    }

    if (outline.getAlpha() != 0)
    {
        g.setColour(outline);
        g.drawRoundedRectangle(bounds, 4.0f, 1.0f);
    }

    // Outlined labels add a square outline stroked half a pixel in, so that the one-pixel line
    // stays inside the label; while editing it keeps the full text colour.
    if (labelClass == Components::OutlinedLabel)
    {
        juce::Path square;
        square.addRectangle(0.5f, 0.5f, juce::jmax(0.0f, bounds.getWidth() - 1.0f),
                            juce::jmax(0.0f, bounds.getHeight() - 1.0f));
        g.setColour(squareOutline);
        g.strokePath(square, juce::PathStrokeType(1.0f));
    }
}

void PlixSharedLookAndFeel::drawButtonBackground(juce::Graphics& g, const Components::Button& button,
                                                 bool isMouseOver, bool isButtonDown)
{
    // Both button hooks forward to ButtonPainter; the content painter also receives this object.
    ButtonPainter::drawBackground(g, button, isMouseOver, isButtonDown);
}

void PlixSharedLookAndFeel::drawButtonContent(juce::Graphics& g, const Components::Button& button,
                                              const std::unique_ptr<juce::Drawable>& image,
                                              const juce::String& text) const
{
    ButtonPainter::drawContent(*this, g, button, image, text);
}

juce::Font PlixSharedLookAndFeel::getDefaultFont()
{
    // Static, so it can be used before any instance exists: it returns a copy of the loaded shared
    // font, or a fresh 12-pixel plain font when none is loaded.
    return sm_fontDefault != nullptr ? *sm_fontDefault : juce::Font(12.0f, juce::Font::plain);
}

juce::Font PlixSharedLookAndFeel::getTooltipFont() const
{
    return getDefaultFont();
}

void PlixSharedLookAndFeel::drawPanelBackground(juce::Graphics& g, Components::Panel& panel)
{
    // Panels fill their whole bounds with their own background colour, with square corners.
    g.setColour(panel.findColour(Components::Panel::backgroundColourId));
    g.fillRect(panel.getLocalBounds());
}

void PlixSharedLookAndFeel::drawKnob(juce::Graphics& g, juce::Rectangle<int> bounds, float sliderPos,
                                     float startAngle, float endAngle, bool isBipolar, juce::Slider* slider)
{
    // The angle is interpolated from sliderPos: a start of -2.5, an end of 2.5 and a position of
    // 0.25 give -1.25. A bipolar knob's arc runs between that angle and the middle (0 here) rather
    // than from the start.
    const float angle = startAngle + sliderPos * (endAngle - startAngle);
    float arcFrom = startAngle;
    float arcTo = angle;

    if (isBipolar)
    {
        const float middle = startAngle + (endAngle - startAngle) / 2.0f;
        arcFrom = sliderPos <= 0.5f ? angle : middle;
        arcTo = sliderPos <= 0.5f ? middle : angle;
    }

    // Without a slider, the look and feel's own rotary fill colour is used.
    const auto arcColour = slider != nullptr ? slider->findColour(juce::Slider::rotarySliderFillColourId)
                                             : findColour(juce::Slider::rotarySliderFillColourId);

    const auto area = bounds.toFloat();
    const float radius = juce::jmin(area.getWidth(), area.getHeight()) / 2.0f;
    const auto centre = area.getCentre();
    const auto body = getCurrentScheme().getUIColour(2017);

    // The body sits half a pixel in and is one pixel smaller than the diameter, so its one-pixel
    // outline stays inside the bounds. Its fill and outline are UI colour 2017 at alpha 0x1a and
    // 0x40.
    const float bodySide = juce::jmax(0.0f, 2.0f * radius - 1.0f);
    const juce::Rectangle<float> bodyArea(centre.x - radius + 0.5f, centre.y - radius + 0.5f, bodySide,
                                          bodySide);
    g.setColour(body.withAlpha(static_cast<juce::uint8>(0x1a)));
    g.fillEllipse(bodyArea);
    g.setColour(body.withAlpha(static_cast<juce::uint8>(0x40)));
    g.drawEllipse(bodyArea, 1.0f);

    juce::Path arc;
    // The arc radius is pulled in by 0.75, half of its 1.5-pixel stroke, so the stroke reaches the
    // edge without crossing it.
    arc.addCentredArc(centre.x, centre.y, radius - 0.75f, radius - 0.75f, 0.0f, arcFrom, arcTo, true);
    g.setColour(arcColour);
    g.strokePath(arc, juce::PathStrokeType(1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    juce::Path pointer;
    // The pointer is a 1.5-pixel bar running from the rim inward for half the radius. At angle 0
    // it points straight up, and the rotation turns it about the centre.
    pointer.addRectangle(-0.75f, -radius, 1.5f, radius / 2.0f);
    pointer.applyTransform(juce::AffineTransform::rotation(angle).translated(centre.x, centre.y));

    const auto text = getCurrentScheme().getUIColour(4);
    // The pointer colour is UI colour 4 with each channel moved a third of the way to white,
    // keeping its alpha: 90 becomes 90 + 165/3 = 145.
    const auto lift = [](juce::uint8 c) { return static_cast<juce::uint8>(c + (255 - c) / 3); };
    g.setColour(
        juce::Colour(lift(text.getRed()), lift(text.getGreen()), lift(text.getBlue()), text.getAlpha()));
    g.fillPath(pointer);
}

// ---- scroll bars, ticks, buttons -------------------------------------------------------------

int PlixSharedLookAndFeel::getDefaultScrollbarWidth()
{
    // Scroll bars are 8 pixels thick.
    return 8;
}

void PlixSharedLookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width,
                                          int height, bool isScrollbarVertical, int thumbStartPosition,
                                          int thumbSize, bool isMouseOver, bool isMouseDown)
{
    const auto colour = bar.findColour(juce::ScrollBar::thumbColourId);
    const bool active = isMouseOver || isMouseDown;

    // The track is tinted only while hovered or pressed. The thumb is always drawn, at alpha 0xcc
    // when active and 0x80 otherwise.
    if (active)
    {
        g.setColour(colour.withAlpha(static_cast<juce::uint8>(0x40)));
        g.fillRect(bar.getLocalBounds());
    }

    // Along the bar, the thumb is inset 2 pixels at each end. Across it, the thumb is inset 1
    // pixel on the leading side and 3 on the trailing side. jmax keeps very small bars from
    // getting a negative size.
    const auto thumb = isScrollbarVertical
                           ? juce::Rectangle<int>(x + 1, thumbStartPosition + 2, juce::jmax(0, width - 4),
                                                  juce::jmax(0, thumbSize - 4))
                           : juce::Rectangle<int>(thumbStartPosition + 2, y + 1, juce::jmax(0, thumbSize - 4),
                                                  juce::jmax(0, height - 4));
    // The corner radius is half the thumb's thickness, so its ends are fully rounded.
    const auto corner = static_cast<float>(isScrollbarVertical ? thumb.getWidth() : thumb.getHeight()) / 2.0f;

    g.setColour(colour.withAlpha(static_cast<juce::uint8>(active ? 0xcc : 0x80)));
    g.fillRoundedRectangle(thumb.toFloat(), corner);
}

juce::Path PlixSharedLookAndFeel::getTickShape(float height)
{
    // The outline spans 24 by 19 units, with y from 2 to 21. Fitting it into 2h by h with fixed
    // proportions is limited by the height, so the tick ends up h tall and about 1.26h wide.
    juce::Path tick;
    tick.startNewSubPath(20.285f, 2.0f);
    tick.lineTo(9.0f, 13.567f);
    tick.lineTo(3.714f, 8.556f);
    tick.lineTo(0.0f, 12.272f);
    tick.lineTo(9.0f, 21.0f);
    tick.lineTo(24.0f, 5.715f);
    tick.closeSubPath();
    tick.setUsingNonZeroWinding(true);

    tick.scaleToFit(0.0f, 0.0f, 2.0f * height, height, true);
    return tick;
}

void PlixSharedLookAndFeel::playAlertSound()
{
    // Plays the framework's own alert sound, unchanged.
    juce::LookAndFeel_V4::playAlertSound();
}

void PlixSharedLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                                 const juce::Colour& backgroundColour, bool,
                                                 bool isButtonDown)
{
    // Only the pressed state changes the fill; the mouse-over flag is not read.
    g.setColour(isButtonDown ? ColourRules::lightened(backgroundColour, 1, 5) : backgroundColour);
    g.fillRoundedRectangle(0.0f, 0.0f, static_cast<float>(button.getWidth()),
                           static_cast<float>(button.getHeight()), 2.0f);
}

juce::Font PlixSharedLookAndFeel::getTextButtonFont(juce::TextButton&, int)
{
    // A fixed 12-pixel plain font; neither the button nor its height is read.
    return juce::Font(12.0f, juce::Font::plain);
}

void PlixSharedLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button,
                                             bool isHighlighted, bool isDown)
{
    const auto height = static_cast<float>(button.getHeight());
    // The font size follows the button height up to 11.5, and the tick box is 10% larger. A
    // 20-pixel button gets 11.5 with a 12.65 box at x 4 and its text from x 23; a 12-pixel button
    // gets 9 and 9.9.
    const float fontSize = juce::jmin(11.5f, 0.75f * height);
    const float tickSize = 1.1f * fontSize;

    drawTickBox(g, button, 4.0f, (height - tickSize) / 2.0f, tickSize, tickSize, button.getToggleState(),
                button.isEnabled(), isHighlighted, isDown);

    // Disabled buttons draw their text at alpha 0x80, replacing the colour's own alpha.
    const auto textColour = button.findColour(juce::ToggleButton::textColourId)
                                .withAlpha(static_cast<juce::uint8>(button.isEnabled() ? 0xff : 0x80));
    const int textX = juce::roundToInt(tickSize) + 10;

    g.setColour(textColour);
    g.setFont(getDefaultFont().withHeight(fontSize));
    g.drawFittedText(button.getButtonText(), textX, 0, juce::jmax(0, button.getWidth() - textX - 2),
                     button.getHeight(), juce::Justification::centredLeft, 10);
}

std::shared_ptr<juce::Drawable> PlixSharedLookAndFeel::getTickImage()
{
    // Returns an empty pointer when no image cache exists; otherwise it returns the cached
    // drawable made from the embedded tick artwork.
    auto* cache = ImageCache::getInstance();
    if (cache == nullptr)
        return {};

    return cache->getOrCreateCachedDrawable(StowportBinaryData::tick_svg, StowportBinaryData::tick_svgSize)
        .drawable;
}

void PlixSharedLookAndFeel::drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y,
                                        float w, float h, bool ticked, bool, bool, bool)
{
    // The box outline always uses the tick-disabled colour; the enabled, highlighted and down
    // flags are not read.
    g.setColour(component.findColour(juce::ToggleButton::tickDisabledColourId));
    g.drawRect(juce::Rectangle<float>(x, y, w, h), 1.0f);

    if (!ticked)
        return;

    // The component's own state decides, not the caller's flag: a box inside a disabled parent
    // shows a disabled tick whatever it was told.
    const auto colour = component.findColour(
        component.isEnabled() ? juce::ToggleButton::tickColourId : juce::ToggleButton::tickDisabledColourId);

    if (const auto tick = getTickImage())
    {
        DrawableTint::apply(*tick, colour);
        // The tick is drawn 3 pixels inside the box on every side, with its size clamped at zero.
        ImageFrame::drawWithin(
            *tick, g, {x + 3.0f, y + 3.0f, juce::jmax(0.0f, w - 6.0f), juce::jmax(0.0f, h - 6.0f)}, 1.0f);
    }
}

// ---- text editors, file lists, bubbles -------------------------------------------------------

void PlixSharedLookAndFeel::fillTextEditorBackground(juce::Graphics& g, int, int, juce::TextEditor& editor)
{
    g.setColour(editor.findColour(juce::TextEditor::backgroundColourId));
    // The background is a rounded rectangle of radius 4, the same radius drawTextEditorOutline
    // uses.
    g.fillRoundedRectangle(0.0f, 0.0f, static_cast<float>(editor.getWidth()),
                           static_cast<float>(editor.getHeight()), 4.0f);
}

void PlixSharedLookAndFeel::drawTextEditorOutline(juce::Graphics& g, int width, int height,
                                                  juce::TextEditor& editor)
{
    // Editors inside an alert window get no outline.
    if (dynamic_cast<juce::AlertWindow*>(editor.getParentComponent()) != nullptr)
        return;

    // Stroked half a pixel in, so the whole line lies inside the editor.
    g.setColour(editor.findColour(juce::TextEditor::outlineColourId));
    g.drawRoundedRectangle(0.5f, 0.5f, juce::jmax(0.0f, static_cast<float>(width) - 1.0f),
                           juce::jmax(0.0f, static_cast<float>(height) - 1.0f), 4.0f, 1.0f);
}

void PlixSharedLookAndFeel::drawFileBrowserRow(juce::Graphics& g, int width, int height, const juce::File&,
                                               const juce::String& filename, juce::Image*,
                                               const juce::String& sizeText, const juce::String& timeText,
                                               bool isDirectory, bool isSelected, int,
                                               juce::DirectoryContentsDisplayComponent& list)
{
    // Id 2020 is looked up as a colour id: from the tree when the list is a tree, so that its own
    // overrides apply, otherwise from this look and feel.
    constexpr int selectedRowColourId = 2020;
    const juce::String hiddenEnding(".artmap");

    // Names ending in .artmap, in any case, are shown without that ending: Song.ARTMAP shows as
    // Song.
    auto name = filename;
    if (name.endsWithIgnoreCase(hiddenEnding))
        name = name.dropLastCharacters(hiddenEnding.length());

    if (isSelected)
    {
        const auto* tree = dynamic_cast<juce::FileTreeComponent*>(&list);
        g.setColour(tree != nullptr ? tree->findColour(selectedRowColourId)
                                    : findColour(selectedRowColourId));
        g.fillRect(0, 0, width, height);
        g.setColour(findColour(juce::DirectoryContentsDisplayComponent::highlightedTextColourId));
    }
    else
    {
        g.setColour(findColour(juce::ListBox::textColourId));
    }

    // Size and time columns appear only for files in rows at least 451 pixels wide. At 500, the
    // name takes 0-350, the size 350-392 and the time 400-492; both are right-aligned and dark
    // grey.
    if (width >= 451 && !isDirectory)
    {
        const int sizeX = juce::roundToInt(0.7f * static_cast<float>(width));
        const int timeX = juce::roundToInt(0.8f * static_cast<float>(width));

        g.drawFittedText(name, 0, 0, sizeX, height, juce::Justification::centredLeft, 1);
        g.setColour(juce::Colours::darkgrey);
        g.drawFittedText(sizeText, sizeX, 0, timeX - sizeX - 8, height, juce::Justification::centredRight, 1);
        g.drawFittedText(timeText, timeX, 0, width - timeX - 8, height, juce::Justification::centredRight, 1);
    }
    else
    {
        g.drawFittedText(name, 0, 0, width, height, juce::Justification::centredLeft, 1);
    }
}

void PlixSharedLookAndFeel::drawBubble(juce::Graphics& g, juce::BubbleComponent& bubble,
                                       const juce::Point<float>& tip, const juce::Rectangle<float>& body)
{
    juce::Path shape;
    // The corner size is the smallest of 15 and a fifth of the body's width and height, so a 100
    // by 40 body gets 8. The shape is bounded by the body joined with the tip point.
    shape.addBubble(body.reduced(0.5f), body.getUnion({tip.x, tip.y, 1.0f, 1.0f}), tip, 0.0f,
                    juce::jmin(15.0f, body.getWidth() * 0.2f, body.getHeight() * 0.2f));

    g.setColour(bubble.findColour(juce::BubbleComponent::backgroundColourId));
    g.fillPath(shape);
    g.setColour(bubble.findColour(juce::BubbleComponent::outlineColourId));
    g.strokePath(shape, juce::PathStrokeType(1.0f));
}

// ---- menus -----------------------------------------------------------------------------------

juce::Font PlixSharedLookAndFeel::getPopupMenuFont()
{
    // Popup menus, menu bars, combo boxes, slider pop-ups and tooltips all take the shared default
    // font.
    return getDefaultFont();
}

int PlixSharedLookAndFeel::getMenuWindowFlags()
{
    // Menu windows are given no window style flags.
    return 0;
}

void PlixSharedLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    // The menu overrides forward to MenuPainter, passing this object as the colour source.
    MenuPainter::drawBackground(*this, g, width, height);
}

void PlixSharedLookAndFeel::drawPopupMenuSectionHeader(juce::Graphics& g, const juce::Rectangle<int>& area,
                                                       const juce::String& name)
{
    MenuPainter::drawSectionHeader(*this, g, area, name);
}

void PlixSharedLookAndFeel::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator,
                                                      int standardHeight, int& idealWidth, int& idealHeight)
{
    MenuPainter::idealItemSize(text, isSeparator, standardHeight, idealWidth, idealHeight);
}

void PlixSharedLookAndFeel::drawPopupMenuItemWithOptions(juce::Graphics& g, const juce::Rectangle<int>& area,
                                                         bool isHighlighted,
                                                         const juce::PopupMenu::Item& item,
                                                         const juce::PopupMenu::Options&)
{
    MenuPainter::drawItem(*this, g, area, item, isHighlighted);
}

void PlixSharedLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area,
                                              bool isSeparator, bool isActive, bool isHighlighted,
                                              bool isTicked, bool hasSubMenu, const juce::String& text,
                                              const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                              const juce::Colour* textColour)
{
    // Builds a menu item from the separate arguments, so that this older entry point shares
    // drawItem with drawPopupMenuItemWithOptions.
    juce::PopupMenu::Item item(text);
    item.isSeparator = isSeparator;
    item.isEnabled = isActive;
    item.isTicked = isTicked;
    item.shortcutKeyDescription = shortcutKeyText;
    // A missing text colour becomes transparent black, which drawItem reads as no colour set.
    item.colour = textColour != nullptr ? *textColour : juce::Colour();

    if (icon != nullptr)
        item.image = icon->createCopy();

    // The caller has already decided that there is a sub-menu worth an arrow.
    if (hasSubMenu)
    {
        // An itemID of 0 makes showsSubMenuArrow accept the empty sub-menu, so the arrow is drawn.
        item.itemID = 0;
        item.subMenu = std::make_unique<juce::PopupMenu>();
    }

    MenuPainter::drawItem(*this, g, area, item, isHighlighted);
}

void PlixSharedLookAndFeel::drawMenuBarBackground(juce::Graphics& g, int width, int height, bool,
                                                  juce::MenuBarComponent&)
{
    // Fully transparent: the bar shows what lies behind it.
    g.setColour(juce::Colour());
    g.fillRect(0, 0, width, height);
}

juce::Font PlixSharedLookAndFeel::getMenuBarFont(juce::MenuBarComponent&, int, const juce::String&)
{
    return getDefaultFont();
}

void PlixSharedLookAndFeel::drawMenuBarItem(juce::Graphics& g, int width, int height, int itemIndex,
                                            const juce::String& itemText, bool isMouseOverItem,
                                            bool isMenuOpen, bool, juce::MenuBarComponent& bar)
{
    // The item font comes from getMenuBarFont, which is the shared default font.
    MenuPainter::drawMenuBarItem(g, bar, getMenuBarFont(bar, itemIndex, itemText), width, height, itemText,
                                 isMouseOverItem, isMenuOpen);
}

// ---- combo boxes, labels, sliders ------------------------------------------------------------

void PlixSharedLookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                         juce::ComboBox& box)
{
    // Box drawing is forwarded to ComboBoxPainter.
    ComboBoxPainter::drawBox(*this, g, width, height, box);
}

juce::Font PlixSharedLookAndFeel::getComboBoxFont(juce::ComboBox&)
{
    return getDefaultFont();
}

juce::Label* PlixSharedLookAndFeel::createComboBoxTextBox(juce::ComboBox& box)
{
    // The program's own combo boxes get the program's own Label; others get the framework's text
    // box. Either way the returned object is newly created and owned by the caller.
    juce::Label* label = dynamic_cast<Components::ComboBox*>(&box) != nullptr
                             ? new Components::Label()
                             : juce::LookAndFeel_V4::createComboBoxTextBox(box);

    // A styled box gives its label style id 1, so drawLabel sends that label to the styled
    // drawing.
    if (ComboBoxPainter::isStyled(box))
        if (auto* hooks = ComponentHooks::of(label))
            hooks->setStyleId(1);

    return label;
}

void PlixSharedLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    // The text sits 3 pixels in from the left and 2 pixels down, leaving 25 pixels on the right: a
    // 120-pixel box gets a 95-pixel label.
    label.setBounds(3, 2, box.getWidth() - 25, box.getHeight());
    label.setFont(getComboBoxFont(box));
}

juce::PopupMenu::Options PlixSharedLookAndFeel::getOptionsForComboBoxPopupMenu(juce::ComboBox& box,
                                                                               juce::Label& label)
{
    // A standard item height of 0 reaches idealItemSize, which then makes every row 28 pixels tall
    // and keeps the font at its own size.
    return juce::LookAndFeel_V4::getOptionsForComboBoxPopupMenu(box, label).withStandardItemHeight(0);
}

void PlixSharedLookAndFeel::drawComboBoxTextWhenNothingSelected(juce::Graphics& g, juce::ComboBox& box,
                                                                juce::Label& label)
{
    ComboBoxPainter::drawTextWhenNothingSelected(g, box, label);
}

juce::Font PlixSharedLookAndFeel::getLabelFont(juce::Label& label)
{
    // Labels keep their own font instead of taking one from the look and feel.
    return label.getFont();
}

juce::BorderSize<int> PlixSharedLookAndFeel::getLabelBorderSize(juce::Label& label)
{
    const auto border = label.getBorderSize();
    // The top border is 2 pixels smaller than the label's own (5 becomes 3), which starts the text
    // area higher; the other sides are kept.
    return {border.getTop() - 2, border.getLeft(), border.getBottom(), border.getRight()};
}

void PlixSharedLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                             float sliderPos, float startAngle, float endAngle,
                                             juce::Slider& slider)
{
    // The program's own sliders get drawKnob with their bipolar setting; any other slider gets the
    // framework's rotary drawing.
    if (auto* knob = dynamic_cast<Components::Slider*>(&slider))
    {
        drawKnob(g, {x, y, width, height}, sliderPos, startAngle, endAngle, knob->isBipolar(), &slider);
        return;
    }

    juce::LookAndFeel_V4::drawRotarySlider(g, x, y, width, height, sliderPos, startAngle, endAngle, slider);
}

juce::Font PlixSharedLookAndFeel::getSliderPopupFont(juce::Slider&)
{
    return getDefaultFont();
}

// ---- tooltips, resizer bars, tabs, table headers, call-out boxes -----------------------------

juce::Rectangle<int> PlixSharedLookAndFeel::getTooltipBounds(const juce::String& text,
                                                             juce::Point<int> screenPos,
                                                             juce::Rectangle<int> parentArea)
{
    // The box is the text layout plus 10 pixels of padding on each side horizontally and 5
    // vertically, matching the inset in drawTooltip. It opens 15 pixels below the pointer and is
    // moved inside parentArea. The colour here has no effect on the size.
    const auto layout = layoutTooltipText(text, juce::Colours::black);
    const auto w = static_cast<int>(layout.getWidth() + 20.0f);
    const auto h = static_cast<int>(layout.getHeight() + 10.0f);

    return juce::Rectangle<int>(screenPos.x, screenPos.y + 15, w, h).constrainedWithin(parentArea);
}

void PlixSharedLookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Rectangle<int> bounds(width, height);

    // The tooltip is a filled rectangle with a one-pixel outline.
    g.setColour(findColour(juce::TooltipWindow::backgroundColourId));
    g.fillRect(bounds);
    g.setColour(findColour(juce::TooltipWindow::outlineColourId));
    g.drawRect(bounds, 1);

    // Uses the same layout as getTooltipBounds, so the text fits the box that method sized.
    layoutTooltipText(text, findColour(juce::TooltipWindow::textColourId))
        .draw(g,
              juce::Rectangle<int>(10, 5, juce::jmax(0, width - 20), juce::jmax(0, height - 10)).toFloat());
}

void PlixSharedLookAndFeel::drawStretchableLayoutResizerBar(juce::Graphics& g, int, int, bool,
                                                            bool isMouseOver, bool isMouseDragging)
{
    // Resizer bars fill with UI colour 2001, lightened while hovered or dragged; the orientation
    // is not read.
    const auto colour = getCurrentScheme().getUIColour(2001);
    g.fillAll(isMouseOver || isMouseDragging ? ColourRules::lightened(colour, 1, 6) : colour);
}

void PlixSharedLookAndFeel::drawTabButton(juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver,
                                          bool isMouseDown)
{
    const bool front = button.isFrontTab();
    auto colour =
        findColour(front ? juce::TabbedButtonBar::frontTextColourId : juce::TabbedButtonBar::tabTextColourId);

    // A back tab fades to 80% alpha when hovered, and pressing fades it by another 80%, so a
    // hovered, pressed back tab draws at 64%.
    if (!front && isMouseOver)
        colour = ColourRules::multiplyAlpha(colour, 0.8f);
    if (isMouseDown)
        colour = ColourRules::multiplyAlpha(colour, 0.8f);

    g.setColour(colour);
    g.setFont(juce::Font(12.0f, juce::Font::plain));
    g.drawFittedText(button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1);

    // The front tab is marked with a 3-pixel dot, centred horizontally, with its top at three
    // quarters of the height.
    if (front)
        g.fillEllipse(static_cast<float>(button.getWidth() / 2) - 1.5f,
                      0.75f * static_cast<float>(button.getHeight()), 3.0f, 3.0f);
}

// Empty because drawTabButton draws the text itself.
void PlixSharedLookAndFeel::drawTabButtonText(juce::TabBarButton&, juce::Graphics&, bool, bool) {}

void PlixSharedLookAndFeel::drawTabbedButtonBarBackground(juce::TabbedButtonBar& bar, juce::Graphics& g)
{
    constexpr int tabBarBackgroundColourId = 0x30000502;
    // A one-pixel line along the bottom, or none when the bar has no height; getColorMap here maps
    // this id to transparent.
    const int line = juce::jmin(bar.getHeight(), 1);

    g.setColour(findColour(tabBarBackgroundColourId));
    g.fillRect(0, bar.getHeight() - line, bar.getWidth(), line);
}

// Empty, so nothing is drawn behind the front tab.
void PlixSharedLookAndFeel::drawTabAreaBehindFrontButton(juce::TabbedButtonBar&, juce::Graphics&, int, int) {}

void PlixSharedLookAndFeel::drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent& header,
                                                  const juce::String& columnName, int, int width, int height,
                                                  bool isMouseOver, bool isMouseDown, int columnFlags)
{
    const auto highlight = header.findColour(juce::TableHeaderComponent::highlightColourId);

    // A pressed column fills with the full highlight colour, and a hovered one with the highlight
    // at 62.5% alpha.
    if (isMouseDown)
        g.fillAll(highlight);
    else if (isMouseOver)
        g.fillAll(ColourRules::multiplyAlpha(highlight, 0.625f));

    juce::Rectangle<int> area(4, 0, juce::jmax(0, width - 8), height);
    const bool forwards = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0;
    const bool backwards = (columnFlags & juce::TableHeaderComponent::sortedBackwards) != 0;

    if (forwards || backwards)
    {
        juce::Path arrow;
        // A unit triangle whose apex points up for a forward sort and down for a backward one.
        arrow.addTriangle(0.0f, 0.0f, 0.5f, forwards ? -0.8f : 0.8f, 1.0f, 0.0f);

        // The arrow takes a strip on the right, half the row height wide and shrunk by 2 pixels on
        // each side, so a 24-pixel header gives an 8 by 20 area. The column name gets the rest.
        const auto strip = area.removeFromRight(juce::jmin(area.getWidth(), height / 2)).reduced(2).toFloat();
        g.setColour(juce::Colour(0x99ffffff));
        g.fillPath(arrow, arrow.getTransformToScaleToFit(strip, true));
    }

    g.setColour(header.findColour(juce::TableHeaderComponent::textColourId));
    g.setFont(juce::Font(12.0f, juce::Font::plain));
    g.drawFittedText(columnName, area, juce::Justification::centredLeft, 1);
}

void PlixSharedLookAndFeel::drawCallOutBoxBackground(juce::CallOutBox& box, juce::Graphics& g,
                                                     const juce::Path& path, juce::Image& cachedImage)
{
    // The drop shadow is rendered into cachedImage only while that image is null; later paints
    // reuse it.
    if (cachedImage.isNull())
    {
        cachedImage = juce::Image(juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
        juce::Graphics shadowContext(cachedImage);
        juce::DropShadow(juce::Colours::black.withAlpha(static_cast<juce::uint8>(0xb2)), 8, {0, 2})
            .drawForPath(shadowContext, path);
    }

    g.setColour(juce::Colours::black);
    g.drawImageAt(cachedImage, 0, 0);

    // The box body fills with UI colour 2002 and gets a 2-pixel outline in UI colour 3.
    g.setColour(getCurrentScheme().getUIColour(2002));
    g.fillPath(path);
    g.setColour(getCurrentScheme().getUIColour(3));
    g.strokePath(path, juce::PathStrokeType(2.0f));
}

juce::TextLayout PlixSharedLookAndFeel::layoutTooltipText(const juce::String& text, juce::Colour colour) const
{
    juce::AttributedString attributed;
    attributed.setJustification(juce::Justification::horizontallyJustified);
    attributed.setWordWrap(juce::AttributedString::byWord);
    attributed.setLineSpacing(0.0f);
    attributed.append(text, getTooltipFont(), colour);

    // Tooltip text wraps by word and is justified, in a balanced layout no wider than 400 pixels.
    return BalancedTextLayout::create(attributed, 400.0f);
}

std::unique_ptr<juce::Drawable> PlixSharedLookAndFeel::getThemedLogo(PZLogoId id) const
{
    const auto& scheme = getCurrentScheme();
    const auto primary = scheme.getUIColour(2005);
    const auto shapes = scheme.getUIColour(2006);
    const auto accent = scheme.getUIColour(2007);

    const void* data = StowportBinaryData::logocompact_svg;
    size_t size = StowportBinaryData::logocompact_svgSize;

    // The compact logo is the default; only PZLogoFull and PZLogoWide pick other artwork.
    if (id == PZLogoFull)
    {
        data = StowportBinaryData::logofull_svg;
        size = StowportBinaryData::logofull_svgSize;
    }
    else if (id == PZLogoWide)
    {
        data = StowportBinaryData::logowide_svg;
        size = StowportBinaryData::logowide_svgSize;
    }

    auto* cache = ImageCache::getInstance();
    // An empty pointer comes back when no image cache exists or when the artwork yields no
    // drawable.
    if (cache == nullptr)
        return {};

    const auto shared = cache->getOrCreateCachedDrawable(data, size).drawable;
    if (shared == nullptr)
        return {};

    // The cached drawable is tinted with UI colour 2006 first. The returned drawable then has its
    // primary and accent placeholder colours replaced by UI colours 2005 and 2007.
    DrawableTint::apply(*shared, shapes);

    auto logo = DrawableTint::copyOf(*shared);
    logo->replaceColour(juce::Colour(logoPrimaryPlaceholder), primary);
    logo->replaceColour(juce::Colour(logoAccentPlaceholder), accent);
    return logo;
}

} // namespace pz::View::Presentation
