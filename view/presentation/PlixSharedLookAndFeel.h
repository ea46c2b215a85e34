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

    using LookAndFeel::drawLabel;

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

    // ---- the framework's widgets, drawn in the shared look -------------------------------------

    int getDefaultScrollbarWidth() override;
    void drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                       bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                       bool isMouseDown) override;

    juce::Path getTickShape(float height) override;
    void playAlertSound() override;

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool isMouseOver, bool isButtonDown) override;
    juce::Font getTextButtonFont(juce::TextButton& button, int buttonHeight) override;
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted,
                          bool isDown) override;
    void drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                     bool ticked, bool isEnabled, bool isHighlighted, bool isDown) override;

    void fillTextEditorBackground(juce::Graphics& g, int width, int height,
                                  juce::TextEditor& editor) override;
    void drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;

    void drawFileBrowserRow(juce::Graphics& g, int width, int height, const juce::File& file,
                            const juce::String& filename, juce::Image* icon, const juce::String& sizeText,
                            const juce::String& timeText, bool isDirectory, bool isSelected, int itemIndex,
                            juce::DirectoryContentsDisplayComponent& list) override;

    void drawBubble(juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Point<float>& tip,
                    const juce::Rectangle<float>& body) override;

    juce::Font getPopupMenuFont() override;
    int getMenuWindowFlags() override;
    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    void drawPopupMenuSectionHeader(juce::Graphics& g, const juce::Rectangle<int>& area,
                                    const juce::String& name) override;
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardHeight,
                                   int& idealWidth, int& idealHeight) override;
    /** The menu item drawing; the flat variant below builds an item from its arguments and draws the
        same way. */
    void drawPopupMenuItemWithOptions(juce::Graphics& g, const juce::Rectangle<int>& area, bool isHighlighted,
                                      const juce::PopupMenu::Item& item,
                                      const juce::PopupMenu::Options& options) override;
    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                           const juce::String& text, const juce::String& shortcutKeyText,
                           const juce::Drawable* icon, const juce::Colour* textColour) override;

    void drawMenuBarBackground(juce::Graphics& g, int width, int height, bool isMouseOverBar,
                               juce::MenuBarComponent& bar) override;
    juce::Font getMenuBarFont(juce::MenuBarComponent& bar, int itemIndex,
                              const juce::String& itemText) override;
    void drawMenuBarItem(juce::Graphics& g, int width, int height, int itemIndex,
                         const juce::String& itemText, bool isMouseOverItem, bool isMenuOpen,
                         bool isMouseOverBar, juce::MenuBarComponent& bar) override;

    void drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont(juce::ComboBox& box) override;
    juce::Label* createComboBoxTextBox(juce::ComboBox& box) override;
    void positionComboBoxText(juce::ComboBox& box, juce::Label& label) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu(juce::ComboBox& box, juce::Label& label) override;
    void drawComboBoxTextWhenNothingSelected(juce::Graphics& g, juce::ComboBox& box,
                                             juce::Label& label) override;

    juce::Font getLabelFont(juce::Label& label) override;
    juce::BorderSize<int> getLabelBorderSize(juce::Label& label) override;

    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float startAngle, float endAngle, juce::Slider& slider) override;
    juce::Font getSliderPopupFont(juce::Slider& slider) override;

    juce::Rectangle<int> getTooltipBounds(const juce::String& text, juce::Point<int> screenPos,
                                          juce::Rectangle<int> parentArea) override;
    void drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height) override;

    void drawStretchableLayoutResizerBar(juce::Graphics& g, int w, int h, bool isVerticalBar,
                                         bool isMouseOver, bool isMouseDragging) override;

    void drawTabButton(juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver,
                       bool isMouseDown) override;
    void drawTabButtonText(juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver,
                           bool isMouseDown) override;
    void drawTabbedButtonBarBackground(juce::TabbedButtonBar& bar, juce::Graphics& g) override;
    void drawTabAreaBehindFrontButton(juce::TabbedButtonBar& bar, juce::Graphics& g, int w, int h) override;

    void drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent& header,
                               const juce::String& columnName, int columnId, int width, int height,
                               bool isMouseOver, bool isMouseDown, int columnFlags) override;

    void drawCallOutBoxBackground(juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                  juce::Image& cachedImage) override;

    /** The shared 12-pixel plain font in the embedded default typeface. */
    static juce::Font getDefaultFont();

    /** The tick of tick boxes, a 17 x 16 single-colour image from the image cache; null when it
        cannot be read. */
    static std::shared_ptr<juce::Drawable> getTickImage();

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
