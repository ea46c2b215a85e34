#include "platform/DisplayLoss.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace pz::Platform
{

namespace
{
using IOErrorHandler = int (*)(void* display);
using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);

// Set and cleared on the message thread; the handler runs inside the X call that found the
// connection gone, which in this program is always made there too.
std::atomic<DisplayLoss*> watcher{nullptr};
IOErrorHandler previous = nullptr;
SetIOErrorHandler setHandler = nullptr;

/** The client library, as the window system loads it; left loaded, as the window system leaves it. */
SetIOErrorHandler findSetHandler()
{
    auto* library = ::dlopen("libX11.so.6", RTLD_LOCAL | RTLD_NOW);
    return library != nullptr ? reinterpret_cast<SetIOErrorHandler>(::dlsym(library, "XSetIOErrorHandler"))
                              : nullptr;
}
} // namespace

DisplayLoss::DisplayLoss(std::function<void()> lost) : onLost(std::move(lost))
{
    if (watcher != nullptr)
        return;

    if (setHandler == nullptr)
        setHandler = findSetHandler();
    if (setHandler == nullptr)
        return;

    previous = setHandler(&DisplayLoss::connectionBroken);
    watcher = this;
    active = true;
}

DisplayLoss::~DisplayLoss()
{
    if (!active)
        return;

    DisplayLoss* self = this;
    watcher.compare_exchange_strong(self, nullptr);

    // Only while the handler is still this one: whoever set another since keeps theirs.
    const auto current = setHandler(previous);
    if (current != &DisplayLoss::connectionBroken)
        setHandler(current);
    previous = nullptr;
}

int DisplayLoss::connectionBroken(void* display)
{
    // Once only: what onLost does may find the connection gone again. On another thread the
    // message thread's objects are not ours to touch.
    auto* lost = juce::MessageManager::existsAndIsCurrentThread() ? watcher.exchange(nullptr) : nullptr;
    if (lost == nullptr)
        return previous != nullptr ? previous(display) : 0;

    if (lost->onLost)
        lost->onLost();
    if (previous != nullptr)
        previous(display);

    // The client library would end the process with exit(), whose clean-up destroys the
    // framework's static objects while its threads (the timer thread among them) still use them.
    // The program has ended its run by now; the process ends as the library would have it end,
    // without that clean-up.
    std::fflush(nullptr);
    std::_Exit(1);
}

} // namespace pz::Platform
