#pragma once

#include "view/components/Button.h"
#include "view/components/FlowLayoutPanelEx.h"
#include "view/components/Label.h"
#include "view/components/Panel.h"
#include "view/presentation/LookAndFeel.h"
#include "view/presentation/Palette.h"
#include "view/utils/RefCounted.h"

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
    the colour map that turns the scheme's UI colours into widget colour ids, the embedded default
    font, and the drawing of the toolkit's own widgets (labels, buttons, panels, knobs, tooltips).

    The default font and typeface are shared by all instances: the first live instance builds them
    and the last one frees them. */
class PlixSharedLookAndFeel : public LookAndFeel,
                              public Components::Button::LookAndFeelMethods,
                              public Components::Label::LookAndFeelMethods,
                              public Components::Panel::LookAndFeelMethods,
                              public Components::FlowLayoutPanelEx::LookAndFeelMethods,
                              public pz::Utils::RefCounted<PlixSharedLookAndFeel>
{
public:
    /** Without an id the look and feel uses the default scheme id (Dark). */
    explicit PlixSharedLookAndFeel(std::optional<ColorSchemeId> schemeId = std::nullopt);
    ~PlixSharedLookAndFeel() override;

    using juce::LookAndFeel_V4::drawButtonBackground;
    using juce::LookAndFeel_V4::drawLabel;

    /** Draws an own label: a styled one by the styled drawing, else background, text and outline in
        the framework label's colours (its editing colours while it is being edited). */
    void drawLabel(juce::Graphics& g, Components::Label& label) const override;

    /** Draws an own button's background for its type and state; nothing for a styled button. */
    void drawButtonBackground(juce::Graphics& g, const Components::Button& button, bool isMouseOver,
                              bool isButtonDown) override;

    /** Draws an own button's image and caption. */
    void drawButtonContent(juce::Graphics& g, const Components::Button& button,
                           const std::unique_ptr<juce::Drawable>& image,
                           const juce::String& text) const override;

    /** The shared 12-pixel default font. */
    virtual juce::Font getTooltipFont() const;

    void drawPanelBackground(juce::Graphics& g, Components::Panel& panel) override;

    /** A rotary knob: a faint body, the value arc (from the middle of the range when bipolar) and a
        pointer. Without a slider the arc takes this look and feel's colour. */
    virtual void drawKnob(juce::Graphics& g, juce::Rectangle<int> bounds, float sliderPos, float startAngle,
                          float endAngle, bool isBipolar, juce::Slider* slider);

    /** A tooltip's text, justified, in the tooltip font, with balanced lines at most 400 wide. */
    juce::TextLayout layoutTooltipText(const juce::String& text, juce::Colour colour) const;

    /** The embedded default font's family name; empty while no instance lives. */
    static juce::String getDefaultFontTypefaceName() { return sm_defaultFontTypefaceName; }
    static juce::Typeface::Ptr getDefaultFontTypeface() { return sm_defaultFontTypeface; }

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
    static inline juce::String sm_defaultFontTypefaceName;
    static inline juce::Typeface::Ptr sm_defaultFontTypeface;
    static inline std::unique_ptr<juce::Font> sm_fontDefault;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlixSharedLookAndFeel)
};

/** The default look and feel as the shared look and feel; throws std::runtime_error when the default
    is of another class. */
PlixSharedLookAndFeel& GetPlixSharedLookAndFeel();

} // namespace pz::View::Presentation
