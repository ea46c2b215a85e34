#pragma once

#include "app/JuceIncludes.h"

#include <chrono>
#include <cstdio>

namespace stowport::bench
{

/** Once the window is on screen and its first frame is painted, prints the wall-clock time in
    microseconds and quits. Both probe programs use it, so both are measured to the same point. */
inline void reportWhenShowing(juce::Component* window)
{
    juce::Component::SafePointer<juce::Component> safe(window);
    juce::MessageManager::callAsync(
        [safe]
        {
            if (safe == nullptr)
                return;

            if (!safe->isShowing() || safe->getPeer() == nullptr)
            {
                reportWhenShowing(safe.getComponent());
                return;
            }

            safe->getPeer()->performAnyPendingRepaintsNow();
            const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
            std::printf("READY %lld\n", static_cast<long long>(now));
            std::fflush(stdout);
            juce::JUCEApplicationBase::quit();
        });
}

} // namespace stowport::bench
