#pragma once

#include "app/JuceIncludes.h"

namespace pz::View
{

/** Window behaviours the framework's classes lack. */
class WindowHelpers
{
public:
    /** Maximises the window when it is not maximised and restores it otherwise. */
    static void toggleZoom(juce::ComponentPeer& peer);
};

} // namespace pz::View
