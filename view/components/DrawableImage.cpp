/*
 * Draws the held drawable fitted into an inset rounded-rectangle clip, and answers the drawable
 * queries from that held copy.
 */
#include "view/components/DrawableImage.h"

namespace pz::View::Components
{

DrawableImage::DrawableImage() = default;
DrawableImage::~DrawableImage() = default;

void DrawableImage::paint(juce::Graphics& g)
{
    if (drawable == nullptr)
        return;

    // Clamped at zero, so an inset larger than half the size gives an empty area rather than a
    // negative one.
    const int w = juce::jmax(getWidth() - 2 * inset, 0);
    const int h = juce::jmax(getHeight() - 2 * inset, 0);
    const juce::Rectangle<float> area(static_cast<float>(inset), static_cast<float>(inset),
                                      static_cast<float>(w), static_cast<float>(h));

    juce::Path clip;
    clip.addRoundedRectangle(area, cornerSize);

    // Restores the clip after drawing, so the reduction does not reach later painting on the same
    // context.
    const juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(clip);
    drawable->drawWithin(g, area, juce::RectanglePlacement(placement), 1.0f);
}

void DrawableImage::parentHierarchyChanged()
{
    // Neither the one-time set-up of own views nor the framework's resizing to the picture.
}

std::unique_ptr<juce::Drawable> DrawableImage::createCopy() const
{
    return drawable != nullptr ? drawable->createCopy() : nullptr;
}

juce::Path DrawableImage::getOutlineAsPath() const
{
    return drawable != nullptr ? drawable->getOutlineAsPath() : juce::Path();
}

juce::Rectangle<float> DrawableImage::getDrawableBounds() const
{
    // Reports the component's own local bounds, not those of the picture.
    return getLocalBounds().toFloat();
}

} // namespace pz::View::Components
