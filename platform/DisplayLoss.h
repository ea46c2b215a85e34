#pragma once

#include "app/JuceIncludes.h"

#include <functional>

namespace pz::Platform
{

/** Lets the program act when its connection to the X server breaks (the server ended or crashed,
    the session went away) before the process ends.

    The X client library ends the process as soon as its handler for a broken connection returns,
    and the window system's own handler only asks the message loop to stop, which never gets to
    turn again. So `onLost` is called from inside that handler, on the message thread and once per
    process, before the window system's handler runs as it did; then the process ends with status
    1, as the library ends it, but without running the static objects' clean-up under the
    framework's live threads. Nothing can be drawn or asked any more: what `onLost` does must need
    no display, and it must not take long.

    One object per process, made and destroyed on the message thread once the window system has
    opened its display; destroying it puts back the handler that was there before. */
class DisplayLoss
{
public:
    explicit DisplayLoss(std::function<void()> onLost);
    ~DisplayLoss();

private:
    static int connectionBroken(void* display);

    std::function<void()> onLost;
    bool active = false; // the handler was installed (the X client library could be reached)

    JUCE_DECLARE_NON_COPYABLE(DisplayLoss)
};

} // namespace pz::Platform
