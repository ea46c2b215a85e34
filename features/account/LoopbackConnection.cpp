/*
 * Owns one accepted socket handle, closed once by close or the destructor, which then marks it -1.
 * sendAll writes in 50 ms slices: it polls for writability, sends what the socket takes, and
 * repeats until every byte is out, the deadline passes, shouldStop answers true or the socket
 * fails.
 */
#include "features/account/LoopbackConnection.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pz::Features::Account
{

namespace
{
constexpr int sendPollMs = 50;
} // namespace

LoopbackConnection::LoopbackConnection(int socketHandle) : socket(socketHandle) {}

LoopbackConnection::~LoopbackConnection()
{
    close();
}

void LoopbackConnection::close()
{
    if (socket >= 0)
    {
        ::close(socket);
        socket = -1;
    }
}

void LoopbackConnection::sendAll(std::string const& bytes, int timeoutMs,
                                 std::function<bool()> const& shouldStop)
{
    // A negative timeout counts as zero, so the loop never runs and nothing is sent.
    const auto deadline = loopbackNow() + static_cast<std::uint32_t>(juce::jmax(0, timeoutMs));
    size_t sent = 0;
    while (socket >= 0 && sent < bytes.size() && loopbackMsUntil(loopbackNow(), deadline) > 0 &&
           !(shouldStop && shouldStop()))
    {
        pollfd ready{socket, POLLOUT, 0};
        const int result = ::poll(&ready, 1, sendPollMs);
        // An interrupted poll is treated like a slice with no readiness.
        if (result < 0 && errno != EINTR)
            return;
        if (result <= 0)
            continue;
        if ((ready.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
            return;

        const auto n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        // A send of zero bytes or any other error ends the attempt with the rest unsent.
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}

} // namespace pz::Features::Account
