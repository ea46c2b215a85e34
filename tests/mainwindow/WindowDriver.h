// Drives the main window the way a user's mouse does: events enter through the window's peer at
// screen positions, so the framework does its own hit testing, click and double-click detection,
// and a drag that moves the window keeps following the pointer on the screen.
#pragma once

#include "app/JuceIncludes.h"
#include "harness/TestHarness.h"

namespace stowport::test
{

/** Waits until the window manager has taken the window over (it has framed it). Under heavy load
    openbox can take over a freshly created window only after the program has placed and sized it,
    and then give it a size of its own, 128 x 128 in the screen's corner, far below the window's
    limits and too small for any click on its views; such a window is sized and centred again, as a
    user would do. False when the size did not come back. */
inline bool waitForWindowManager(juce::ResizableWindow& window, juce::Point<int> wanted = {750, 600})
{
    pumpUntil([&window] { return window.getPeer() != nullptr && window.getPeer()->getFrameSizeIfPresent(); },
              10000);
    pumpFor(300); // the manager's own configuration of the window follows its frame

    // Far below the limits, so that the few pixels a frame is counted with never matter.
    const auto* limits = window.getConstrainer();
    const auto shrunk = [&window, limits]
    {
        return limits != nullptr && (window.getWidth() < limits->getMinimumWidth() / 2 ||
                                     window.getHeight() < limits->getMinimumHeight() / 2);
    };
    if (!shrunk())
        return true;

    window.centreWithSize(wanted.x, wanted.y);
    return pumpUntil([&] { return !shrunk(); }, 10000);
}

class WindowDriver
{
public:
    /** Moves the system pointer out of the way, so that it sends no events of its own. */
    WindowDriver() { juce::Desktop::setMousePosition({1279, 1023}); }

    void press(juce::Component& window, juce::Point<int> screen) { send(window, screen, true); }
    void drag(juce::Component& window, juce::Point<int> screen) { send(window, screen, true); }
    void release(juce::Component& window, juce::Point<int> screen) { send(window, screen, false); }

    /** A full click in the middle of a component (or at a point of it). */
    void click(juce::Component& target, std::optional<juce::Point<int>> local = {})
    {
        auto* window = target.getTopLevelComponent();
        const auto screen = target.localPointToGlobal(local.value_or(target.getLocalBounds().getCentre()));
        send(*window, screen, false);
        press(*window, screen);
        release(*window, screen);
        gap();
    }

    /** Two clicks close enough in time to count as a double click. */
    void doubleClick(juce::Component& target, juce::Point<int> local)
    {
        auto* window = target.getTopLevelComponent();
        const auto screen = target.localPointToGlobal(local);
        for (int i = 0; i < 2; ++i)
        {
            press(*window, screen);
            release(*window, screen);
        }
        gap();
    }

private:
    void gap() { time += 1000; } // the next press starts a click of its own

    void send(juce::Component& window, juce::Point<int> screen, bool down)
    {
        auto* peer = window.getPeer();
        if (peer == nullptr)
            return;

        // A window being dragged follows the system pointer rather than the event, so the pointer
        // goes where the event says first.
        juce::Desktop::setMousePosition(screen);
        time += 20;
        const auto mods =
            down ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
        const auto position = peer->globalToLocal(screen.toFloat());
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position, mods,
                               juce::MouseInputSource::defaultPressure,
                               juce::MouseInputSource::defaultOrientation, time);
        juce::ModifierKeys::currentModifiers = mods.withoutMouseButtons();
    }

    juce::int64 time = juce::Time::currentTimeMillis();
};

} // namespace stowport::test
