#pragma once

#include "app/JuceIncludes.h"
#include "features/account/LoopbackConnection.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pz::Features::Account
{

/** The sign-in's listener for the browser coming back: the loopback port on 127.0.0.1 and, where
    the machine has IPv6, on [::1] too, so that no other program can take the callback where
    "localhost" reaches IPv6 first. Both addresses are answered alike.

    It reads request heads from the connections it accepts, all from one thread, waiting on the
    sockets' readiness. A connection gets a limited time for its head; at most `maxPending` wait
    at once. When they are all taken, a new connection replaces the oldest that has sent nothing
    once that one has waited `evictAfterMs` (only when every one has sent something, the oldest of
    them): a flood of connections is then taken at a bounded rate, and a connection that has begun
    its request is the last to go. */
class LoopbackListener
{
public:
    static constexpr int maxPending = 16;
    static constexpr int evictAfterMs = 200;

    /** A request head that arrived complete, with its connection. */
    struct Request
    {
        std::unique_ptr<LoopbackConnection> connection;
        std::string head;
    };

    enum class Outcome
    {
        listening,
        portTaken, // some address of the port is in use
        failed
    };

    LoopbackListener() = default;
    ~LoopbackListener();

    /** Listens on the port of both loopback addresses (IPv6 only where the machine has it). */
    Outcome listen(int port);
    void close();

    /** Waits at most `waitMs` for any socket to become ready, then accepts, reads and drops what
        is due; the heads that arrived complete are appended to `complete`. False when a listener
        failed. `headTimeoutMs` is how long a new connection gets for its head. */
    bool poll(int waitMs, int headTimeoutMs, std::vector<Request>& complete);

private:
    struct Pending
    {
        std::unique_ptr<LoopbackConnection> connection;
        std::string received;
        std::uint32_t acceptedAt = 0;
        std::uint32_t deadline = 0;
    };

    /** The connection to give up for a new one, or -1 when none may go yet. */
    int evictionCandidate(std::uint32_t now) const;
    /** How long until evictionCandidate can name one. */
    int msUntilEvictable(std::uint32_t now) const;
    void acceptFrom(int listener, int headTimeoutMs);
    bool readFrom(Pending& connection, std::vector<Request>& complete);

    std::vector<int> listeners;
    std::vector<Pending> pending;

    JUCE_DECLARE_NON_COPYABLE(LoopbackListener)
};

} // namespace pz::Features::Account
