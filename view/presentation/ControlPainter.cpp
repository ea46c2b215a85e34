/*
 * Draws controls in the styled way for the shared look and feel. A style, looked up by style id
 * and control state, supplies colours, border, padding, indicator, image placement and font.
 * drawControl paints background, border, indicator, image and then title and text, in that order,
 * into shrinking areas. stateOf turns a component into state flags, and controlColour derives
 * hover, pressed and disabled colours. Colour ids in a style are resolved on the default look and
 * feel.
 */
#include "view/presentation/ControlPainter.h"

#include "view/ComponentHooks.h"
#include "view/presentation/ColourRules.h"
#include "view/presentation/DrawableTint.h"
#include "view/presentation/ImageCache.h"
#include "view/presentation/LookAndFeel.h"
#include "view/utils/IDpi.h"

#include <StowportBinaryData.h>

namespace pz::View::Presentation
{

namespace
{
// The font id used when a style names none.
constexpr int defaultFontId = 4;

// An id of 0 is treated like no id at all.
std::optional<int> validId(const std::optional<int>& id)
{
    return id.has_value() && *id != 0 ? id : std::nullopt;
}

// The indicator used when the style sets none: the chevron (1) for drop-downs and combo boxes, the
// corner mark (3) for corner menus, and none for labels and button content.
int defaultIndicator(PZControlType type)
{
    switch (type)
    {
    case PZDropDownControl:
    case PZComboBoxControl:
        return 1;
    case PZCornerMenuControl:
        return 3;
    case PZLabelControl:
    case PZButtonContentControl:
        return 0;
    }

    return 0;
}

// Indicator 4 uses the down-arrow graphic; any other value uses the down chevron. The result is
// empty when there is no image cache.
std::shared_ptr<juce::Drawable> indicatorIcon(int indicator)
{
    auto* cache = ImageCache::getInstance();
    if (cache == nullptr)
        return {};

    if (indicator == 4)
        return cache
            ->getOrCreateCachedDrawable(StowportBinaryData::arrowdown_svg,
                                        StowportBinaryData::arrowdown_svgSize)
            .drawable;

    return cache
        ->getOrCreateCachedDrawable(StowportBinaryData::chevrondown_svg,
                                    StowportBinaryData::chevrondown_svgSize)
        .drawable;
}
} // namespace

// A colour id that the default look and feel has not specified yields the fixed colour 0xffff0000.
juce::Colour ControlPainter::defaultLookAndFeelColour(int colourId)
{
    const auto& lf = juce::LookAndFeel::getDefaultLookAndFeel();
    return lf.isColourSpecified(colourId) ? lf.findColour(colourId) : juce::Colour(0xffff0000);
}

// Starts from the id's colour, or transparent if there is no id, and returns it unchanged in the
// normal state. In other states a transparent start falls back to base, and stays transparent if
// base is too. Disabled sets alpha to 0x80. Hover and pressed brighten when the reference's
// brightest channel is below half, and darken otherwise. Example: pressed with base (200, 40, 40)
// darkens by 0.25, so 200 becomes 160.
juce::Colour ControlPainter::controlColour(PZControlState state, const juce::Colour& base,
                                           const std::optional<int>& colourId)
{
    auto c = validId(colourId) ? defaultLookAndFeelColour(*colourId) : juce::Colour();

    if ((state & (PZStateMouseOver | PZStateMouseDown | PZStateDisabled)) == 0)
        return c;

    if (c.getAlpha() == 0)
    {
        if (base.getAlpha() == 0)
            return c;
        c = base;
    }

    if ((state & PZStateDisabled) != 0)
        return c.withAlpha(static_cast<juce::uint8>(0x80));

    const double amount = (state & PZStateMouseDown) != 0 ? 0.25 : 0.1;
    const auto& reference = base.getAlpha() != 0 ? base : c;
    const auto brightness = juce::jmax(reference.getRed(), reference.getGreen(), reference.getBlue()) / 255.0;

    return brightness < 0.5 ? ColourRules::brighter(c, amount) : ColourRules::darker(c, amount);
}

// Disabled beats pressed, and pressed beats hover; child components count for both mouse tests.
// The on or off flag is added to whichever state is chosen.
PZControlState ControlPainter::stateOf(const juce::Component& component, bool on)
{
    auto state = PZStateNormal;

    if (!component.isEnabled())
        state = PZStateDisabled;
    else if (component.isMouseButtonDown(true))
        state = PZStateMouseDown;
    else if (component.isMouseOver(true))
        state = PZStateMouseOver;

    return state | (on ? PZStateOn : PZStateOff);
}

// The image side is a fraction of the bounds' smaller side: 0.9 at or below lo, 0.55 at or above
// hi, and linear in between. Example with lo = 14 and hi = 20: m = 17 gives 0.9 - 0.35 × 0.5 =
// 0.725, a side of about 12.3.
float ControlPainter::imageSide(const juce::Rectangle<float>& bounds, const Utils::IDpi& dpi)
{
    const auto m = juce::jmin(bounds.getWidth(), bounds.getHeight());
    const auto lo = dpi.AdjustEx(14.0f);
    const auto hi = dpi.AdjustEx(20.0f);

    float scale = 0.9f - 0.35f * (m - lo) / (hi - lo);
    if (m > hi)
        scale = 0.55f;
    else if (m < lo)
        scale = 0.9f;

    return m * scale;
}

// Style ids below 2 draw nothing. The background colour is derived from the caller's colour, and
// the foreground is derived with that background as its base.
void ControlPainter::drawControl(const LookAndFeel& lf, juce::Graphics& g, const Utils::IDpi& dpi,
                                 PZControlType type, const juce::Rectangle<float>& bounds,
                                 const juce::Colour& colour, juce::Drawable* image, const std::string& title,
                                 const std::string& text, int styleId, PZControlState state,
                                 juce::Button::ConnectedEdgeFlags edges)
{
    if (styleId < 2)
        return;

    const auto& style = lf.GetPZControlStyle(styleId, state);
    const auto borderColour =
        validId(style.borderColourId) ? defaultLookAndFeelColour(*style.borderColourId) : juce::Colour();
    const auto background = lf.getPZControlColor(state, colour, style.backgroundColourId);
    const auto foreground = lf.getPZControlColor(state, background, style.foregroundColourId);

    const auto x = bounds.getX();
    const auto y = bounds.getY();
    const auto w = bounds.getWidth();
    const auto h = bounds.getHeight();

    if (background.getAlpha() != 0)
    {
        g.setColour(background);

        // Shape 1 is a circle whose diameter is the smaller side, placed at the top-left of the
        // bounds rather than centred.
        if (style.shape == 1)
        {
            const auto diameter = juce::jmax(0.0f, juce::jmin(w, h));
            g.fillEllipse(x, y, diameter, diameter);
        }
        else if (edges == 15)
        {
            g.fillRect(bounds);
        }
        else
        {
            // A corner is rounded only when neither edge meeting there is connected. For example,
            // a control connected on the left keeps only its two right corners round.
            const bool left = (edges & juce::Button::ConnectedOnLeft) != 0;
            const bool right = (edges & juce::Button::ConnectedOnRight) != 0;
            const bool top = (edges & juce::Button::ConnectedOnTop) != 0;
            const bool bottom = (edges & juce::Button::ConnectedOnBottom) != 0;
            const auto corner = dpi.AdjustEx(2.5f);

            juce::Path shape;
            shape.addRoundedRectangle(x, y, w, h, corner, corner, !(left || top), !(right || top),
                                      !(left || bottom), !(right || bottom));
            g.fillPath(shape);
        }
    }

    const auto border = dpi.AdjustEx(style.border);
    const auto borderSum = border.getTop() + border.getLeft() + border.getBottom() + border.getRight();

    // The border is drawn only when its widths sum to non-zero and its colour is not transparent,
    // within a 1-pixel inset of the bounds.
    if (borderSum != 0.0f && borderColour.getAlpha() != 0)
    {
        const juce::Rectangle<float> outer(x + 1.0f, y + 1.0f, juce::jmax(0.0f, w - 2.0f),
                                           juce::jmax(0.0f, h - 2.0f));
        g.setColour(borderColour);

        // With all four widths positive, a rounded outline is stroked at the left width. Otherwise
        // the ring between the outer rectangle and the inset inner one is filled.
        if (border.getTop() > 0.0f && border.getLeft() > 0.0f && border.getBottom() > 0.0f &&
            border.getRight() > 0.0f)
        {
            g.drawRoundedRectangle(outer, dpi.AdjustEx(2.0f), border.getLeft());
        }
        else
        {
            const juce::Rectangle<float> inner(outer.getX() + border.getLeft(),
                                               outer.getY() + border.getTop(),
                                               outer.getWidth() - border.getLeft() - border.getRight(),
                                               outer.getHeight() - border.getTop() - border.getBottom());
            // The saved state confines the excluded inner rectangle to this one fill.
            const juce::Graphics::ScopedSaveState saved(g);
            g.excludeClipRegion(inner.toNearestInt());
            g.fillRect(outer);
        }
    }

    // Content is the bounds less the border and then the padding, which defaults to 5 on each
    // side.
    const auto padding = dpi.AdjustEx(style.padding.value_or(juce::BorderSize<float>(5.0f)));
    auto content = padding.subtractedFrom(border.subtractedFrom(bounds));

    const auto indicator = style.indicator.value_or(defaultIndicator(type));
    // Chevron and arrow indicators take a square of side 12, 7 or 14 at the content's right,
    // vertically centred and tinted with the foreground. The content then loses that width plus
    // the right padding, even when no icon could be loaded.
    if (indicator == 1 || indicator == 2 || indicator == 4)
    {
        const auto side = dpi.AdjustEx(indicator == 1 ? 12.0f : indicator == 2 ? 7.0f : 14.0f);

        if (const auto icon = indicatorIcon(indicator))
        {
            DrawableTint::apply(*icon, foreground);
            icon->drawWithin(
                g,
                {content.getRight() - side, content.getY() + (content.getHeight() - side) / 2.0f, side, side},
                juce::RectanglePlacement::stretchToFit, 1.0f);
        }

        content.setRight(content.getRight() - side - padding.getRight());
    }
    else if (indicator == 3)
    {
        // The corner mark is a right triangle with 5-pixel legs, 3 in from the bottom-right of the
        // full bounds rather than the content.
        const auto r = x + w;
        const auto b = y + h;
        const auto a = dpi.AdjustEx(3.0f);
        const auto s = dpi.AdjustEx(5.0f);

        juce::Path mark;
        mark.addTriangle(r - a, b - a, r - a, b - a - s, r - a - s, b - a);
        g.setColour(validId(style.indicatorColourId) ? defaultLookAndFeelColour(*style.indicatorColourId)
                                                     : foreground);
        g.fillPath(mark);
    }

    auto textArea = content;

    // alwaysShowImage overrides hideImage.
    if (image != nullptr && (style.alwaysShowImage || !style.hideImage))
    {
        const auto q = imageSide(bounds, dpi);
        std::optional<juce::Rectangle<float>> square;

        // With no title and no text, the image is centred in the content.
        if (title.empty() && text.empty())
        {
            square = juce::Rectangle<float>(q, q).withCentre(content.getCentre());
        }
        else
        {
            const auto gap = dpi.AdjustEx(5.0f);
            // Only the horizontal bits of the justification (mask 0x47) choose the placement, and
            // a missing justification gives 4, the centred case. Right or justified placements
            // leave square empty, so no image is drawn.
            const int placement =
                style.justification.has_value() ? (style.justification->getFlags() & 0x47) : 4;

            if (placement == juce::Justification::horizontallyCentred)
            {
                // The image, a gap and the title (or the text when there is no title), measured in
                // the style's font, form one group centred in the content. The text area is that
                // measured width plus 1, placed beside the image.
                const auto font = lf.getPZFont(dpi, style.fontId.value_or(defaultFontId));
                const auto measured = juce::String::fromUTF8(title.empty() ? text.c_str() : title.c_str());
                const auto textWidth = font.getStringWidthFloat(measured);
                const auto total = q + gap + textWidth;

                square = juce::Rectangle<float>(content.getX() + (content.getWidth() - total) / 2.0f,
                                                content.getY() + (content.getHeight() - q) / 2.0f, q, q);
                textArea = {square->getX() + q + gap, content.getY(), textWidth + 1.0f, content.getHeight()};
            }
            else if (placement == juce::Justification::left)
            {
                // Left: the image sits at the content's left edge, and the text takes what remains
                // after the gap.
                square = juce::Rectangle<float>(content.getX(),
                                                content.getY() + (content.getHeight() - q) / 2.0f, q, q);
                const auto textX = content.getX() + q + gap;
                textArea = {textX, content.getY(), juce::jmax(0.0f, content.getRight() - textX),
                            content.getHeight()};
            }
        }

        if (square.has_value())
        {
            // The caller's drawable is tinted in place with the foreground colour.
            DrawableTint::apply(*image, foreground);
            image->drawWithin(g, *square, juce::RectanglePlacement::stretchToFit, 1.0f);
        }
    }

    // Drawn with no separate title colour or title justification.
    if (!title.empty() || !text.empty())
        lf.drawPZTitleAndText(g, dpi, juce::String::fromUTF8(title.c_str()),
                              juce::String::fromUTF8(text.c_str()), textArea,
                              style.fontId.value_or(defaultFontId), style.justification, foreground,
                              style.singleLine, std::nullopt, std::nullopt);
}

void ControlPainter::drawLabel(const LookAndFeel& lf, juce::Graphics& g, const juce::Label& label)
{
    const auto* hooks = ComponentHooks::of(&label);
    // A label without hooks or a style id passes style id 0. A label is always reported as off.
    const int styleId = hooks != nullptr ? hooks->getStyleId().value_or(0) : 0;

    lf.drawPZComponent(g, Utils::IDpi::GetDefault(), PZLabelControl, label.getLocalBounds().toFloat(),
                       juce::Colour(), nullptr, label.getTitle().toStdString(), label.getText().toStdString(),
                       styleId, stateOf(label, false), juce::Button::ConnectedEdgeFlags(0));
}

// With singleLine true, only one line is drawn: the title if there is one, otherwise the text,
// centred by default and ending in an ellipsis when too long. Otherwise the title, a space and the
// text are joined in one attributed string that wraps by character.
void ControlPainter::drawTitleAndText(const LookAndFeel& lf, juce::Graphics& g, const Utils::IDpi& dpi,
                                      const juce::String& title, const juce::String& text,
                                      juce::Rectangle<float> area, int fontId,
                                      std::optional<juce::Justification> justification,
                                      const juce::Colour& colour, std::optional<bool> singleLine,
                                      std::optional<const juce::Colour> titleColour,
                                      std::optional<juce::Justification> titleJustification)
{
    const auto font = lf.getPZFont(dpi, fontId);

    if (singleLine == true)
    {
        g.setFont(font);
        g.setColour(colour);
        g.drawText(title.isNotEmpty() ? title : text, area,
                   justification.value_or(juce::Justification::centred), true);
        return;
    }

    juce::AttributedString attributed;
    attributed.setLineSpacing(0.0f);
    attributed.setWordWrap(juce::AttributedString::byChar);
    attributed.setJustification(juce::Justification::left);

    if (title.isNotEmpty())
    {
        const auto titleInk = titleColour.has_value() ? *titleColour : colour;
        attributed.append(title, font, titleInk);
        if (text.isNotEmpty())
            attributed.append(" ", font, titleInk);

        // A title whose justification differs from the main one is drawn alone first, in the same
        // area, and then cleared, so the text is laid out on its own.
        if (titleJustification.has_value() &&
            (!justification.has_value() || *justification != *titleJustification))
        {
            attributed.setJustification(*titleJustification);
            attributed.draw(g, area);
            attributed.clear();
        }
    }

    if (text.isNotEmpty())
        attributed.append(text, font, colour);

    // The main justification defaults to centred.
    attributed.setJustification(justification.value_or(juce::Justification::centred));

    juce::TextLayout layout;
    // The layout is limited to the area's width and height before it is drawn into the area.
    layout.createLayout(attributed, area.getWidth(), area.getHeight());
    layout.draw(g, area);
}

} // namespace pz::View::Presentation
