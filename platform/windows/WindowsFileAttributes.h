#pragma once

#include "app/JuceIncludes.h"

namespace pz::Utils
{

/** Gives an existing file (not a folder) the hidden attribute, keeping its other attributes. Linux
    has no such attribute (a leading dot hides a name), so there the call changes nothing. */
void SetFileHidden(juce::File file);

} // namespace pz::Utils
