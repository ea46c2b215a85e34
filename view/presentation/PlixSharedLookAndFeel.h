#pragma once

#include "view/presentation/LookAndFeel.h"
#include "view/presentation/Palette.h"

#include <memory>
#include <optional>

namespace pz::View::Presentation
{

/** Which logo getThemedLogo draws: 1, 2, or any other value for the compact one. */
enum PZLogoId : int
{
    PZLogoCompact = 0,
    PZLogoFull = 1,
    PZLogoWide = 2
};

/** The look and feel shared by every window of the program: default UI colours under the scheme,
    and the colour map that turns the scheme's UI colours into widget colour ids. */
class PlixSharedLookAndFeel : public LookAndFeel
{
public:
    /** Without an id the look and feel uses the default scheme id (Dark). */
    explicit PlixSharedLookAndFeel(std::optional<ColorSchemeId> schemeId = std::nullopt);
    ~PlixSharedLookAndFeel() override;

    /** The base entry, then the default UI colours (0-8 and most of 2000-2049). */
    void initColorScheme(ColourScheme& scheme) override;

    /** Widget colour ids derived from the scheme's UI colours (72 entries). */
    std::map<int, juce::Colour> getColorMap(const ColourScheme& scheme) const override;

    /** A logo in the current scheme's colours (UI colours 2005, 2006, 2007); null when its artwork
        cannot be read. The caller owns the result. */
    std::unique_ptr<juce::Drawable> getThemedLogo(PZLogoId id) const;

    /** The default UI colours, keyed by UI colour id. */
    static const Palette& getDefaultPalette();

    /** Placeholder fills of the logo artwork, replaced by UI colours 2005 and 2007. */
    static constexpr juce::uint32 logoPrimaryPlaceholder = 0xff223456;
    static constexpr juce::uint32 logoAccentPlaceholder = 0xff123456;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlixSharedLookAndFeel)
};

} // namespace pz::View::Presentation
