#pragma once

#include "app/JuceIncludes.h"

#include <cstdint>
#include <functional>
#include <string>

namespace pz::Features::Account
{

/** One accepted loopback connection (its own socket, closed with it). */
/** The millisecond counter both loopback classes time their waits by. */
inline std::uint32_t loopbackNow()
{
    return juce::Time::getMillisecondCounter();
}

/** Milliseconds from `from` to `to` on the wrapping counter; negative once `to` has passed. */
inline int loopbackMsUntil(std::uint32_t from, std::uint32_t to)
{
    return static_cast<int>(static_cast<std::int32_t>(to - from));
}

class LoopbackConnection
{
public:
    explicit LoopbackConnection(int socketHandle);
    ~LoopbackConnection();

    /** Sends all bytes within the time given, without raising SIGPIPE when the other end has
        gone; ends early when `shouldStop` answers true. */
    void sendAll(std::string const& bytes, int timeoutMs, std::function<bool()> const& shouldStop);

    void close();
    int handle() const { return socket; }

private:
    int socket = -1;

    JUCE_DECLARE_NON_COPYABLE(LoopbackConnection)
};

} // namespace pz::Features::Account
