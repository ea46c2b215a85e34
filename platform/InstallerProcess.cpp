#include "platform/InstallerProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace pz::Platform
{

namespace
{
/** posix_spawn's own set-up of a child: no files but standard input, output to nowhere, no
    inherited signal mask or handlers. Each part is released with the object. */
class SpawnSetUp
{
public:
    SpawnSetUp()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }

    ~SpawnSetUp()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }

    bool prepare()
    {
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);

        return posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
               posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
               // The instance lock, the display connection and the rest stay with the program: an
               // installer that outlives it must not keep the next start from taking the lock.
               posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0 &&
               posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
               posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
               posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;

    JUCE_DECLARE_NON_COPYABLE(SpawnSetUp)
};

bool onFolderThatForbidsPrograms(juce::File const& program)
{
    struct statvfs volume
    {
    };
    return ::statvfs(program.getParentDirectory().getFullPathName().toRawUTF8(), &volume) == 0 &&
           (volume.f_flag & ST_NOEXEC) != 0;
}

bool markedRunnable(juce::File const& program)
{
    struct stat status
    {
    };
    return ::stat(program.getFullPathName().toRawUTF8(), &status) == 0 && (status.st_mode & S_IXUSR) != 0;
}
} // namespace

juce::String InstallerProcess::reasonForStartError(juce::File const& program, int error)
{
    switch (error)
    {
    case EACCES:
    case EPERM:
        if (onFolderThatForbidsPrograms(program))
            return "the folder \"" + program.getParentDirectory().getFullPathName() +
                   "\" is on a drive that does not allow programs to run from it";
        if (!markedRunnable(program))
            return "the file is not marked as a program that may be run";
        return "the system does not allow it to run";
    case ENOEXEC:
        return "the file is not a program this system can run";
    case ENOENT:
        return program.existsAsFile() ? "a program it needs to start is missing" : "the file is missing";
    case ETXTBSY:
        return "the file is still being written";
    default:
        break;
    }

    return juce::String(std::strerror(error));
}

juce::Result InstallerProcess::checkCommand(juce::StringArray const& command)
{
    if (command.isEmpty() || command[0].isEmpty())
        return juce::Result::fail("no program was given to start");

    // As posix_spawn takes it: from the root, not from the home folder ("~") or the working folder.
    if (!command[0].startsWithChar('/'))
        return juce::Result::fail("the program \"" + command[0] + "\" is not given by its full path");

    return juce::Result::ok();
}

juce::Result InstallerProcess::start(juce::StringArray const& command)
{
    reap();

    if (const auto accepted = checkCommand(command); accepted.failed())
        return accepted;

    const juce::File program(command[0]);

    std::vector<std::string> texts;
    for (const auto& argument : command)
        texts.push_back(argument.toStdString());
    std::vector<char*> arguments;
    for (auto& text : texts)
        arguments.push_back(text.data());
    arguments.push_back(nullptr);

    SpawnSetUp setUp;
    if (!setUp.prepare())
        return juce::Result::fail(std::strerror(errno));

    // posix_spawn, not posix_spawnp: the path is used as given, and a file in no format the system
    // runs fails with ENOEXEC rather than being passed to /bin/sh as execvp would.
    pid_t pid = 0;
    const auto error = ::posix_spawn(&pid, texts.front().c_str(), &setUp.actions, &setUp.attributes,
                                     arguments.data(), environ);
    if (error != 0)
        return juce::Result::fail(reasonForStartError(program, error));

    running.push_back({pid, program});
    lastPid = pid;
    return juce::Result::ok();
}

void InstallerProcess::reap()
{
    for (auto child = running.begin(); child != running.end();)
    {
        int status = 0;
        const auto result = ::waitpid(child->pid, &status, WNOHANG);
        if (result == 0 || (result < 0 && errno == EINTR))
        {
            ++child;
            continue;
        }

        // Ended (or, should someone else have waited for it, gone): it is no longer ours to watch.
        Ended end{child->program, 0, 0};
        if (result == child->pid && WIFEXITED(status))
            end.exitCode = WEXITSTATUS(status);
        else if (result == child->pid && WIFSIGNALED(status))
            end.signal = WTERMSIG(status);
        ended.push_back(end);
        child = running.erase(child);
    }
}

bool InstallerProcess::isRunning()
{
    reap();
    return std::any_of(running.begin(), running.end(),
                       [this](const Child& child) { return child.pid == lastPid; });
}

bool InstallerProcess::isRunning(juce::File const& program)
{
    reap();
    return std::any_of(running.begin(), running.end(),
                       [&program](const Child& child) { return child.program == program; });
}

bool InstallerProcess::anyRunning()
{
    reap();
    return !running.empty();
}

std::vector<InstallerProcess::Ended> InstallerProcess::collectEnded()
{
    reap();
    return std::exchange(ended, {});
}

} // namespace pz::Platform
