#pragma once

#include "app/JuceIncludes.h"
#include "view/PlixComponentT.h"

#include <memory>

namespace pz::View::Components
{

/** Shows a drawable clipped to a rounded rectangle, inset from its edges. The owner sets the fields
    directly and gives it its own copy of the picture. Like every drawable it takes no clicks, and it
    keeps the bounds its owner gives it (it never resizes itself to its picture). */
class DrawableImage : public PlixComponentT<juce::Drawable>
{
public:
    DrawableImage();
    ~DrawableImage() override;

    void paint(juce::Graphics& g) override;
    void parentHierarchyChanged() override;

    /** A copy of the wrapped drawable; null without one. */
    std::unique_ptr<juce::Drawable> createCopy() const override;
    /** The wrapped drawable's outline; empty without one. */
    juce::Path getOutlineAsPath() const override;
    juce::Rectangle<float> getDrawableBounds() const override;

    std::unique_ptr<juce::Drawable> drawable;
    /** Distance of the picture and its clip from every edge. */
    int inset = 0;
    float cornerSize = 0.0f;
    /** juce::RectanglePlacement flags. */
    int placement = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DrawableImage)
};

} // namespace pz::View::Components
