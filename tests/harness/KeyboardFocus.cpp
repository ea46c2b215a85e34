/*
 * Waits for keyboard focus by pumping the message loop and asking for focus again at intervals. On
 * timeout it finds out which step never happened and says so in the returned assertion.
 */
#include "harness/KeyboardFocus.h"

#include "harness/TestHarness.h"

namespace stowport::test
{

namespace
{
/** How often the focus is asked for again while it has not come. */
constexpr juce::uint32 askAgainMs = 500;

// Quotes the component's name, or its dynamic C++ type name when it has no name; a null pointer
// gives "nothing".
juce::String describe(const juce::Component* component)
{
    if (component == nullptr)
        return "nothing";

    const auto name = component->getName();
    return "'" + (name.isNotEmpty() ? name : juce::String(typeid(*component).name())) + "'";
}
} // namespace

::testing::AssertionResult waitForKeyboardFocus(juce::Component& target, FocusRequest request, int timeoutMs)
{
    auto* window = target.getTopLevelComponent();
    const auto windowHasFocus = [window]
    {
        auto* peer = window->getPeer();
        return peer != nullptr && peer->isFocused();
    };

    const auto start = juce::Time::getMillisecondCounter();
    // Zero means "never asked", so the first pass asks at once.
    juce::uint32 lastAsked = 0;
    const bool arrived = pumpUntil(
        [&]
        {
            if (windowHasFocus() && target.hasKeyboardFocus(true))
                return true;

            const auto now = juce::Time::getMillisecondCounter();
            // Unsigned subtraction keeps the interval right even if the counter wraps. With the
            // default 30000 ms timeout, focus is asked for about 60 times.
            if (lastAsked == 0 || now - lastAsked >= askAgainMs)
            {
                lastAsked = now;
                // The window is raised only while it lacks focus and is on the desktop; otherwise
                // toFront would have nothing to act on.
                if (!windowHasFocus() && window->isOnDesktop())
                    window->toFront(true);
                if (request == FocusRequest::windowAndTarget)
                    target.grabKeyboardFocus();
            }
            return false;
        },
        timeoutMs);

    if (arrived)
        return ::testing::AssertionSuccess();

    const auto waited = juce::Time::getMillisecondCounter() - start;
    // Checked first, because a hidden target could never have received either kind of focus.
    if (!target.isShowing())
        return ::testing::AssertionFailure()
               << describe(&target) << " is not showing, so it cannot take the keyboard focus";

    // Next the window's own focus is checked, so the message blames the window manager only when
    // the component side was never reached.
    if (!windowHasFocus())
        return ::testing::AssertionFailure()
               << "the window manager never gave the X keyboard focus to the window of " << describe(&target)
               << " (waited " << waited << " ms)";

    return ::testing::AssertionFailure()
           << "the window of " << describe(&target) << " has the X keyboard focus, but " << describe(&target)
           << " never took it: the focus is on " << describe(juce::Component::getCurrentlyFocusedComponent())
           << " (waited " << waited << " ms)";
}

} // namespace stowport::test
