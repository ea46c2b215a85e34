#pragma once

#include "app/JuceIncludes.h"
#include "view/presentation/ColourScheme.h"
#include "view/presentation/ComponentStyle.h"
#include "view/presentation/PZControl.h"

#include <map>
#include <optional>
#include <string>

namespace pz::View::Utils
{
class IDpi;
} // namespace pz::View::Utils

namespace pz::View::Presentation
{

/** The base look and feel of every own view. All colours of the interface come from a colour
    scheme chosen by id, laid over defaults and topped by a colour map that turns the scheme's colours
    into the ids that widgets look up.

    JUCE's V4 look and feel keeps only nine colours and sets its widgets' colours in a private
    function, so the full table lives here (ColourScheme) and the nine UI colours are handed to
    LookAndFeel_V4::setColourScheme in the middle of initialiseColours(). A scheme is set through
    useColourScheme, which runs initialiseColours(); the framework's own setColourScheme is not
    virtual and would skip it, so it is not reachable through this class or its subclasses. */
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    enum ColorSchemeId : int
    {
        Dark = 0,
        DarkGray = 1,
        Light = 2,
        LightGray = 3,
        Dravik = 4,
        Lumora = 5,
        Cosmic = 6,
        DravikClassic = 7,
        LumoraClassic = 8
    };

    using ColourScheme = Presentation::ColourScheme;
    using StyleMap = std::map<int, std::map<PZControlState, ComponentStyle::Style>>;

    /** Without an id the look and feel uses the default scheme id (Dark). */
    explicit LookAndFeel(std::optional<ColorSchemeId> schemeId = std::nullopt);
    ~LookAndFeel() override;

    /** Makes the nine colours of a framework scheme the current scheme and rebuilds all colours. */
    void useColourScheme(const juce::LookAndFeel_V4::ColourScheme& frameworkScheme);

    /** Rebuilds the current scheme and the colour table: defaults, the selected scheme, the
        framework's own widget colours from UI colours 0-8, the colour map, then every entry of the
        current scheme becomes a look-and-feel colour. */
    virtual void initialiseColours();

    /** A label with a style id by the styled drawing; any other by the framework's label drawing. */
    void drawLabel(juce::Graphics& g, juce::Label& label) override;

    /** The framework's message box, tied to the program's main window (TransientWindows) before it
        first shows, so that it stays above the window whose clicks it blocks. */
    juce::AlertWindow* createAlertWindow(const juce::String& title, const juce::String& message,
                                         const juce::String& button1, const juce::String& button2,
                                         const juce::String& button3, juce::MessageBoxIconType iconType,
                                         int numButtons, juce::Component* associatedComponent) override;

    /** Styles by style id and control state for the styled drawing; empty here. */
    virtual const StyleMap& getStyleMap() const;

    /** The scheme of an id 0-8; any other id answers the default id's scheme. */
    virtual const ColourScheme& getColorScheme(ColorSchemeId id) const;
    virtual ColorSchemeId getDefaultColorSchemeId() const;
    virtual void initColorScheme(ColourScheme& scheme);
    virtual std::map<int, juce::Colour> getColorMap(const ColourScheme& scheme) const;

    /** The shared 12-pixel plain font; both arguments are ignored. */
    virtual juce::Font getPZFont(const Utils::IDpi& dpi, int fontId) const;

    /** Draws a title and a text in one rectangle: flowing together, one space apart, when they share
        a justification, else laid out separately; singleLine draws one of them on one line. */
    virtual void drawPZTitleAndText(juce::Graphics& g, const Utils::IDpi& dpi, const juce::String& title,
                                    const juce::String& text, juce::Rectangle<float> area, int fontId,
                                    std::optional<juce::Justification> justification,
                                    const juce::Colour& colour, std::optional<bool> singleLine,
                                    std::optional<const juce::Colour> titleColour,
                                    std::optional<juce::Justification> titleJustification) const;

    /** Draws a whole styled control (background, border, indicator, image, title and text) with the
        style of its style id and state. Style ids below 2 draw nothing. The image, when given, is
        recoloured in place. */
    void drawPZComponent(juce::Graphics& g, const Utils::IDpi& dpi, PZControlType type,
                         const juce::Rectangle<float>& bounds, const juce::Colour& colour,
                         juce::Drawable* image, const std::string& title, const std::string& text,
                         int styleId, PZControlState state, juce::Button::ConnectedEdgeFlags edges) const;

    /** Draws a styled label (its title and text) with its style id and state. */
    void drawPZComponent(juce::Graphics& g, const juce::Label& label) const;

    /** A colour of the default look and feel adjusted to a control's state: disabled halves its
        alpha, mouse over and mouse down brighten a dark colour and darken a light one. */
    juce::Colour getPZControlColor(PZControlState state, const juce::Colour& base,
                                   const std::optional<int>& colourId) const;

    /** The style for a style id and state, or the shared default style. */
    const ComponentStyle::Style& GetPZControlStyle(std::optional<int> styleId, PZControlState state) const;

    ColorSchemeId getColorSchemeId() const noexcept { return colorSchemeId; }
    const ColourScheme& getCurrentScheme() const noexcept { return currentScheme; }

    /** A scheme holding exactly the given entries (negative ids included). */
    static ColourScheme createColorScheme(const std::map<int, juce::Colour>& colours);

    static const ColourScheme& getDarkScheme();
    static const ColourScheme& getDarkGrayScheme();
    static const ColourScheme& getLightScheme();
    static const ColourScheme& getLightGrayScheme();
    static const ColourScheme& getDravikScheme();
    static const ColourScheme& getLumoraScheme();
    static const ColourScheme& getCosmicScheme();
    static const ColourScheme& getDravikClassicScheme();
    static const ColourScheme& getLumoraClassicScheme();

protected:
    /** Stops being the framework's default look and feel; every destructor of the chain calls it
        before its own part goes, so nothing draws with a half-destroyed look and feel. */
    void releaseAsDefault();

private:
    using juce::LookAndFeel_V4::setColourScheme;

    ColorSchemeId colorSchemeId;
    ColourScheme currentScheme;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LookAndFeel)
};

} // namespace pz::View::Presentation
