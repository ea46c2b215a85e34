/*
 * Implements the program's button. A preset (SetClass) sets a caption, icons or toggle behaviour.
 * Images are held as private copies, so buttonStateChanged can recolour them in place. Painting
 * goes entirely through the look and feel's LookAndFeelMethods. Corner hot-spot buttons keep
 * presses in their bottom-right square, and popup-menu presses, from clicking the button, and
 * report the release through onCornerMouseUp instead.
 */
#include "view/components/Button.h"

#include "view/components/ButtonAccessibilityHandler.h"
#include "view/components/ButtonIcons.h"
#include "view/localization/Localizer.h"
#include "view/presentation/DrawableTint.h"
#include "view/presentation/ImageCache.h"
#include "view/presentation/PlixSharedLookAndFeel.h"

namespace pz::View::Components
{

namespace
{
using Presentation::DrawableTint;
using Presentation::ImageCache;

// Gives the drawable the image cache holds for this data block; gives null when there is no cache
// instance.
std::shared_ptr<juce::Drawable> cachedDrawable(const void* data, size_t size)
{
    auto* cache = ImageCache::getInstance();
    if (cache == nullptr)
        return {};

    return cache->getOrCreateCachedDrawable(data, size).drawable;
}

// In imageStateColours 0 stands for opaque black, so an unset entry still names a usable colour.
juce::Colour opaqueBlackForZero(juce::uint32 argb)
{
    return juce::Colour(argb == 0 ? 0xff000000 : argb);
}
} // namespace

Button::Button() : HookedComponentT<juce::Button>(juce::String()) {}

// Delegates first, so SetClass compares against PlainButton; Button(PlainButton) therefore adds
// nothing.
Button::Button(ButtonClass preset) : Button()
{
    SetClass(preset);
}

Button::Button(const juce::String& name) : HookedComponentT<juce::Button>(name)
{
    setButtonText(name);
}

Button::~Button() = default;

void Button::SetClass(ButtonClass preset)
{
    if (preset == buttonClass)
        return;

    // A new class only adds its own setup; the previous class's caption, images, flags and toggle
    // behaviour stay as they were.
    buttonClass = preset;

    // Classes with no branch here, such as 19 or 20, only store the class and repaint.
    if (preset == CancelButton)
        setCaption(Localization::Localizer::Get().getLocalString(Localization::CommonStrings::Cancel));
    else if (preset == HelpButton)
        setCaption(Localization::Localizer::Get().getLocalString(Localization::CommonStrings::Help));
    else if (preset == SignInButton)
        setCaption("Sign In");
    else if (ButtonIcons::forClass(preset).has_value())
        applyIconPreset(preset);
    else if (preset == AccentSymbolButton)
    {
        const auto symbol = ButtonIcons::accentSymbol();
        SetImage(symbol.data, symbol.size);
        // The flags are ORed into any the button already has.
        styleFlags |= flatStyle | toggledImageStyle;
        setClickingTogglesState(true);
        applyAccentColours();
    }
    else if (preset == SwitchButton)
        setClickingTogglesState(true);

    repaint();
}

void Button::setCaption(const juce::String& caption)
{
    if (getButtonText() != caption)
    {
        setButtonText(caption);
        repaint();
    }
}

void Button::applyIconPreset(ButtonClass preset)
{
    // Every icon preset toggles on click, so the shown icon flips between the normal and the
    // toggled icon.
    setClickingTogglesState(true);

    // The disclosure preset keeps its current contentLayout; all other icon presets set it to 1.
    if (preset != DisclosureButton)
        contentLayout = 1;

    const auto icons = *ButtonIcons::forClass(preset);
    const auto first = cachedDrawable(icons.image.data, icons.image.size);
    const auto second = cachedDrawable(icons.toggledImage.data, icons.toggledImage.size);

    // A missing cache or drawable leaves the existing image in place rather than clearing it.
    if (first != nullptr)
        image = DrawableTint::copyOf(*first);
    if (second != nullptr)
        toggledImage = DrawableTint::copyOf(*second);
    repaint();

    // Disclosure icons are drawn at 10 pixels instead of the default 16.
    if (preset == DisclosureButton)
        iconSize = 10.0f;

    applyIconColours();
}

void Button::applyIconColours()
{
    // Takes the colour from the parent's look and feel when the button already has a parent, else
    // from the default look and feel.
    const auto& lf = getParentComponent() != nullptr ? getParentComponent()->getLookAndFeel()
                                                     : juce::LookAndFeel::getDefaultLookAndFeel();
    const auto iconColour = lf.findColour(imageColourId);

    // On and off image colours get the same value and both backgrounds become transparent, so only
    // the icon itself changes with the toggle.
    setColour(imageOnColourId, iconColour);
    setColour(imageColourId, iconColour);
    setColour(backgroundColourId, juce::Colour());
    setColour(backgroundOnColourId, juce::Colour());
}

void Button::applyAccentColours()
{
    // Unlike the icon presets, the accent colours always come from the shared look and feel,
    // whatever the parent.
    const auto& lf = Presentation::GetPlixSharedLookAndFeel();
    setColour(imageOnColourId, lf.findColour(imageAccentOnColourId));
    setColour(imageColourId, lf.findColour(imageAccentColourId));
}

void Button::SetImage(std::shared_ptr<juce::Drawable> drawable)
{
    // Switches ignore images; a null drawable keeps the current image but still repaints.
    if (buttonClass != SwitchButton && drawable != nullptr)
        image = DrawableTint::copyOf(*drawable);

    repaint();
}

void Button::SetImage(const void* data, size_t size)
{
    SetImage(cachedDrawable(data, size));
}

const std::unique_ptr<juce::Drawable>& Button::getShownImage() const noexcept
{
    return getToggleState() && toggledImage != nullptr ? toggledImage : image;
}

float Button::getEffectivePadding() const noexcept
{
    // For example, a 40 x 24 button with no padding set and the default ratio of 0.1 gets 2.4.
    return padding.value_or(static_cast<float>(juce::jmin(getWidth(), getHeight())) * paddingRatio);
}

void Button::paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    auto* methods = dynamic_cast<LookAndFeelMethods*>(&getLookAndFeel());
    jassert(methods != nullptr); // buttons are drawn by the shared look and feel only
    if (methods == nullptr)
        return;

    methods->drawButtonBackground(g, *this, isMouseOver, isButtonDown);
    methods->drawButtonContent(g, *this, getShownImage(), getButtonText());
}

void Button::colourChanged()
{
    repaint();
}

void Button::buttonStateChanged()
{
    const auto& shown = getShownImage();
    if (shown == nullptr)
        return;

    // While on, the shown image is recoloured from imageStateColours[1] to imageStateColours[0],
    // and while off the other way round; with both entries 0 this replaces black with black.
    const auto state = getToggleState() ? 1u : 0u;
    const auto from = opaqueBlackForZero(imageStateColours[state]);
    const auto to = opaqueBlackForZero(imageStateColours[1u - state]);

    // When the first colour is not found, opaque black is replaced instead, the colour the
    // embedded icons are drawn in.
    if (!shown->replaceColour(from, to))
        shown->replaceColour(juce::Colour(0xff000000), to);
}

juce::Rectangle<float> Button::getCornerHotSpot() const noexcept
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    // The square is at most 5 x 5 and sits 1 pixel in from the bottom and right edges; a 100 x 30
    // button gives (94, 24, 5, 5).
    const auto c = juce::jmin(w, 5.0f);
    const auto d = juce::jmin(h, 5.0f);
    return {w - c - 1.0f, h - d - 1.0f, c, d};
}

bool Button::startedInCorner(const juce::MouseEvent& e) const
{
    // Tests where the press began, so a drag out of the corner still counts as started there.
    return getCornerHotSpot().contains(e.getMouseDownPosition().toFloat());
}

void Button::mouseDown(const juce::MouseEvent& e)
{
    // Such a press never reaches the base class, so no click starts for it.
    if (buttonType == CornerHotSpotButton && (e.mods.isPopupMenu() || startedInCorner(e)))
        return;

    HookedComponentT<juce::Button>::mouseDown(e);
}

void Button::mouseUp(const juce::MouseEvent& e)
{
    // Without an onCornerMouseUp handler the release goes to the base class as usual.
    if (buttonType == CornerHotSpotButton && (e.mods.isPopupMenu() || startedInCorner(e)) && onCornerMouseUp)
    {
        onCornerMouseUp(e);
        return;
    }

    HookedComponentT<juce::Button>::mouseUp(e);
}

void Button::internalClickCallback(const juce::ModifierKeys& mods)
{
    // A click handler may delete this button.
    const juce::Component::SafePointer<Button> alive(this);

    HookedComponentT<juce::Button>::internalClickCallback(mods);

    // Checked after the base call because the click handlers that run there may delete the button;
    // onClickWithModifiers therefore fires after them.
    if (alive != nullptr && onClickWithModifiers)
        onClickWithModifiers(mods);
}

std::unique_ptr<juce::AccessibilityHandler> Button::createAccessibilityHandler()
{
    // The handler reads buttonType when it is constructed.
    return std::make_unique<ButtonAccessibilityHandler>(*this);
}

} // namespace pz::View::Components
