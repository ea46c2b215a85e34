#pragma once

#include "app/JuceIncludes.h"

/** Warning boxes for an assertion report and an error report. Both go through the program's message
    presenter, block the calling thread until the user has closed the box and return 0; a null
    message shows nothing. The forms with a leading argument ignore it. */
namespace pz::Utils
{

int ShowAssertionFailedBox(const juce::String* message);
int ShowAssertionFailedBox(const void* unused, const juce::String* message);

int ShowErrorBox(const juce::String* message);
int ShowErrorBox(const void* unused, const juce::String* message);

} // namespace pz::Utils
