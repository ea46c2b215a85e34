#pragma once

#include "app/JuceIncludes.h"

#include <csignal>
#include <functional>

namespace pz::Platform
{

/** Turns the requests to end the program that come as signals into one call on the message
    thread: SIGTERM (the desktop logging out or shutting down), SIGHUP (the session or terminal
    going away) and SIGINT (Ctrl+C in a terminal). Without this, SIGTERM and SIGHUP end the process
    on the spot, with nothing saved.

    The signal handler does the one thing a handler may safely do: it writes the signal's number
    into a pipe. The message loop watches the pipe's other end and calls `onRequest` there, so all
    the work of quitting happens on the message thread like any other event.

    One object per process, made and destroyed on the message thread; destroying it puts back the
    handlers that were there before. */
class QuitSignals
{
public:
    explicit QuitSignals(std::function<void(int signal)> onRequest);
    ~QuitSignals();

    /** False when the pipe or the handlers could not be set up (the signals then act as before). */
    bool isActive() const noexcept { return active; }

    /** The signals taken over. */
    static constexpr int signals[] = {SIGINT, SIGHUP, SIGTERM};

private:
    void readRequests();

    std::function<void(int)> onRequest;
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE(QuitSignals)
};

} // namespace pz::Platform
