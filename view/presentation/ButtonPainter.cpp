/*
 * Paints the toolkit's Button for the shared look and feel in two passes. drawBackground works out
 * one face colour from the button class, type, state and style flags, then draws the shape for the
 * button type. drawContent tints and places the image and draws the caption. drawContent first
 * lays out the caption with balanced line lengths, then passes that layout's height to
 * layoutContent, which decides whether the image, the caption or both are drawn, and where. A
 * button whose component hooks carry a style id gets no background here, and its content is drawn
 * by the look and feel's styled drawing instead.
 */
#include "view/presentation/ButtonPainter.h"

#include "view/ComponentHooks.h"
#include "view/components/Button.h"
#include "view/presentation/BalancedTextLayout.h"
#include "view/presentation/ColourRules.h"
#include "view/presentation/ControlPainter.h"
#include "view/presentation/DrawableTint.h"
#include "view/presentation/LookAndFeel.h"
#include "view/utils/IDpi.h"

namespace pz::View::Presentation
{

namespace
{
using Components::Button;

// True only when the button has component hooks and those hooks hold a style id.
bool isStyled(const Button& button)
{
    const auto* hooks = ComponentHooks::of(&button);
    return hooks != nullptr && hooks->getStyleId().has_value();
}

// The button class as an int, so it can be compared with the Components constants and tested
// against ranges of them.
int classOf(const Button& button)
{
    return static_cast<int>(button.getButtonClass());
}

// Every class numbered from DisclosureButton to EdgeArrowUpButton inclusive counts as an icon
// class, whatever lies between them.
bool isIconClass(int buttonClass)
{
    return buttonClass >= Components::DisclosureButton && buttonClass <= Components::EdgeArrowUpButton;
}

// Callers pass the off id of a colour pair, such as backgroundColourId; when on, the id one above
// it is used.
juce::Colour colourWithState(const Button& button, int colourId, bool on)
{
    return button.findColour(colourId + (on ? 1 : 0));
}

// layoutContent measures the caption with this same font, so the measured width matches the drawn
// width.
juce::Font captionFont()
{
    return juce::Font(ButtonPainter::captionFontHeight, juce::Font::plain);
}

// The track is filled, then outlined in its own colour at alpha 0x33, inset half a pixel so the
// 1-pixel stroke lands on pixel centres. The thumb has diameter h - 3 and sits 1.5 from the left
// edge when off, or from the right edge when on. It is white with a soft shadow, dimmed to alpha
// 0x66 when disabled. Example: w = 36 and h = 20 give d = 17, and an on thumb at x = 17.5.
void drawSwitch(juce::Graphics& g, float w, float h, float radius, juce::Colour colour, bool on, bool enabled)
{
    g.setColour(colour);
    g.fillRoundedRectangle(0.0f, 0.0f, w, h, radius);

    g.setColour(colour.withAlpha(static_cast<juce::uint8>(0x33)));
    g.drawRoundedRectangle(0.5f, 0.5f, juce::jmax(0.0f, w - 1.0f), juce::jmax(0.0f, h - 1.0f), radius, 1.0f);

    const auto d = h - 3.0f;
    const auto x = on ? w - d - 1.5f : 1.5f;
    juce::Path thumb;
    thumb.addEllipse(x, 1.5f, d, d);

    juce::DropShadow(juce::Colour(0x80000000), 2, {0, 0}).drawForPath(g, thumb);
    g.setColour(juce::Colours::white.withAlpha(static_cast<juce::uint8>(enabled ? 0xff : 0x66)));
    g.fillPath(thumb);
}
} // namespace

// Each step below modifies the colour left by the step before, so the order matters. For example,
// a hovered and pressed button is first faded to 70% alpha, then darkened to five sixths.
void ButtonPainter::drawBackground(juce::Graphics& g, const Button& button, bool isMouseOver,
                                   bool isButtonDown)
{
    // A styled button gets its whole look from drawContent's styled drawing, so nothing is painted
    // here.
    if (isStyled(button))
        return;

    const auto w = static_cast<float>(button.getWidth());
    const auto h = static_cast<float>(button.getHeight());
    const bool on = button.getToggleState();
    const bool enabled = button.isEnabled();
    const int buttonClass = classOf(button);
    const int type = button.buttonType;
    // Disclosure buttons never show a hover state on their background.
    const bool hover = isMouseOver && buttonClass != Components::DisclosureButton;
    const bool isSwitch = buttonClass == Components::SwitchButton;
    const int flags = button.styleFlags;

    // Check and radio marks use the image colour pair; every other type uses the background colour
    // pair.
    auto colour = type == Components::CheckMarkButton || type == Components::RadioMarkButton
                      ? colourWithState(button, Button::imageColourId, on)
                      : colourWithState(button, Button::backgroundColourId, on);

    // Disabled keeps 60% of the alpha: 255 becomes 153.
    if (!enabled)
        colour = ColourRules::multiplyAlpha(colour, 0.6f);

    // A switch discards the colour worked out so far. When on it takes the on background; when off
    // it takes the image colour scaled to two thirds, so a channel of 240 becomes 160. Its alpha
    // is then forced to 255 when enabled or 153 when disabled.
    if (isSwitch)
    {
        colour = on ? button.findColour(Button::backgroundOnColourId)
                    : ColourRules::scaleRgb(button.findColour(Button::imageColourId), 2, 3);
        colour = colour.withAlpha(static_cast<juce::uint8>(enabled ? 255 : 153));
    }

    // Hover keeps 70% of the alpha, rounded: 255 becomes 179.
    if (enabled && hover)
        colour = ColourRules::multiplyAlpha(colour, 0.7f);

    // Pressing scales each channel to five sixths, truncated: 240 becomes 200.
    if (enabled && isButtonDown)
        colour = ColourRules::scaleRgb(colour, 5, 6);

    // The face becomes transparent in four cases: a flat button neither hovered nor on, an icon
    // class, a flat toggled-image button while on, and an accent symbol button.
    const bool flat = (flags & Button::flatStyle) != 0;
    const bool flatWhileOn = flat && (flags & Button::toggledImageStyle) != 0;
    if ((flat && !(hover || on)) || isIconClass(buttonClass) || (flatWhileOn && on) ||
        buttonClass == Components::AccentSymbolButton)
        colour = juce::Colour();

    // Hover icon classes override everything above: they get a faint wash of the image colour at
    // alpha 0x26, and only while hovered.
    if (buttonClass >= Components::HoverIconButton && buttonClass <= Components::HoverIconButton3)
        colour = hover ? button.findColour(Button::imageColourId).withAlpha(static_cast<juce::uint8>(0x26))
                       : juce::Colour();

    g.setColour(colour);
    // A switch's corner radius is half its height, so its ends are fully round.
    auto radius = isSwitch ? h / 2.0f : button.cornerRadius;

    switch (type)
    {
    // Corner hot-spot: the face, plus on hover a triangle in the bottom-right corner with legs of
    // up to 5 pixels, clamped to the button's size. It is white when enabled and grey otherwise.
    // The face colour is restored afterwards for the switch drawing that may follow.
    case Components::CornerHotSpotButton:
        g.fillRoundedRectangle(0.0f, 0.0f, w, h, radius);
        if (hover)
        {
            const auto c = juce::jmin(w, 5.0f);
            const auto d = juce::jmin(h, 5.0f);
            juce::Path corner;
            corner.addTriangle(w - c - 1.0f, h - 1.0f, w - 1.0f, h - d - 1.0f, w - 1.0f, h - 1.0f);
            g.setColour(enabled ? juce::Colours::white : juce::Colours::grey);
            g.fillPath(corner);
            g.setColour(colour);
        }
        break;

    // Check mark: a filled box when on, a 1-pixel outline when off, both with corner 2. radius
    // also becomes 2 for any switch drawn after it.
    case Components::CheckMarkButton:
        if (on)
            g.fillRoundedRectangle(0.0f, 0.0f, w, h, 2.0f);
        else
            g.drawRoundedRectangle(0.0f, 0.0f, w, h, 2.0f, 1.0f);
        radius = 2.0f;
        break;

    // Radio mark: a ring within the left 16 pixels, vertically centred. When on it is an 11-high
    // ellipse with a 5-pixel stroke, which reads as a thick dot; when off it is a 15-high ring
    // with a 1-pixel stroke.
    case Components::RadioMarkButton:
        if (on)
            g.drawEllipse(2.5f, h / 2.0f - 5.5f, juce::jmax(0.0f, juce::jmin(w, 16.0f) - 5.0f), 11.0f, 5.0f);
        else
            g.drawEllipse(0.5f, h / 2.0f - 7.5f, juce::jmax(0.0f, juce::jmin(w, 16.0f) - 1.0f), 15.0f, 1.0f);
        break;

    // Side bar: drawn only on hover, as a band inset 3 pixels top and bottom, at 10% alpha when on
    // or 50% when off. When on, a full-alpha 1-pixel bar also marks the left edge.
    case Components::SideBarButton:
        if (hover)
        {
            g.setColour(ColourRules::multiplyAlpha(colour, on ? 0.1f : 0.5f));
            g.fillRect(1.0f, 3.0f, juce::jmax(0.0f, w - 2.0f), juce::jmax(0.0f, h - 6.0f));
            if (on)
            {
                g.setColour(colour.withAlpha(static_cast<juce::uint8>(255)));
                g.fillRect(0.0f, 3.0f, 1.0f, juce::jmax(0.0f, h - 6.0f));
            }
            g.setColour(colour);
        }
        break;

    // The face is skipped for a switch, whose track drawSwitch paints, and wherever an earlier
    // step left it transparent.
    case Components::StandardButton:
    case Components::ToggleButtonType:
    case Components::ProductTabButton:
    default:
        if (!isSwitch && colour.getAlpha() != 0) // icon and flat buttons often have no face at all
            g.fillRoundedRectangle(0.0f, 0.0f, w, h, button.cornerRadius);
        break;
    }

    // The switch is painted last, over whatever the type drew; on a corner hot-spot it appears
    // only on hover.
    if (isSwitch && (type != Components::CornerHotSpotButton || hover))
        drawSwitch(g, w, h, radius, colour, on, enabled);
}

// A left strip of up to 20 pixels is kept clear for check and radio marks. The cases, in order:
// nothing to draw; caption only; image only; stacked (taller than wide with contentLayout 0), with
// the caption along the bottom; image beside text; otherwise image and measured caption as one
// centred group. If that group exceeds 90% of the width, the caption is dropped and the image is
// placed alone.
ButtonPainter::ContentLayout ButtonPainter::layoutContent(const Button& button, bool imageShown,
                                                          const juce::String& text, float captionHeight)
{
    ContentLayout result;

    const auto w = static_cast<float>(button.getWidth());
    const auto h = static_cast<float>(button.getHeight());
    const int type = button.buttonType;
    const float ox = type == Components::CheckMarkButton || type == Components::RadioMarkButton
                         ? juce::jmin(w, 20.0f)
                         : 0.0f;
    const float aw = w - ox;
    const float ah = h;
    const float p = button.getEffectivePadding();
    const float iconSize = button.iconSize;
    const bool hasCaption = text.isNotEmpty();
    const bool stacked = h > w && button.contentLayout == 0;

    // Without useIconSize the image fills the padded area. With it, each axis centres an iconSize
    // span, but starts at the padding edge when that lies past the centre position, and shrinks
    // the span to the padded extent. Example: aw = 40, p = 4, iconSize = 16 gives offset 12; the
    // inner start 4 is below 12, so x = 12 and width = 16.
    const auto imageOnly = [&]() -> juce::Rectangle<float>
    {
        if (!button.useIconSize)
            return {ox + p, p, juce::jmax(0.0f, aw - 2.0f * p), juce::jmax(0.0f, ah - 2.0f * p)};

        const auto place = [&](float offset, float innerStart, float innerExtent)
        {
            const float position =
                innerStart < offset
                    ? offset
                    : juce::jmin(innerStart, offset + juce::jmax(0.0f, iconSize - innerExtent));
            return std::pair{position, juce::jmin(iconSize, innerExtent)};
        };

        const auto [x, width] = place((aw - iconSize) / 2.0f, ox + p, juce::jmax(0.0f, aw - 2.0f * p));
        const auto [y, height] = place((ah - iconSize) / 2.0f, p, juce::jmax(0.0f, ah - 2.0f * p));
        return {x, y, width, height};
    };

    // With neither caption nor image, both flags stay false and both rectangles stay empty.
    if (!hasCaption && !imageShown)
        return result;

    if (!imageShown)
    {
        // A caption alone spans the full height. A centred caption uses the full width; any other
        // justification keeps 8 pixels clear on each side.
        const float inset = button.textJustification == juce::Justification::centred ? 0.0f : 8.0f;
        result.text = {ox + inset, 0.0f, juce::jmax(0.0f, aw - 2.0f * inset), ah};
        result.drawText = true;
        return result;
    }

    result.drawImage = true;

    if (!hasCaption)
    {
        result.image = imageOnly();
        return result;
    }

    result.drawText = true;

    if (stacked)
    {
        // The caption height is the laid-out text height, capped at the button height, and the
        // image fills the padded space above it.
        const float th = juce::jmin(ah, captionHeight);
        result.text = {ox, ah - th, aw, th};
        result.image = {ox + p, p, juce::jmax(0.0f, aw - 2.0f * p), juce::jmax(0.0f, ah - th - 2.0f * p)};
        return result;
    }

    // Image beside text: a square of side iconSize, or the button height, on the left. It is
    // vertically centred unless the padding pushes it in, and the caption takes the remaining
    // width starting 2 pixels to its right.
    if (static_cast<int>(button.getButtonClass()) == Components::ImageBesideTextButton)
    {
        const float s = button.useIconSize ? iconSize : h;
        const float d = (ah - s) / 2.0f;
        const float e = juce::jmax(0.0f, ah - 2.0f * p);
        const float x = ox + p < d ? d : juce::jmin(ox + p, d + juce::jmax(0.0f, s - e));
        const float y = p < d ? d : juce::jmin(p, d + juce::jmax(0.0f, s - e));
        const float side = juce::jmin(s, e);
        result.image = {x, y, side, side};
        result.text = {result.image.getRight() + 2.0f, 0.0f, w - result.image.getRight() - 2.0f, h};
        return result;
    }

    // m is the margin that centres a group made of the image, a 4-pixel gap and the measured
    // caption. Example: w = 100, s = 20 and text 40 wide give m = 18 and group = 64.
    const float textWidth = captionFont().getStringWidthFloat(text);
    const float s = button.useIconSize ? iconSize : h;
    const float m = (w - (s + 4.0f + textWidth)) / 2.0f;
    const float group = juce::jmax(0.0f, w - 2.0f * m);
    const float d = button.useIconSize ? (ah - iconSize) / 2.0f : p;

    // Unless imagePosition is 2, the image sits at the right end of the group, inset by d. The
    // caption ends 4 pixels before the image and is clipped to the space on its left.
    if (button.imagePosition != 2)
    {
        const float q = button.useIconSize ? juce::jmin(group, ah - p) : juce::jmin(group, h);
        result.image = {m + group - q + d, d, juce::jmax(0.0f, q - 2.0f * d), juce::jmax(0.0f, h - 2.0f * d)};
        const float xi = juce::jmax(0.0f, result.image.getX());
        const float xe = xi - juce::jmin(xi, 4.0f);
        const float tw = juce::jmin(xe, textWidth);
        result.text = {xe - tw, 0.0f, tw, h};
    }
    else
    {
        // With imagePosition 2, the image is centred on x = m + d, and the caption starts up to 4
        // pixels after the image's right edge.
        const float q = button.useIconSize ? juce::jmin(group, ah) : juce::jmin(group, h);
        const float iw = juce::jmax(0.0f, q - 2.0f * d);
        result.image = {m + d - iw / 2.0f, d, iw, juce::jmax(0.0f, h - 2.0f * d)};
        const float r = juce::jmin(w, result.image.getRight());
        result.text = {r + juce::jmin(w - r, 4.0f), 0.0f, juce::jmax(0.0f, textWidth), h};
    }

    // Example: w = 100, an image 30 wide and text 65 wide give 95 > 90, so only the image is
    // drawn.
    if (result.image.getWidth() + textWidth > 0.9f * w)
    {
        result.drawText = false;
        result.text = {};
        result.image = imageOnly();
    }

    return result;
}

// A styled button is handed whole to the styled drawing, with its image, title, text, style id,
// state and connected edges. Otherwise the caption and image colours are chosen, the caption is
// laid out at the button's width, and layoutContent places both. The image is then drawn clipped
// to the rounded face, followed by the caption with an optional underline and, last, an outline.
void ButtonPainter::drawContent(const LookAndFeel& lf, juce::Graphics& g, const Button& button,
                                const std::unique_ptr<juce::Drawable>& image, const juce::String& text)
{
    const bool on = button.getToggleState();

    if (isStyled(button))
    {
        // isStyled has just confirmed that the hooks exist and hold a style id.
        const auto* hooks = ComponentHooks::of(&button);
        lf.drawPZComponent(g, Utils::IDpi::GetDefault(), PZButtonContentControl,
                           button.getLocalBounds().toFloat(), juce::Colour(), button.getImage().get(),
                           button.getTitle().toStdString(), button.getButtonText().toStdString(),
                           *hooks->getStyleId(), ControlPainter::stateOf(button, on),
                           static_cast<juce::Button::ConnectedEdgeFlags>(button.getConnectedEdgeFlags()));
        return;
    }

    const auto w = static_cast<float>(button.getWidth());
    const auto h = static_cast<float>(button.getHeight());
    const bool enabled = button.isEnabled();
    const int buttonClass = classOf(button);
    const int flags = button.styleFlags;
    const float textAlpha = enabled ? 1.0f : 0.5f;
    const float imageOpacity = enabled ? 1.0f : 0.4f;

    auto textColour = button.findColour(Button::textColourId);
    // When on, plain and image-beside-text buttons take the text-on colour, or the background-on
    // colour for side bar buttons. Every other class uses the background-on colour for its
    // caption.
    if (on)
        textColour =
            buttonClass == Components::PlainButton || buttonClass == Components::ImageBesideTextButton
                ? button.findColour(button.buttonType == Components::SideBarButton
                                        ? Button::backgroundOnColourId
                                        : Button::textOnColourId)
                : button.findColour(Button::backgroundOnColourId);
    // Flat buttons override this with the image colour pair.
    if ((flags & Button::flatStyle) != 0)
        textColour = colourWithState(button, Button::imageColourId, on);

    // The image colour changes only when on: flat buttons take the image-on colour, and
    // toggled-image buttons take the background colour. Flat wins when both flags are set.
    auto imageColour = button.findColour(Button::imageColourId);
    if (on && (flags & Button::flatStyle) != 0)
        imageColour = button.findColour(Button::imageOnColourId);
    else if (on && (flags & Button::toggledImageStyle) != 0)
        imageColour = button.findColour(Button::backgroundColourId);

    // The caption's alpha is replaced, not scaled: 255 when enabled, and 128 when disabled (255 ×
    // 0.5 rounded).
    const auto ink = textColour.withAlpha(static_cast<juce::uint8>(juce::roundToInt(255.0f * textAlpha)));

    juce::AttributedString caption;
    caption.append(text, captionFont(), ink);
    caption.setJustification(juce::Justification(button.textJustification));
    caption.setWordWrap(juce::AttributedString::byWord);

    // The caption is laid out before placement because layoutContent needs its height for stacked
    // buttons.
    const auto layout = BalancedTextLayout::create(caption, w);

    // An image counts as shown only if one exists and showImage is set; layoutContent may still
    // drop the caption.
    const bool imageShown = image != nullptr && button.showImage;
    const auto placed = layoutContent(button, imageShown, text, layout.getHeight());

    if (placed.drawImage)
    {
        // This is the same left strip layoutContent reserved, so the clip starts where the content
        // area does.
        const float ox = button.buttonType == Components::CheckMarkButton ||
                                 button.buttonType == Components::RadioMarkButton
                             ? juce::jmin(w, 20.0f)
                             : 0.0f;

        float opacity = imageOpacity;
        // These arrow-like classes ignore the enabled opacity and follow the button state: 0.5
        // pressed, 1 under the mouse, 0.6 otherwise.
        if (buttonClass == Components::DisclosureButton || buttonClass == Components::ChevronLeftButton ||
            buttonClass == Components::EdgeArrowLeftButton || buttonClass == Components::EdgeArrowUpButton)
        {
            const auto state = button.getState();
            opacity = state == juce::Button::buttonDown   ? 0.5f
                      : state == juce::Button::buttonOver ? 1.0f
                                                          : 0.6f;
        }

        // Clipping to a path keeps the clip's outer bounds, and a faded image is drawn through a layer
        // as large as those bounds: clip to the content's rectangle first, so the layer stays small.
        const juce::Graphics::ScopedSaveState saved(g);
        const juce::Rectangle<float> contentArea(ox, 0.0f, w - ox, h);
        g.reduceClipRegion(contentArea.getSmallestIntegerContainer());
        juce::Path clip;
        clip.addRoundedRectangle(contentArea, button.cornerRadius);
        g.reduceClipRegion(clip);

        // The drawable is tinted in place, then fitted centred into the placed rectangle.
        DrawableTint::apply(*image, imageColour);
        image->drawWithin(g, placed.image, juce::RectanglePlacement::centred, opacity);
    }

    if (placed.drawText)
    {
        // The layout was computed for the full button width, and is drawn into whatever rectangle
        // layoutContent placed.
        layout.draw(g, placed.text);

        // The underline is at most 1 pixel thick and lies along the bottom of the caption
        // rectangle. It is as wide as the laid-out text but no wider than the rectangle, centred,
        // and drawn in the caption's ink.
        if (buttonClass == Components::UnderlinedButton)
        {
            const auto& t = placed.text;
            const float lineWidth = juce::jmin(layout.getWidth(), t.getWidth());
            const float thickness = juce::jmin(1.0f, t.getHeight());
            g.setColour(ink);
            g.fillRect(t.getX() + (t.getWidth() - layout.getWidth()) / 2.0f, t.getBottom() - thickness,
                       lineWidth, thickness);
        }
    }

    // Outlined buttons get a 1-pixel rectangle inset half a pixel. Its colour contrasts with a
    // fixed focus colour when the button has keyboard focus and is enabled, otherwise with the
    // background colour pair, and contrasts more strongly when disabled.
    if ((flags & Button::outlinedStyle) != 0)
    {
        const auto base = button.hasKeyboardFocus(true) && enabled
                              ? juce::Colour(0x000078d7)
                              : colourWithState(button, Button::backgroundColourId, on);
        juce::Path outline;
        outline.addRectangle(0.5f, 0.5f, juce::jmax(0.0f, w - 1.0f), juce::jmax(0.0f, h - 1.0f));
        g.setColour(base.contrasting(enabled ? 0.7f : 0.9f));
        g.strokePath(outline, juce::PathStrokeType(1.0f));
    }
}

} // namespace pz::View::Presentation
