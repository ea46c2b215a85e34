#include "features/account/LoopbackListener.h"

#include "features/account/CallbackRequest.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace pz::Features::Account
{

namespace
{
constexpr std::size_t maxHeadBytes = static_cast<std::size_t>(CallbackRequest::maxHeadBytes);

int openListener(int family, int port, int& error)
{
    const int handle = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (handle < 0)
    {
        error = errno;
        return -1;
    }

    // SO_REUSEADDR lets the port be bound again while connections of an earlier attempt linger in
    // TIME_WAIT.
    const int on = 1;
    ::setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));

    int bound = -1;
    if (family == AF_INET6)
    {
        ::setsockopt(handle, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof(on));
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(static_cast<std::uint16_t>(port));
        address.sin6_addr = in6addr_loopback;
        bound = ::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    }
    else
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bound = ::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    }

    // errno is taken before close, which could overwrite it.
    if (bound < 0 || ::listen(handle, SOMAXCONN) < 0)
    {
        error = errno;
        ::close(handle);
        return -1;
    }

    return handle;
}
} // namespace

// --- the listener ------------------------------------------------------------------------------

LoopbackListener::~LoopbackListener()
{
    close();
}

LoopbackListener::Outcome LoopbackListener::listen(int port)
{
    // A second call starts over, dropping sockets and pending connections from the first.
    close();

    int error = 0;
    const int v4 = openListener(AF_INET, port, error);
    if (v4 < 0)
        return error == EADDRINUSE ? Outcome::portTaken : Outcome::failed;
    listeners.push_back(v4);

    // Where the machine has no IPv6 (no such family, no ::1), 127.0.0.1 is all there is to hold.
    // Where another program holds [::1] on the port, the browser could be sent there: no sign-in.
    error = 0;
    const int v6 = openListener(AF_INET6, port, error);
    if (v6 < 0)
    {
        if (error == EADDRINUSE)
        {
            // The IPv4 socket goes too, so a portTaken outcome leaves nothing open.
            close();
            return Outcome::portTaken;
        }
        return Outcome::listening;
    }

    listeners.push_back(v6);
    return Outcome::listening;
}

void LoopbackListener::close()
{
    pending.clear();
    for (const int handle : listeners)
        ::close(handle);
    listeners.clear();
}

// Example: with A having sent "GET" and aged, and B silent but accepted 100 ms ago, A is not
// chosen because B still counts as silent, so the result is -1 until B ages.
int LoopbackListener::evictionCandidate(std::uint32_t time) const
{
    // Accepted in order: the first one found of each kind is the oldest. One that has begun its
    // request is given up only when none is left that has sent nothing.
    int silentAged = -1, anyAged = -1;
    bool anySilent = false;
    for (int i = 0; i < static_cast<int>(pending.size()); ++i)
    {
        const auto& entry = pending[static_cast<size_t>(i)];
        const bool aged = loopbackMsUntil(entry.acceptedAt, time) >= evictAfterMs;
        if (entry.received.empty())
        {
            anySilent = true;
            if (aged && silentAged < 0)
                silentAged = i;
        }
        if (aged && anyAged < 0)
            anyAged = i;
    }

    if (silentAged >= 0)
        return silentAged;
    return anySilent ? -1 : anyAged;
}

// Counts only silent connections when there are any, matching evictionCandidate; one accepted at
// 1000 and asked at 1150 gives 50 ms, an aged one gives 0.
int LoopbackListener::msUntilEvictable(std::uint32_t time) const
{
    const bool anySilent = std::any_of(pending.begin(), pending.end(),
                                       [](Pending const& entry) { return entry.received.empty(); });
    int wait = evictAfterMs;
    for (const auto& entry : pending)
        if (!anySilent || entry.received.empty())
            wait = juce::jmin(wait, loopbackMsUntil(time, entry.acceptedAt + evictAfterMs));
    return juce::jmax(0, wait);
}

void LoopbackListener::acceptFrom(int listener, int headTimeoutMs)
{
    // At most maxPending accepts per readiness report, so one wake-up does bounded work.
    for (int taken = 0; taken < maxPending; ++taken)
    {
        const auto time = loopbackNow();
        if (pending.size() >= static_cast<size_t>(maxPending))
        {
            const int candidate = evictionCandidate(time);
            if (candidate < 0)
                return; // the rest waits in the system's queue until a place is free
            pending.erase(pending.begin() + candidate);
        }

        const int handle = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (handle < 0)
            return;

        // The head deadline counts from this accept; a negative headTimeoutMs gives a deadline of
        // now, dropped at the next poll.
        pending.push_back({std::make_unique<LoopbackConnection>(handle),
                           {},
                           time,
                           time + static_cast<std::uint32_t>(juce::jmax(0, headTimeoutMs))});
    }
}

bool LoopbackListener::readFrom(Pending& entry, std::vector<Request>& complete)
{
    // Drains the socket until it would block, so one readiness report takes everything already
    // buffered.
    for (;;)
    {
        char buffer[4096];
        const auto n = ::recv(entry.connection->handle(), buffer, sizeof(buffer), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n <= 0)
            return false; // closed by the other end, or broken

        entry.received.append(buffer, static_cast<size_t>(n));
        // Stops reading once the text is more than a buffer past the limit, which is already
        // enough to reject it.
        if (entry.received.size() > maxHeadBytes + sizeof(buffer))
            break;
    }

    const int head = CallbackRequest::headLength(entry.received);
    // A head ending beyond maxHeadBytes, or no end within more than maxHeadBytes, drops the
    // connection.
    if (head > static_cast<int>(maxHeadBytes) || (head < 0 && entry.received.size() > maxHeadBytes))
        return false;

    if (head > 0)
    {
        // Bytes after the blank line are cut off; only the head is handed on.
        entry.received.resize(static_cast<size_t>(head));
        complete.push_back({std::move(entry.connection), std::move(entry.received)});
        // false here means the entry leaves pending, its connection having moved into complete.
        return false;
    }

    return true;
}

bool LoopbackListener::poll(int waitMs, int headTimeoutMs, std::vector<Request>& complete)
{
    if (listeners.empty())
        return false;

    auto time = loopbackNow();
    // Connections whose head deadline has passed are dropped before anything waits.
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [time](Pending const& entry)
                                 { return loopbackMsUntil(time, entry.deadline) <= 0; }),
                  pending.end());

    // While every place is taken and none may be given up yet, new connections wait in the
    // system's queue: the listeners are not watched, so a flood cannot keep this thread busy.
    const bool full = pending.size() >= static_cast<size_t>(maxPending);
    const bool acceptNow = !full || evictionCandidate(time) >= 0;

    int timeout = juce::jmax(0, waitMs);
    for (const auto& entry : pending)
        timeout = juce::jmin(timeout, juce::jmax(0, loopbackMsUntil(time, entry.deadline)));
    if (!acceptNow)
        timeout = juce::jmin(timeout, msUntilEvictable(time));

    std::vector<pollfd> watched;
    // Listeners take the first slots of watched, so pending entry i sits at listening + i.
    const size_t listening = acceptNow ? listeners.size() : 0;
    for (size_t i = 0; i < listening; ++i)
        watched.push_back({listeners[i], POLLIN, 0});
    for (const auto& entry : pending)
        watched.push_back({entry.connection->handle(), POLLIN, 0});

    const int ready = ::poll(watched.data(), static_cast<nfds_t>(watched.size()), timeout);
    if (ready < 0)
        return errno == EINTR;
    if (ready == 0)
        return true;

    // The connections first (their indices are those of the poll), then the new ones.
    std::vector<Pending> still;
    for (size_t i = 0; i < pending.size(); ++i)
        if (watched[listening + i].revents == 0 || readFrom(pending[i], complete))
            still.push_back(std::move(pending[i]));
    pending = std::move(still);

    for (size_t i = 0; i < listening; ++i)
    {
        // An error on a listening socket makes poll report false at once.
        if ((watched[i].revents & (POLLERR | POLLNVAL)) != 0)
            return false;
        if ((watched[i].revents & POLLIN) != 0)
            acceptFrom(listeners[i], headTimeoutMs);
    }

    return true;
}

} // namespace pz::Features::Account
