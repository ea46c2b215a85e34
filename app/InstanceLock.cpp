#include "app/InstanceLock.h"

#include "app/SharedConstants.h"
#include "platform/Platform.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pz::App
{
namespace
{
/** The desktop's runtime folder, when it names one that only this user can write to. */
juce::File usableRuntimeFolder()
{
    const auto path = juce::SystemStats::getEnvironmentVariable("XDG_RUNTIME_DIR", {});
    if (!juce::File::isAbsolutePath(path))
        return {};

    struct stat info
    {
    };
    if (::stat(path.toRawUTF8(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
        (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return {};

    return juce::File(path);
}
} // namespace

InstanceLock::InstanceLock(const juce::File& lockFile)
{
    // Close-on-exec: an installer the program launches must not keep holding the lock after the
    // program has ended (the program's own installer starts it again).
    descriptor =
        ::open(lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0)
        return;

    // flock belongs to this open file, not to the process: nothing else the process opens or
    // closes can release it by accident.
    int result;
    do
        result = ::flock(descriptor, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);

    if (result == 0)
    {
        status = Status::held;
        return;
    }

    status = errno == EWOULDBLOCK ? Status::heldByAnotherInstance : Status::unavailable;
    ::close(descriptor);
    descriptor = -1;
}

InstanceLock::~InstanceLock()
{
    if (descriptor >= 0)
        ::close(descriptor);
}

juce::File InstanceLock::fileForCurrentUser()
{
    if (const auto runtime = usableRuntimeFolder(); runtime != juce::File())
        return runtime.getChildFile("Brevant-" + applicationName + ".lock");

    return pz::Platform::applicationDataFolder(true, {}, applicationName)
        .getChildFile(applicationName + ".lock");
}

bool InstanceLock::acquireForProcess()
{
    // Held until the process ends, past the settings store's final save at the very end, so that
    // the next instance never starts before this one has written everything.
    static std::unique_ptr<InstanceLock> processLock;
    if (processLock == nullptr)
        processLock = std::make_unique<InstanceLock>(fileForCurrentUser());

    return processLock->getStatus() != Status::heldByAnotherInstance;
}

} // namespace pz::App
