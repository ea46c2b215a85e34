#pragma once

#include "app/JuceIncludes.h"

namespace pz::App
{

/** One running instance of the program per user.

    An exclusive lock on a file in a folder that belongs to the user: the desktop's runtime folder
    where it gives one, else the user's data folder. Other users' instances have their own file in
    their own folder, so they neither block this user nor are blocked. The system drops the lock
    when the holder's process ends, however it ends, so a crashed instance never blocks the next
    start; programs the holder launches do not inherit it.
*/
class InstanceLock
{
public:
    enum class Status
    {
        held,                  // this object holds the lock
        heldByAnotherInstance, // another instance of the user holds it
        unavailable            // the file cannot be created or locked
    };

    /** Tries the lock on this file at once, without waiting. */
    explicit InstanceLock(const juce::File& lockFile);
    ~InstanceLock();

    Status getStatus() const noexcept { return status; }

    /** The lock file of the user the process runs as. */
    static juce::File fileForCurrentUser();

    /** Takes the current user's lock for the rest of the process. False when another instance of
        the user holds it; true when this process holds it, and also when no lock can be had at all
        (a program that cannot be started is worse than a second window). */
    static bool acquireForProcess();

private:
    int descriptor = -1;
    Status status = Status::unavailable;

    JUCE_DECLARE_NON_COPYABLE(InstanceLock)
};

} // namespace pz::App
