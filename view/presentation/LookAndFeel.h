#pragma once

#include "app/JuceIncludes.h"
#include "view/presentation/ColourScheme.h"

#include <map>
#include <optional>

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
    LookAndFeel_V4::setColourScheme in the middle of initialiseColours(). Set a scheme through this
    class's setColourScheme, which runs initialiseColours(). */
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

    /** Without an id the look and feel uses the default scheme id (Dark). */
    explicit LookAndFeel(std::optional<ColorSchemeId> schemeId = std::nullopt);
    ~LookAndFeel() override;

    /** Makes the nine colours of a framework scheme the current scheme and rebuilds all colours. */
    void setColourScheme(const juce::LookAndFeel_V4::ColourScheme& frameworkScheme);

    /** Rebuilds the current scheme and the colour table: defaults, the selected scheme, the
        framework's own widget colours from UI colours 0-8, the colour map, then every entry of the
        current scheme becomes a look-and-feel colour. */
    virtual void initialiseColours();

    /** The scheme of an id 0-8; any other id answers the default id's scheme. */
    virtual const ColourScheme& getColorScheme(ColorSchemeId id) const;
    virtual ColorSchemeId getDefaultColorSchemeId() const;
    virtual void initColorScheme(ColourScheme& scheme);
    virtual std::map<int, juce::Colour> getColorMap(const ColourScheme& scheme) const;

    /** The shared 12-pixel plain font; both arguments are ignored. */
    virtual juce::Font getPZFont(const Utils::IDpi& dpi, int fontId) const;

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
    ColorSchemeId colorSchemeId;
    ColourScheme currentScheme;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LookAndFeel)
};

} // namespace pz::View::Presentation
