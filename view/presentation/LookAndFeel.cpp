/*
 * A look and feel that builds its colours from a chosen scheme and hands styled control drawing to
 * ControlPainter. The colours pass through these steps in order: initColorScheme, the chosen
 * scheme's entries, the framework's nine-slot V4 scheme, getColorMap, and finally every entry set
 * as a colour id. Styles are looked up by style id and control state, falling back to the check
 * part of the state, then the off style, then a default. Here getStyleMap gives an empty map and
 * the scheme hooks give a single base entry.
 */
#include "view/presentation/LookAndFeel.h"

#include "view/ComponentHooks.h"
#include "view/TransientWindows.h"
#include "view/presentation/ControlPainter.h"
#include "view/presentation/Palette.h"

namespace pz::View::Presentation
{

LookAndFeel::LookAndFeel(std::optional<ColorSchemeId> schemeId) : colorSchemeId(schemeId.value_or(Dark))
{
    setUsingNativeAlertWindows(true);
}

LookAndFeel::~LookAndFeel()
{
    releaseAsDefault();
}

void LookAndFeel::releaseAsDefault()
{
    // Clears the framework default only when it is this object. A destroyed look and feel is then
    // never left as the default, while a different default that was set stays in place.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == this)
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

juce::AlertWindow* LookAndFeel::createAlertWindow(const juce::String& title, const juce::String& message,
                                                  const juce::String& button1, const juce::String& button2,
                                                  const juce::String& button3,
                                                  juce::MessageBoxIconType iconType, int numButtons,
                                                  juce::Component* associatedComponent)
{
    auto* box = juce::LookAndFeel_V4::createAlertWindow(title, message, button1, button2, button3, iconType,
                                                        numButtons, associatedComponent);
    if (box != nullptr)
        TransientWindows::keepTied(*box);
    return box;
}

void LookAndFeel::useColourScheme(const juce::LookAndFeel_V4::ColourScheme& frameworkScheme)
{
    // Cleared first so that entries left from an earlier scheme do not survive. The framework
    // scheme's numColours slots are then copied by index.
    currentScheme = {};

    for (int slot = 0; slot < juce::LookAndFeel_V4::ColourScheme::numColours; ++slot)
        currentScheme.setUIColour(slot, frameworkScheme.getUIColour(
                                            static_cast<juce::LookAndFeel_V4::ColourScheme::UIColour>(slot)));

    initialiseColours();
}

void LookAndFeel::initialiseColours()
{
    // The base entry is seeded first, so the chosen scheme's entries can then override it by id.
    initColorScheme(currentScheme);

    for (const auto& [id, colour] : getColorScheme(colorSchemeId).getEntries())
        currentScheme.setUIColour(id, colour);

    const auto ui = [this](int slot) { return currentScheme.getUIColour(slot); };
    // The V4 scheme takes exactly nine colours, read here from slots 0 to 8 of the current scheme
    // after the overrides above.
    juce::LookAndFeel_V4::setColourScheme(
        juce::LookAndFeel_V4::ColourScheme(ui(0), ui(1), ui(2), ui(3), ui(4), ui(5), ui(6), ui(7), ui(8)));

    // getColorMap derives further entries from the completed scheme, so it must run after the
    // overrides. Its results replace any entries that have the same id.
    for (const auto& [id, colour] : getColorMap(currentScheme))
        currentScheme.setUIColour(id, colour);

    // Every entry becomes a colour id on this look and feel, which is what components read through
    // findColour.
    for (const auto& [id, colour] : currentScheme.getEntries())
        setColour(id, colour);
}

void LookAndFeel::drawLabel(juce::Graphics& g, juce::Label& label)
{
    // Only labels whose hooks carry a style id take the styled path. All other labels use the V2
    // label drawing.
    if (const auto* hooks = ComponentHooks::of(&label); hooks != nullptr && hooks->getStyleId().has_value())
    {
        drawPZComponent(g, label);
        return;
    }

    juce::LookAndFeel_V2::drawLabel(g, label);
}

const LookAndFeel::StyleMap& LookAndFeel::getStyleMap() const
{
    static const StyleMap empty;
    return empty;
}

const LookAndFeel::ColourScheme& LookAndFeel::getColorScheme(ColorSchemeId id) const
{
    switch (id)
    {
    case Dark:
        return getDarkScheme();
    case DarkGray:
        return getDarkGrayScheme();
    case Light:
        return getLightScheme();
    case LightGray:
        return getLightGrayScheme();
    case Dravik:
        return getDravikScheme();
    case Lumora:
        return getLumoraScheme();
    case Cosmic:
        return getCosmicScheme();
    case DravikClassic:
        return getDravikClassicScheme();
    case LumoraClassic:
        return getLumoraClassicScheme();
    }

    // Reached only for an id value outside the listed cases.
    return getColorScheme(getDefaultColorSchemeId());
}

LookAndFeel::ColorSchemeId LookAndFeel::getDefaultColorSchemeId() const
{
    return Dark;
}

void LookAndFeel::initColorScheme(ColourScheme& scheme)
{
    scheme.setUIColour(Enums::Palette::BaseEntry, juce::Colour());
}

std::map<int, juce::Colour> LookAndFeel::getColorMap(const ColourScheme& scheme) const
{
    return {{0, scheme.getUIColour(Enums::Palette::BaseEntry)}};
}

juce::Font LookAndFeel::getPZFont(const Utils::IDpi&, int) const
{
    // A single plain 12-point font, built once and returned by copy whatever the dpi and font id.
    static const juce::Font font(12.0f, juce::Font::plain);
    return font;
}

void LookAndFeel::drawPZTitleAndText(juce::Graphics& g, const Utils::IDpi& dpi, const juce::String& title,
                                     const juce::String& text, juce::Rectangle<float> area, int fontId,
                                     std::optional<juce::Justification> justification,
                                     const juce::Colour& colour, std::optional<bool> singleLine,
                                     std::optional<const juce::Colour> titleColour,
                                     std::optional<juce::Justification> titleJustification) const
{
    ControlPainter::drawTitleAndText(*this, g, dpi, title, text, area, fontId, justification, colour,
                                     singleLine, titleColour, titleJustification);
}

void LookAndFeel::drawPZComponent(juce::Graphics& g, const Utils::IDpi& dpi, PZControlType type,
                                  const juce::Rectangle<float>& bounds, const juce::Colour& colour,
                                  juce::Drawable* image, const std::string& title, const std::string& text,
                                  int styleId, PZControlState state,
                                  juce::Button::ConnectedEdgeFlags edges) const
{
    ControlPainter::drawControl(*this, g, dpi, type, bounds, colour, image, title, text, styleId, state,
                                edges);
}

void LookAndFeel::drawPZComponent(juce::Graphics& g, const juce::Label& label) const
{
    ControlPainter::drawLabel(*this, g, label);
}

juce::Colour LookAndFeel::getPZControlColor(PZControlState state, const juce::Colour& base,
                                            const std::optional<int>& colourId) const
{
    return ControlPainter::controlColour(state, base, colourId);
}

const ComponentStyle::Style& LookAndFeel::GetPZControlStyle(std::optional<int> styleId,
                                                            PZControlState state) const
{
    // The result is returned by reference, so the fallback style lives in a static rather than a
    // temporary.
    static const ComponentStyle::Style defaultStyle;

    if (!styleId.has_value())
        return defaultStyle;

    const auto& styles = getStyleMap();
    const auto found = styles.find(*styleId);
    if (found == styles.end() || found->second.empty())
        return defaultStyle;

    const auto& byState = found->second;
    if (const auto exact = byState.find(state); exact != byState.end())
        return exact->second;

    // Example: when a state combining a check part with mouse over has no exact entry, the style
    // stored for the check part alone is used, and failing that, the off style.
    if (const auto check = state & PZStateCheckMask; check != 0)
        if (const auto checked = byState.find(check); checked != byState.end())
            return checked->second;

    if (const auto off = byState.find(PZStateOff); off != byState.end())
        return off->second;

    return defaultStyle;
}

LookAndFeel::ColourScheme LookAndFeel::createColorScheme(const std::map<int, juce::Colour>& colours)
{
    return ColourScheme::fromEntries(colours);
}

} // namespace pz::View::Presentation
