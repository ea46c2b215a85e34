/*
 * Draws the debug overlay: a faint frame and both diagonals across the component, a faint box
 * centred on it, and the class name centred in the part of it that can be seen, which visibleArea
 * works out from the ancestors and the siblings in front.
 */
#include "platform/windows/DebugOverlay.h"

#include <cmath>

namespace pz::View
{

bool s_showDebugOverlay = false;

void DebugOverlay::draw(const juce::Component& component, juce::Graphics& g, const std::string& className)
{
    const auto w = static_cast<float>(component.getWidth());
    const auto h = static_cast<float>(component.getHeight());
    const auto name = juce::String::fromUTF8(className.c_str(), static_cast<int>(className.size()));

    g.setColour(juce::Colour(faintColour));
    g.drawRect(juce::Rectangle<float>(0.0f, 0.0f, w, h), 1.0f);
    g.drawLine(0.0f, 0.0f, w, h);
    g.drawLine(0.0f, h, w, 0.0f);

    // The box is the name's width rounded up plus 4 pixels: a 41.3-pixel name gives a 46-pixel
    // box. The box is centred on the whole component, the text on its visible part, so the two can
    // differ.
    const float box = std::ceil(g.getCurrentFont().getStringWidthFloat(name)) + 4.0f;
    g.fillRect(juce::Rectangle<float>((w - box) * 0.5f, (h - nameBoxHeight) * 0.5f, box, nameBoxHeight));

    g.setColour(juce::Colour(nameColour));
    g.drawText(name, visibleArea(component), juce::Justification::centred, true);
}

juce::Rectangle<int> DebugOverlay::visibleArea(const juce::Component& component)
{
    auto area = component.getLocalBounds();
    // Each ancestor's bounds are turned into the component's coordinates and cut from the area.
    for (auto* ancestor = component.getParentComponent(); ancestor != nullptr;
         ancestor = ancestor->getParentComponent())
        area = area.getIntersection(component.getLocalArea(ancestor, ancestor->getLocalBounds()));

    auto* parent = component.getParentComponent();
    if (area.isEmpty() || parent == nullptr)
        return area;

    juce::RectangleList<int> uncovered(area);
    const int count = parent->getNumChildComponents();
    // Only siblings after it in child order are drawn in front, and only visible, opaque ones hide
    // it.
    for (int i = parent->getIndexOfChildComponent(&component) + 1; i < count; ++i)
        if (auto* sibling = parent->getChildComponent(i); sibling->isVisible() && sibling->isOpaque())
            uncovered.subtract(component.getLocalArea(parent, sibling->getBounds()));

    // One enclosing rectangle of what is left: a hole in the middle still gives the full outer
    // extent.
    return uncovered.getBounds();
}

} // namespace pz::View
