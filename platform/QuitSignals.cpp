/*
 * Turns SIGINT, SIGHUP and SIGTERM into one call on the message thread. Each handler writes the
 * signal's number into a non-blocking pipe; the JUCE Linux event loop watches the read end and
 * drains it in readRequests, which passes the last signal to onRequest. The pipe ends are
 * file-level state, so a second object made while one is active stays inactive.
 */
#include "platform/QuitSignals.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace pz::Platform
{

namespace
{
// Read by the handler, so plain values set before the handlers are installed.
int readEnd = -1;
int writeEnd = -1;
// The handlers that were there before, by index into signals, put back by the destructor.
std::array<struct sigaction, std::size(QuitSignals::signals)> previous{};

extern "C" void writeSignalToPipe(int signal)
{
    // write may change errno; restoring it leaves the interrupted code's errno as it was.
    const auto savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signal);
    // Non-blocking: a full pipe already holds a request, and a lost byte loses nothing.
    [[maybe_unused]] const auto written = ::write(writeEnd, &byte, 1);
    errno = savedErrno;
}
} // namespace

QuitSignals::QuitSignals(std::function<void(int)> requestHandler) : onRequest(std::move(requestHandler))
{
    int ends[2] = {-1, -1};
    // An open read end means another object owns the pipe. O_CLOEXEC keeps the pipe out of spawned
    // programs; O_NONBLOCK keeps both the handler and the reader from blocking.
    if (readEnd >= 0 || ::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    readEnd = ends[0];
    writeEnd = ends[1];

    struct sigaction action
    {
    };
    action.sa_handler = writeSignalToPipe;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by these signals resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(signals); ++i)
        ::sigaction(signals[i], &action, &previous[i]);

    juce::LinuxEventLoop::registerFdCallback(readEnd, [this](int) { readRequests(); });
    active = true;
}

QuitSignals::~QuitSignals()
{
    if (!active)
        return;

    for (std::size_t i = 0; i < std::size(signals); ++i)
        ::sigaction(signals[i], &previous[i], nullptr);

    juce::LinuxEventLoop::unregisterFdCallback(readEnd);
    ::close(readEnd);
    ::close(writeEnd);
    // Reset so that a later object can set everything up again.
    readEnd = writeEnd = -1;
}

void QuitSignals::readRequests()
{
    unsigned char bytes[16];
    int last = 0;
    for (;;)
    {
        // Reads until the pipe is empty (a non-blocking read then fails); only the last byte is
        // kept, so SIGINT followed by SIGTERM gives one call with SIGTERM.
        const auto count = ::read(readEnd, bytes, sizeof(bytes));
        if (count <= 0)
            break;
        last = bytes[count - 1];
    }

    // Nothing read means no call.
    if (last != 0 && onRequest)
        onRequest(last);
}

} // namespace pz::Platform
