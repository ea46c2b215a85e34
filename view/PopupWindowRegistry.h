#pragma once

#include "app/JuceIncludes.h"

#include <functional>
#include <optional>
#include <vector>

namespace pz::View
{

/** The process-wide list of pop-up windows. While the program is in front they float (always on
    top), so a dialog stays above the program's own windows; when it goes to the background they stop
    floating, so they never cover other programs. A window leaves the list when it is deleted or taken
    off the desktop. Whether the program is in front is polled from an activity source (the
    framework's foreground state unless a test sets another). Message thread only.

    The switch is made only where the native window can change in place. An X11 peer cannot: the
    framework would re-create the window, which takes the focus back and would bring the program to
    the front again each time it went to the background, so there the windows keep their state.
    Every listed window is also tied to the main window (TransientWindows), which on X11 is what
    keeps it above the main window; the tie is renewed when either gets a new native window. */
class PopupWindowRegistry : private juce::Timer
{
public:
    static constexpr int pollIntervalMs = 200;

    static PopupWindowRegistry& getInstance();

    PopupWindowRegistry();
    ~PopupWindowRegistry() override;

    /** Remembers the window, ties it to the main window and gives it the current always-on-top
        state. Called again whenever the window gets a new native window. */
    void add(juce::Component& window);
    void remove(juce::Component& window);
    bool contains(const juce::Component& window);
    int size();

    /** Whether a listed window should float now (the program is in front). */
    bool isFloating(const juce::Component& window);

    /** Replaces where the program's activity is read from; an empty function restores the default. */
    void setActivitySource(std::function<bool()> isProgramInFront);

    /** Brings every listed window to the always-on-top state that matches the activity. */
    void applicationActivityChanged(bool inFront);

private:
    struct Entry
    {
        juce::Component::SafePointer<juce::Component> window;
        void* tiedTo = nullptr; // the main window's native handle the tie names, null without a tie
    };

    void timerCallback() override;
    void prune();
    void renewTies();
    bool readActivity() const;
    static void applyFloating(juce::Component& window, bool floating);

    std::vector<Entry> windows;
    std::function<bool()> activitySource;
    std::optional<bool> lastActivity;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PopupWindowRegistry)
};

} // namespace pz::View
