/*
 * Paints the framework's combo boxes for the shared look and feel. A box whose component hooks
 * carry a style id goes to the styled drawing, with a state worked out here. Any other box gets a
 * rounded fill that darkens with the mouse, plus a chevron from the image cache, tinted with the
 * arrow colour, on the right. drawTextWhenNothingSelected draws the placeholder text within the
 * label's bounds.
 */
#include "view/presentation/ComboBoxPainter.h"

#include "view/ComponentHooks.h"
#include "view/components/Button.h"
#include "view/components/ButtonIcons.h"
#include "view/presentation/ColourRules.h"
#include "view/presentation/DrawableTint.h"
#include "view/presentation/ImageCache.h"
#include "view/presentation/ImageFrame.h"
#include "view/presentation/LookAndFeel.h"
#include "view/utils/IDpi.h"

namespace pz::View::Presentation
{

namespace
{
// Disabled, pressed and hovered are checked in that order. The box is always reported as off, and
// a hovered box also carries the normal flag.
PZControlState styledState(const juce::ComboBox& box)
{
    if (!box.isEnabled())
        return PZStateDisabled | PZStateOff;
    if (box.isMouseButtonDown())
        return PZStateMouseDown | PZStateOff;
    if (box.isMouseOver())
        return PZStateMouseOver | PZStateNormal | PZStateOff;
    return PZStateNormal | PZStateOff;
}
} // namespace

bool ComboBoxPainter::isStyled(const juce::Component& component)
{
    const auto* hooks = ComponentHooks::of(&component);
    return hooks != nullptr && hooks->getStyleId().has_value();
}

// Returns an empty pointer when there is no image cache instance or no icon preset for the
// up-chevron class.
std::shared_ptr<juce::Drawable> ComboBoxPainter::arrowImage()
{
    auto* cache = ImageCache::getInstance();
    const auto icons = Components::ButtonIcons::forClass(Components::ChevronUpButton);
    if (cache == nullptr || !icons.has_value())
        return {};

    return cache->getOrCreateCachedDrawable(icons->toggledImage.data, icons->toggledImage.size).drawable;
}

// Hover scales each channel to five sixths, and pressing applies a further ten thirteenths. A
// channel of 255 under a pressed mouse goes to 212, then 163. A disabled box keeps its colour
// unchanged. Child components are not counted for either test.
juce::Colour ComboBoxPainter::fillColour(juce::ComboBox& box)
{
    auto colour = box.findColour(juce::ComboBox::backgroundColourId);

    if (box.isEnabled())
    {
        if (box.isMouseOver(false))
            colour = ColourRules::scaleRgb(colour, 5, 6);
        if (box.isMouseButtonDown(false))
            colour = ColourRules::scaleRgb(colour, 10, 13);
    }

    return colour;
}

void ComboBoxPainter::drawBox(const LookAndFeel& lf, juce::Graphics& g, int width, int height,
                              juce::ComboBox& box)
{
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);

    if (const auto* hooks = ComponentHooks::of(&box); hooks != nullptr && hooks->getStyleId().has_value())
    {
        lf.drawPZComponent(g, Utils::IDpi::GetDefault(), PZComboBoxControl, {0.0f, 0.0f, w, h},
                           juce::Colour(), nullptr, box.getTitle().toStdString(), box.getText().toStdString(),
                           *hooks->getStyleId(), styledState(box), juce::Button::ConnectedEdgeFlags(0));
        return;
    }

    // Inside a choice property component the fill has square corners; elsewhere the corner radius
    // is 4.
    const float corner =
        box.findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr ? 0.0f : 4.0f;
    g.setColour(fillColour(box));
    g.fillRoundedRectangle(0.0f, 0.0f, w, h, corner);

    if (const auto arrow = arrowImage())
    {
        DrawableTint::apply(*arrow, box.findColour(juce::ComboBox::arrowColourId));

        // The arrow sits in the rightmost strip of up to 24 pixels, inset 2 from the top and from
        // the strip's left, with 8 more pixels trimmed from its width. Example: width 100 and
        // height 24 give x 78, y 2, 12 wide and 20 high. It is drawn at 0.7 opacity, or 0.2 when
        // disabled.
        const int strip = juce::jmin(24, width);
        const juce::Rectangle<int> area(width - strip + 2, 2, juce::jmax(0, strip - juce::jmin(8, width) - 4),
                                        juce::jmax(0, height - 4));
        ImageFrame::drawWithin(*arrow, g, area.toFloat(), box.isEnabled() ? 0.7f : 0.2f);
    }
}

void ComboBoxPainter::drawTextWhenNothingSelected(juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    constexpr int nothingSelectedColourId = 0x30000300;

    // Uses the label's own font, in the label's bounds less 2 pixels at the bottom. The line count
    // is how many font heights fit, at least 1.
    const auto font = label.getLookAndFeel().getLabelFont(label);
    const auto area = label.getBounds().withTrimmedBottom(2);

    g.setColour(box.findColour(nothingSelectedColourId));
    g.setFont(font);
    g.drawFittedText(box.getTextWhenNothingSelected(), area, label.getJustificationType(),
                     juce::jmax(1, static_cast<int>(static_cast<float>(area.getHeight()) / font.getHeight())),
                     label.getMinimumHorizontalScale());
}

} // namespace pz::View::Presentation
