#pragma once

#include "app/JuceIncludes.h"

#include <sys/types.h>

#include <vector>

namespace pz::Platform
{

/** Starts downloaded installers as child processes and collects each one when it ends.

    An installer is started only as the program it is: by its absolute path, never looked up on the
    search path and never handed to a shell (a file the system cannot run fails to start instead of
    being read as a script). It gets no pipes (its output goes nowhere, so it can never block on it),
    none of the program's open files, and the default signal set-up. Every child is waited for once
    it has ended, so none lingers as a finished process; the ones still running when the object
    goes keep running.

    Message thread only. */
class InstallerProcess
{
public:
    /** How a child ended. */
    struct Ended
    {
        juce::File program;
        int exitCode = 0; // the status it exited with, when it exited
        int signal = 0;   // the signal that ended it, or 0 when it exited

        bool failed() const noexcept { return exitCode != 0 || signal != 0; }
    };

    InstallerProcess() = default;
    ~InstallerProcess() = default;

    /** Starts command[0] (an absolute path) with the rest as its arguments. The reason a start
        failed is said in plain words, for the user. The new child becomes the last one started. */
    juce::Result start(juce::StringArray const& command);

    /** Whether `start` takes a command at all, before it spawns anything: its program must be named
        by an absolute path, and the arguments are passed on as they are. */
    static juce::Result checkCommand(juce::StringArray const& command);

    /** True while the last child started runs. */
    bool isRunning();

    /** True while a child started from this program file runs. */
    bool isRunning(juce::File const& program);

    /** True while any child runs. */
    bool anyRunning();

    /** Collects the children that have ended since the last call and says how each ended. */
    std::vector<Ended> collectEnded();

    /** Why a file the system refused to start (errno of the start) did not start, in plain words. */
    static juce::String reasonForStartError(juce::File const& program, int error);

private:
    struct Child
    {
        pid_t pid = 0;
        juce::File program;
    };

    /** Waits for the children that have ended, keeping how they ended for collectEnded. */
    void reap();

    std::vector<Child> running;
    std::vector<Ended> ended;
    pid_t lastPid = 0;

    JUCE_DECLARE_NON_COPYABLE(InstallerProcess)
};

} // namespace pz::Platform
