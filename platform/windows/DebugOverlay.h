#pragma once

#include "app/JuceIncludes.h"

#include <string>

namespace pz::View
{

/** Whether the toolkit's components draw their debug overlay. Off; nothing in the program turns
    it on. Message thread. */
extern bool s_showDebugOverlay;

/** A faint frame with both diagonals over a component and, in the middle of what can be seen of
    it, its class name. */
class DebugOverlay
{
public:
    static void draw(const juce::Component& component, juce::Graphics& g, const std::string& className);

    /** The part of the component that can be seen, as one enclosing rectangle in its own
        coordinates: its bounds cut by every ancestor's, less what visible, opaque siblings in
        front of it cover. */
    static juce::Rectangle<int> visibleArea(const juce::Component& component);

    static constexpr juce::uint32 faintColour = 0x33ffffff;
    static constexpr juce::uint32 nameColour = 0xffffffff;
    static constexpr float nameBoxHeight = 18.0f;
};

} // namespace pz::View
