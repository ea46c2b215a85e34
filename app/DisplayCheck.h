#pragma once

#include "app/JuceIncludes.h"

namespace pz::App
{

/** Whether the program can open its window on the desktop it was started from.

    The window system opens the X display that DISPLAY names on first use and has nothing to offer
    when it cannot, so the program asks first, the same way (the same client library, the same
    display), and closes the connection again before the window system opens its own.
*/
class DisplayCheck
{
public:
    /** Ok when the display can be used; otherwise the line to show the user, naming the reason. */
    static juce::Result probe();

private:
    DisplayCheck() = delete;
};

} // namespace pz::App
