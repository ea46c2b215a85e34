#pragma once

#include "app/JuceIncludes.h"
#include "view/HookedComponentT.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace pz::View::Components
{

/** Drawing variant of a button; only the toggle variant changes behaviour (its accessibility role),
    and the corner variant has a hot-spot in its bottom-right corner that never clicks the button. */
enum ButtonType : int
{
    StandardButton = 0,
    ToggleButtonType = 1,
    CornerHotSpotButton = 2,
    CheckMarkButton = 3,
    RadioMarkButton = 4,
    ProductTabButton = 5,
    SideBarButton = 6
};

/** Preset of caption, icons and toggle behaviour applied by Button::SetClass. Values without a
    name (1-6, 18, 21-23) have no setup of their own; some of them only change the drawing. */
enum ButtonClass : int
{
    PlainButton = 0,
    CancelButton = 7,
    HelpButton = 8,
    SignInButton = 9,
    DisclosureButton = 10,
    ChevronLeftButton = 11,
    ChevronRightButton = 12,
    ChevronUpButton = 13,
    EdgeArrowLeftButton = 14,
    EdgeArrowUpButton = 15,
    AccentSymbolButton = 16,
    SwitchButton = 17,
    UnderlinedButton = 19,
    ImageBesideTextButton = 20,
    HoverIconButton = 21,
    HoverIconButton2 = 22,
    HoverIconButton3 = 23
};

/** The program's one button class: a framework button with a preset (ButtonClass), a drawing
    variant (ButtonType), a normal and a toggled image, and the metrics its look and feel draws it
    with. It paints itself entirely through the shared look and feel.

    Images are private copies of what they were set from, so recolouring a button's image never
    touches a drawable that others share. */
class Button : public HookedComponentT<juce::Button>
{
public:
    enum ColourIds : int
    {
        backgroundColourId = 0x30000600,
        backgroundOnColourId = 0x30000601,
        textColourId = 0x30000602,
        textOnColourId = 0x30000603,
        imageColourId = 0x30000604,
        imageOnColourId = 0x30000605,
        imageAccentColourId = 0x30000606,
        imageAccentOnColourId = 0x30000607
    };

    /** styleFlags bits read by the drawing. */
    enum StyleFlags : int
    {
        flatStyle = 1,
        outlinedStyle = 2,
        toggledImageStyle = 4
    };

    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;
        virtual void drawButtonBackground(juce::Graphics&, const Button&, bool isMouseOver,
                                          bool isButtonDown) = 0;
        virtual void drawButtonContent(juce::Graphics&, const Button&,
                                       const std::unique_ptr<juce::Drawable>& image,
                                       const juce::String& text) const = 0;
    };

    Button();
    explicit Button(ButtonClass preset);
    /** The name is the framework button's name and its caption. */
    explicit Button(const juce::String& name);
    ~Button() override;

    /** Applies a preset; the class the button already has changes nothing. */
    void SetClass(ButtonClass preset);
    ButtonClass getButtonClass() const noexcept { return buttonClass; }

    /** The image becomes a copy of the drawable; null keeps the image there is. A switch keeps no
        image at all. */
    void SetImage(std::shared_ptr<juce::Drawable> drawable);

    /** The image of an embedded data block, through the image cache. */
    void SetImage(const void* data, size_t size);

    const std::unique_ptr<juce::Drawable>& getImage() const noexcept { return image; }
    const std::unique_ptr<juce::Drawable>& getToggledImage() const noexcept { return toggledImage; }

    /** The toggled image while on (when there is one), else the normal image; may be null. */
    const std::unique_ptr<juce::Drawable>& getShownImage() const noexcept;

    /** The content inset: padding when set, else min(width, height) x paddingRatio. */
    float getEffectivePadding() const noexcept;

    void paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void colourChanged() override;
    void buttonStateChanged() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    /** The corner square of a corner hot-spot button, in local coordinates. */
    juce::Rectangle<float> getCornerHotSpot() const noexcept;

    // Called after a click, with the click's modifier keys.
    std::function<void(const juce::ModifierKeys&)> onClickWithModifiers;
    // Corner hot-spot buttons only: a release in the corner square or of a popup-menu press.
    std::function<void(const juce::MouseEvent&)> onCornerMouseUp;

    ButtonType buttonType = StandardButton;
    std::optional<float> padding;
    float paddingRatio = 0.1f;
    int styleFlags = 0;
    /** 0 lets a button taller than wide stack its image above its caption. */
    int contentLayout = 1;
    float cornerRadius = 4.0f;
    bool useIconSize = true;
    bool showImage = true;
    float iconSize = 16.0f;
    /** Recolouring of the shown image on a state change (toggle off, toggle on); 0 is opaque black. */
    std::array<juce::uint32, 2> imageStateColours{0, 0};
    /** 2 places the image at the left of its caption. */
    int imagePosition = 0;
    int textJustification = juce::Justification::centred;

protected:
    void internalClickCallback(const juce::ModifierKeys& mods) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void setCaption(const juce::String& caption);
    void applyIconPreset(ButtonClass preset);
    void applyIconColours();
    void applyAccentColours();
    bool startedInCorner(const juce::MouseEvent& e) const;

    ButtonClass buttonClass = PlainButton;
    std::unique_ptr<juce::Drawable> image;
    std::unique_ptr<juce::Drawable> toggledImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Button)
};

} // namespace pz::View::Components
