/*
 * Keeps the process-wide list of pop-up windows and switches their always-on-top state to match
 * the program's foreground state. add lists a window, ties it to the main window and applies the
 * current state at once, then starts a poll. Each tick prunes windows that were deleted or left
 * the desktop, renews ties to the main window's native handle and, when the activity read differs
 * from the last one, applies the state to every window again. The poll stops itself once the list
 * is empty, and the next add starts it again.
 */
#include "view/PopupWindowRegistry.h"

#include "view/TransientWindows.h"
#include "view/utils/GetMainWindow.h"

#include <algorithm>

namespace pz::View
{

namespace
{
// Created on first use and deleted at shutdown, which runs the registry's destructor.
class RegistryHolder : public juce::DeletedAtShutdown
{
public:
    PopupWindowRegistry registry;
};

RegistryHolder* holder = nullptr;
} // namespace

PopupWindowRegistry& PopupWindowRegistry::getInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (holder == nullptr)
        holder = new RegistryHolder();

    return holder->registry;
}

PopupWindowRegistry::PopupWindowRegistry() = default;

PopupWindowRegistry::~PopupWindowRegistry()
{
    stopTimer();

    // Only the registry the holder owns clears the holder, so a registry constructed on its own
    // leaves the shared one in place; a getInstance after shutdown builds a new holder.
    if (holder != nullptr && &holder->registry == this)
        holder = nullptr;
}

void PopupWindowRegistry::add(juce::Component& window)
{
    prune();

    auto entry = std::find_if(windows.begin(), windows.end(),
                              [&window](const auto& e) { return e.window.getComponent() == &window; });
    if (entry == windows.end())
        entry = windows.insert(windows.end(), Entry{&window});

    // A new native window of the pop-up knows no tie yet.
    entry->tiedTo = TransientWindows::tieToMainWindow(window);

    // Read afresh rather than taken from lastActivity, which is empty before the first reading and
    // after setActivitySource.
    lastActivity = readActivity();
    applyFloating(window, *lastActivity);

    if (!isTimerRunning())
        startTimer(pollIntervalMs);
}

void PopupWindowRegistry::remove(juce::Component& window)
{
    std::erase_if(windows, [&window](const auto& entry) { return entry.window.getComponent() == &window; });
}

bool PopupWindowRegistry::contains(const juce::Component& window)
{
    prune();
    return std::any_of(windows.begin(), windows.end(),
                       [&window](const auto& entry) { return entry.window.getComponent() == &window; });
}

int PopupWindowRegistry::size()
{
    prune();
    return static_cast<int>(windows.size());
}

void PopupWindowRegistry::setActivitySource(std::function<bool()> isProgramInFront)
{
    activitySource = std::move(isProgramInFront);
    lastActivity.reset();
}

void PopupWindowRegistry::applicationActivityChanged(bool inFront)
{
    prune();
    lastActivity = inFront;

    // Copy first: changing a window's z-order can run code that touches the list.
    const auto current = windows;
    for (const auto& entry : current)
        if (auto* component = entry.window.getComponent())
            applyFloating(*component, inFront);
}

bool PopupWindowRegistry::isFloating(const juce::Component& window)
{
    // An empty lastActivity, before any reading, counts as not in front.
    return contains(window) && lastActivity.value_or(false);
}

void PopupWindowRegistry::applyFloating(juce::Component& window, bool floating)
{
    // Windows already in the wanted state cost no native call on each poll.
    if (window.isAlwaysOnTop() == floating)
        return;

    auto* peer = window.getPeer();
    // Without a native window only the component flag changes; with one, the component flag
    // follows only when the peer accepts the change, so a refusing peer leaves both as they were.
    if (peer == nullptr || peer->setAlwaysOnTop(floating))
        window.setAlwaysOnTop(floating);
}

void PopupWindowRegistry::timerCallback()
{
    prune();

    if (windows.empty())
    {
        stopTimer();
        return;
    }

    renewTies();

    const auto inFront = readActivity();
    // An empty optional never equals a bool, so the first tick after setActivitySource always
    // applies the state again.
    if (lastActivity != inFront)
        applicationActivityChanged(inFront);
}

void PopupWindowRegistry::renewTies()
{
    // The main window may have been given a new native window, or have come after the pop-up.
    auto* main = Utils::GetMainWindow();
    auto* mainPeer = main != nullptr ? main->getPeer() : nullptr;
    if (mainPeer == nullptr)
        return;

    // Only entries whose recorded handle differs from the main window's current one are tied
    // again; a failed tie stores null and is tried again on every tick.
    for (auto& entry : windows)
        if (auto* component = entry.window.getComponent();
            component != nullptr && entry.tiedTo != mainPeer->getNativeHandle())
            entry.tiedTo = TransientWindows::tieToMainWindow(*component);
}

void PopupWindowRegistry::prune()
{
    // A deleted window reads as null through its SafePointer.
    std::erase_if(
        windows, [](const auto& entry)
        { return entry.window.getComponent() == nullptr || !entry.window.getComponent()->isOnDesktop(); });
}

bool PopupWindowRegistry::readActivity() const
{
    // An empty activitySource, whether the default or one reset through setActivitySource, falls
    // back to the framework's foreground check.
    return activitySource ? activitySource() : juce::Process::isForegroundProcess();
}

} // namespace pz::View
