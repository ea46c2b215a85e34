#include "view/presentation/PlixSharedLookAndFeel.h"

#include "view/ComponentHooks.h"
#include "view/components/Slider.h"
#include "view/presentation/BalancedTextLayout.h"
#include "view/presentation/ButtonPainter.h"
#include "view/presentation/ColourRules.h"
#include "view/presentation/DrawableTint.h"
#include "view/presentation/ImageCache.h"

#include <StowportBinaryData.h>

#include <stdexcept>

namespace pz::View::Presentation
{

namespace
{
// UI colours read by the shared drawing beyond the framework's nine.
constexpr int uiBase = Enums::Palette::BaseEntry;

juce::Colour ui(const LookAndFeel::ColourScheme& scheme, int id)
{
    return scheme.getUIColour(id);
}
} // namespace

PlixSharedLookAndFeel::PlixSharedLookAndFeel(std::optional<ColorSchemeId> schemeId) : LookAndFeel(schemeId)
{
    if (sm_refCount == 1 && sm_defaultFontTypefaceName.isEmpty())
    {
        auto typeface = juce::Typeface::createSystemTypefaceFor(
            StowportBinaryData::DejaVuSans_ttf, static_cast<size_t>(StowportBinaryData::DejaVuSans_ttfSize));
        sm_defaultFontTypefaceName = typeface != nullptr ? typeface->getName() : juce::String();
        sm_defaultFontTypeface = typeface;

        if (sm_fontDefault == nullptr || sm_fontDefault->getTypefaceName() != sm_defaultFontTypefaceName)
            sm_fontDefault = std::make_unique<juce::Font>(12.0f, juce::Font::plain);
    }

    // Every instance draws in the shared typeface, not only the one that loaded it.
    setDefaultSansSerifTypefaceName(sm_defaultFontTypefaceName);
    setDefaultSansSerifTypeface(sm_defaultFontTypeface);
}

PlixSharedLookAndFeel::~PlixSharedLookAndFeel()
{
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
    if (auto* shared = dynamic_cast<PlixSharedLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()))
        return *shared;

    throw std::runtime_error("pz::View::Presentation::GetPlixSharedLookAndFeel(): Cannot cast default L&F to "
                             "PZLookAndFeel.");
}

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
    LookAndFeel::initColorScheme(scheme);

    for (const auto& [id, argb] : getDefaultPalette().getEntries())
        scheme.setUIColour(id, juce::Colour(argb));
}

std::map<int, juce::Colour> PlixSharedLookAndFeel::getColorMap(const ColourScheme& s) const
{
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

    auto outline = background;

    if (editing)
    {
        if (enabled)
            outline = label.findColour(juce::Label::outlineColourId);
    }
    else
    {
        squareOutline = ColourRules::multiplyAlpha(textColour, alphaFactor);
        g.setColour(squareOutline);

        const auto font = label.getFont();
        g.setFont(font);

        const auto border = label.getBorderSize();
        const auto justification = label.getJustificationType();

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
    ButtonPainter::drawBackground(g, button, isMouseOver, isButtonDown);
}

void PlixSharedLookAndFeel::drawButtonContent(juce::Graphics& g, const Components::Button& button,
                                              const std::unique_ptr<juce::Drawable>& image,
                                              const juce::String& text) const
{
    ButtonPainter::drawContent(*this, g, button, image, text);
}

juce::Font PlixSharedLookAndFeel::getTooltipFont() const
{
    return sm_fontDefault != nullptr ? *sm_fontDefault : juce::Font(12.0f, juce::Font::plain);
}

void PlixSharedLookAndFeel::drawPanelBackground(juce::Graphics& g, Components::Panel& panel)
{
    g.setColour(panel.findColour(Components::Panel::backgroundColourId));
    g.fillRect(panel.getLocalBounds());
}

void PlixSharedLookAndFeel::drawKnob(juce::Graphics& g, juce::Rectangle<int> bounds, float sliderPos,
                                     float startAngle, float endAngle, bool isBipolar, juce::Slider* slider)
{
    const float angle = startAngle + sliderPos * (endAngle - startAngle);
    float arcFrom = startAngle;
    float arcTo = angle;

    if (isBipolar)
    {
        const float middle = startAngle + (endAngle - startAngle) / 2.0f;
        arcFrom = sliderPos <= 0.5f ? angle : middle;
        arcTo = sliderPos <= 0.5f ? middle : angle;
    }

    const auto arcColour = slider != nullptr ? slider->findColour(juce::Slider::rotarySliderFillColourId)
                                             : findColour(juce::Slider::rotarySliderFillColourId);

    const auto area = bounds.toFloat();
    const float radius = juce::jmin(area.getWidth(), area.getHeight()) / 2.0f;
    const auto centre = area.getCentre();
    const auto body = getCurrentScheme().getUIColour(2017);

    const float bodySide = juce::jmax(0.0f, 2.0f * radius - 1.0f);
    const juce::Rectangle<float> bodyArea(centre.x - radius + 0.5f, centre.y - radius + 0.5f, bodySide,
                                          bodySide);
    g.setColour(body.withAlpha(static_cast<juce::uint8>(0x1a)));
    g.fillEllipse(bodyArea);
    g.setColour(body.withAlpha(static_cast<juce::uint8>(0x40)));
    g.drawEllipse(bodyArea, 1.0f);

    juce::Path arc;
    arc.addCentredArc(centre.x, centre.y, radius - 0.75f, radius - 0.75f, 0.0f, arcFrom, arcTo, true);
    g.setColour(arcColour);
    g.strokePath(arc, juce::PathStrokeType(1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    juce::Path pointer;
    pointer.addRectangle(-0.75f, -radius, 1.5f, radius / 2.0f);
    pointer.applyTransform(juce::AffineTransform::rotation(angle).translated(centre.x, centre.y));

    const auto text = getCurrentScheme().getUIColour(4);
    const auto lift = [](juce::uint8 c) { return static_cast<juce::uint8>(c + (255 - c) / 3); };
    g.setColour(
        juce::Colour(lift(text.getRed()), lift(text.getGreen()), lift(text.getBlue()), text.getAlpha()));
    g.fillPath(pointer);
}

juce::TextLayout PlixSharedLookAndFeel::layoutTooltipText(const juce::String& text, juce::Colour colour) const
{
    juce::AttributedString attributed;
    attributed.setJustification(juce::Justification::horizontallyJustified);
    attributed.setWordWrap(juce::AttributedString::byWord);
    attributed.setLineSpacing(0.0f);
    attributed.append(text, getTooltipFont(), colour);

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
    if (cache == nullptr)
        return {};

    const auto shared = cache->getOrCreateCachedDrawable(data, size).drawable;
    if (shared == nullptr)
        return {};

    DrawableTint::apply(*shared, shapes);

    auto logo = DrawableTint::copyOf(*shared);
    logo->replaceColour(juce::Colour(logoPrimaryPlaceholder), primary);
    logo->replaceColour(juce::Colour(logoAccentPlaceholder), accent);
    return logo;
}

} // namespace pz::View::Presentation
