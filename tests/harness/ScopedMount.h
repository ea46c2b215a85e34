#pragma once

#include "app/JuceIncludes.h"

#include <unistd.h>

namespace stowport::test
{

/** A small tmpfs drive mounted over a folder for as long as the object lives, to make a machine's
    drives (full, read-only, noexec) where a test may mount one: as root, where mounting is allowed. */
class ScopedMount
{
public:
    /** Mounts with tmpfs options such as "noexec,size=4m"; see `isMounted` for the outcome. */
    ScopedMount(juce::File folder, const juce::String& options) : where(std::move(folder))
    {
        where.createDirectory();
        mounted = ::geteuid() == 0 &&
                  run({"mount", "-t", "tmpfs", "-o", options, "tmpfs", where.getFullPathName()});
    }

    ~ScopedMount()
    {
        if (mounted)
            run({"umount", where.getFullPathName()});
    }

    bool isMounted() const { return mounted; }

    static constexpr const char* cannotMount = "mounting a drive needs root";

private:
    static bool run(const juce::StringArray& command)
    {
        juce::ChildProcess process;
        return process.start(command, 0) && process.waitForProcessToFinish(10000) &&
               process.getExitCode() == 0;
    }

    juce::File where;
    bool mounted = false;

    JUCE_DECLARE_NON_COPYABLE(ScopedMount)
};

} // namespace stowport::test
