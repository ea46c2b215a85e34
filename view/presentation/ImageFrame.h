#pragma once

#include "app/JuceIncludes.h"

namespace pz::View::Presentation
{

/** Draws embedded artwork by its whole frame (an SVG's view box) rather than by the bounds of its
    ink, so that a small mark keeps the margins its artwork gives it. */
class ImageFrame
{
public:
    /** The frame of the artwork: a composite's content area, else the bounds of its ink. */
    static juce::Rectangle<float> of(const juce::Drawable& drawable)
    {
        if (const auto* composite = dynamic_cast<const juce::DrawableComposite*>(&drawable))
            if (const auto area = composite->getContentArea(); !area.isEmpty())
                return area;

        return drawable.getDrawableBounds();
    }

    /** The frame scaled to fit the area with its proportions kept, centred on it. */
    static void drawWithin(const juce::Drawable& drawable, juce::Graphics& g, juce::Rectangle<float> area,
                           float opacity)
    {
        const auto frame = of(drawable);
        if (frame.isEmpty() || area.isEmpty())
            return;

        drawable.draw(
            g, opacity,
            juce::RectanglePlacement(juce::RectanglePlacement::centred).getTransformToFit(frame, area));
    }
};

} // namespace pz::View::Presentation
