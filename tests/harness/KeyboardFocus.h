#pragma once

#include "app/JuceIncludes.h"

#include <gtest/gtest.h>

namespace stowport::test
{

/** How long a test waits for the keyboard focus. The window manager hands the X focus to a window
    only after it has mapped and framed it; on a loaded machine that can take many seconds. */
inline constexpr int keyboardFocusTimeoutMs = 30000;

enum class FocusRequest
{
    /** Ask for the X focus for the target's window and for the keyboard focus for the target. */
    windowAndTarget,
    /** Ask only for the window's X focus; the target is to get the keyboard focus by itself. */
    windowOnly
};

/** Waits, within the bound, until the target's window holds the X keyboard focus and the target (or
    one of its children) holds the framework's. While that has not happened, the focus is asked for
    again now and then, as a user's click would ask, since the window manager may ignore a request
    that comes before it has taken the window over. The failure says which of the two never came. */
::testing::AssertionResult waitForKeyboardFocus(juce::Component& target,
                                                FocusRequest request = FocusRequest::windowAndTarget,
                                                int timeoutMs = keyboardFocusTimeoutMs);

} // namespace stowport::test
