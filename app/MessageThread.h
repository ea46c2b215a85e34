#pragma once

#include "app/JuceIncludes.h"

#include <functional>

namespace pz::App
{

/** The one way work reaches the message thread.

    Posting ends for good when JUCE deletes its shutdown objects, which it does right before it
    deletes the message manager; from then on work is dropped. So no thread ever posts into a
    message manager that is being destroyed, whatever it is still doing. */
class MessageThread
{
public:
    /** Queues `work` for the message thread; false, and `work` is dropped, once posting has ended.
        Any thread. */
    static bool post(std::function<void()> work);

    /** Runs `work` at once on the message thread, otherwise posts it. */
    static void call(std::function<void()> work);

    /** True on the message thread (false once posting has ended). Any thread. */
    static bool isCurrent();
};

} // namespace pz::App
