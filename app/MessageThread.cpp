#include "app/MessageThread.h"

#include <mutex>

namespace pz::App
{

namespace
{
/** Whether posting is still open. Every post happens under its lock, and the lock is taken once
    more to close it, on the message thread, before the message manager goes. */
struct Gate
{
    std::mutex lock;
    bool closed = false;
    bool closerRegistered = false;
};

Gate& gate()
{
    // Never destroyed: threads may still try to post while static objects are destroyed.
    static auto* instance = new Gate();
    return *instance;
}

/** Deleted with JUCE's other shutdown objects, just before the message manager. */
class GateCloser : public juce::DeletedAtShutdown
{
public:
    ~GateCloser() override
    {
        auto& g = gate();
        const std::lock_guard<std::mutex> guard(g.lock);
        g.closed = true;
    }
};

// With the gate's lock held.
bool postLocked(Gate& g, std::function<void()>& work)
{
    if (g.closed)
        return false;

    if (!g.closerRegistered)
    {
        g.closerRegistered = true;
        new GateCloser(); // owned by JUCE's list of shutdown objects
    }

    return juce::MessageManager::callAsync(std::move(work));
}
} // namespace

bool MessageThread::post(std::function<void()> work)
{
    auto& g = gate();
    const std::lock_guard<std::mutex> guard(g.lock);
    return postLocked(g, work);
}

void MessageThread::call(std::function<void()> work)
{
    {
        auto& g = gate();
        const std::lock_guard<std::mutex> guard(g.lock);
        if (g.closed)
            return;

        if (!juce::MessageManager::existsAndIsCurrentThread())
        {
            postLocked(g, work);
            return;
        }
    }

    work();
}

bool MessageThread::isCurrent()
{
    auto& g = gate();
    const std::lock_guard<std::mutex> guard(g.lock);
    return !g.closed && juce::MessageManager::existsAndIsCurrentThread();
}

} // namespace pz::App
