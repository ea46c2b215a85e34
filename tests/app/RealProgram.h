#pragma once

// The real program in a process of its own, as the tests of its starts and ends run it.

#include "AccountRoutes.h"
#include "AssetRoutes.h"
#include "DemoService.h"
#include "harness/AppUnderTest.h"
#include "harness/TestHarness.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <map>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace stowport::test
{

inline constexpr int startTimeoutMs = 30000;
inline constexpr int closeNudgeAfterMs = 5000;

/** Runs a helper command to completion; its exit code, or -1 when it could not run. */
inline int runQuietly(const juce::StringArray& command, juce::String* output = nullptr)
{
    juce::ChildProcess process;
    if (!process.start(command, output != nullptr ? juce::ChildProcess::wantStdOut : 0))
        return -1;

    if (output != nullptr)
        *output = process.readAllProcessOutput();

    if (!process.waitForProcessToFinish(20000))
    {
        process.kill();
        return -1;
    }
    return static_cast<int>(process.getExitCode());
}

/** The windows a process shows on the test's display. */
inline juce::StringArray windowsOf(pid_t pid)
{
    juce::String output;
    runQuietly({"xdotool", "search", "--onlyvisible", "--pid", juce::String(pid)}, &output);
    auto ids = juce::StringArray::fromLines(output);
    ids.removeEmptyStrings();
    return ids;
}

/** The real program in a process of its own, with the environment and user a test gives it. What
    it writes on standard error goes to a file, so it can never block on a full pipe. */
class Program
{
public:
    struct Options
    {
        std::map<std::string, std::optional<std::string>> environment; // no value: removed
        std::optional<std::pair<uid_t, gid_t>> user;                   // another user to run as
    };

    ~Program()
    {
        if (pid > 0 && !exitStatus)
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    bool start(const Options& options)
    {
        std::map<std::string, std::string> values;
        for (auto** entry = environ; *entry != nullptr; ++entry)
        {
            const std::string text(*entry);
            if (const auto equals = text.find('='); equals != std::string::npos)
                values[text.substr(0, equals)] = text.substr(equals + 1);
        }
        for (const auto& [name, value] : options.environment)
        {
            if (value)
                values[name] = *value;
            else
                values.erase(name);
        }

        std::vector<std::string> environment;
        for (const auto& [name, value] : values)
            environment.push_back(name + "=" + value);

        std::vector<std::string> arguments;
        if (options.user)
            arguments = {"setpriv", "--reuid=" + std::to_string(options.user->first),
                         "--regid=" + std::to_string(options.user->second), "--clear-groups", "--"};
        arguments.emplace_back(STOWPORT_APP_EXECUTABLE);

        errorFile = stowport::test::testHome().getNonexistentChildFile("stderr", ".txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errorFile.getFullPathName().toRawUTF8(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);

        std::vector<char*> argv, envp;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        for (auto& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        const auto result = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return result == 0;
    }

    /** The wait status once the process has ended, or nothing if it still runs after the time. */
    std::optional<int> waitForExit(int timeoutMs = startTimeoutMs)
    {
        stowport::test::pumpUntil(
            [this]
            {
                int status = 0;
                if (!exitStatus && ::waitpid(pid, &status, WNOHANG) == pid)
                    exitStatus = status;
                return exitStatus.has_value();
            },
            timeoutMs);
        return exitStatus;
    }

    bool isRunning() { return !waitForExit(0); }

    /** True once the program shows its window (so it runs, past its start-up checks). */
    bool waitForWindow()
    {
        return stowport::test::pumpUntil([this] { return !windowsOf(pid).isEmpty() || !isRunning(); },
                                         startTimeoutMs) &&
               isRunning();
    }

    /** Closes the window the way its close button does and waits for the program to end. */
    /** A window mapped only a moment ago may not be managed yet, and then the window manager drops
        the request (the main window takes longer to build than a bare one): it is asked again until
        the program ends or the time is up. */
    std::optional<int> close()
    {
        // A close request can be lost twice over on a loaded machine: the window manager drops one for
        // a window it has not finished taking on, and JUCE reads X events only when the display
        // connection turns readable, so a request that an Xlib round trip of the message thread read
        // first waits in Xlib's queue until the next event arrives. On a desktop another event always
        // comes; here the pointer moving over the window plays that part, and the request is repeated.
        const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(startTimeoutMs);
        do
        {
            const auto windows = windowsOf(pid);
            for (const auto& id : windows)
                runQuietly({"wmctrl", "-i", "-c", id});
            if (const auto status = waitForExit(closeNudgeAfterMs))
                return status;
            for (const auto& id : windows)
                runQuietly({"xdotool", "mousemove", "--window", id, "1", "1"});
        } while (juce::Time::getMillisecondCounter() < deadline);
        return waitForExit(0);
    }

    juce::String standardError() const { return errorFile.loadFileAsString(); }

    pid_t getPid() const { return pid; }

private:
    pid_t pid = 0;
    std::optional<int> exitStatus;
    juce::File errorFile;
};

inline testing::AssertionResult exitedWith(std::optional<int> status, int code)
{
    if (!status)
        return testing::AssertionFailure() << "still running";
    if (!WIFEXITED(*status))
        return testing::AssertionFailure() << "ended by signal " << WTERMSIG(*status);
    if (WEXITSTATUS(*status) != code)
        return testing::AssertionFailure() << "exited with " << WEXITSTATUS(*status);
    return testing::AssertionSuccess();
}

/** The program's window of this title, once it shows; empty if it does not within the time. */
inline juce::String windowTitled(pid_t pid, const juce::String& title, int timeoutMs = 30000)
{
    juce::String found;
    stowport::test::pumpUntil(
        [&]
        {
            for (const auto& id : windowsOf(pid))
            {
                juce::String name;
                runQuietly({"xdotool", "getwindowname", id}, &name);
                if (name.trim() == title)
                    found = id;
            }
            return found.isNotEmpty();
        },
        timeoutMs);
    return found;
}

/** The installer of the program's own newer build in the sample catalogue, once downloaded. */
inline juce::File ownUpdateInstaller()
{
    return stowport::test::testHome().getChildFile("Downloads/Brevant/stowport-1.0.1.102-x64.sh");
}

/** The same installer while it downloads. */
inline juce::File ownUpdatePartial()
{
    return ownUpdateInstaller().getSiblingFile(ownUpdateInstaller().getFileName() + ".part");
}

/** A table test of the real program against the demo service, which every case starts afresh;
    a body it holds is let go at the end, so that the service can stop. */
template <typename Case> class ProgramWithDemoService : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        service.exportEndpoints();
    }

    void TearDown() override { service.assets().resume(); }

    stowport::demo::DemoService service;
};

/** Starts the program for a signed-in user (whose token stays in the settings file, as no secret
    store is in reach), with add-ons hidden, and answers its offer of its own newer build with Yes
    (Return): the download starts and the service holds it half way. Done once the download is held
    with its partial file on disk. */
inline testing::AssertionResult startDownloadingTheOwnUpdate(Program& program,
                                                             stowport::demo::DemoService& service)
{
    stowport::demo::AssetRoutes::Behaviour held;
    held.pauseAtFraction = 0.5;
    service.assets().setDefaultBehaviour(held);

    const auto user = stowport::demo::AccountRoutes::demoUser();
    writeSettings({{"ApiRefreshToken", service.account().issueRefreshToken(user.id)},
                   {"UserName", user.name},
                   {"UserId", user.id},
                   {"ShowAddOns", "0"}});

    if (!program.start({{{"DBUS_SESSION_BUS_ADDRESS", std::nullopt}}, {}}))
        return testing::AssertionFailure() << "the program did not start";
    if (!program.waitForWindow())
        return testing::AssertionFailure() << "no window: " << program.standardError();
    if (windowTitled(program.getPid(), "Update Available").isEmpty())
        return testing::AssertionFailure() << "no offer of the own update: " << program.standardError();

    const auto partial = ownUpdatePartial();
    juce::uint32 lastPress = 0;
    const bool heldHalfWay = pumpUntil(
        [&]
        {
            if (service.assets().isPaused() && partial.existsAsFile())
                return true;

            // On a slow machine the box can take its key only a while after it shows: while it is
            // there, Return is pressed again now and then.
            const auto now = juce::Time::getMillisecondCounter();
            if (now - lastPress > 1500)
            {
                lastPress = now;
                const auto offer = windowTitled(program.getPid(), "Update Available", 0);
                if (offer.isNotEmpty())
                    runQuietly({"xdotool", "windowactivate", "--sync", offer, "key", "Return"});
            }
            return false;
        },
        60000);

    if (!heldHalfWay)
        return testing::AssertionFailure()
               << "the download was not held half way: " << program.standardError();
    return testing::AssertionSuccess();
}

/** What a run leaves when it ended through its shutdown during the download of the own update:
    its settings saved, the end marked as a clean one, nothing of the download left. */
inline testing::AssertionResult endedThroughTheShutdown()
{
    auto values = readSettings();
    for (const auto& [key, expected] :
         std::map<juce::String, juce::String>{{"NormalExit", "1"}, {"ClientId", "1"}, {"ShowAddOns", "0"}})
        if (values[key] != expected)
            return testing::AssertionFailure() << key << " is \"" << values[key] << "\", not " << expected;
    for (const auto* key : {"LastCloseTime", "WindowState"})
        if (values[key].isEmpty())
            return testing::AssertionFailure() << key << " was not saved";
    if (ownUpdatePartial().exists() || ownUpdateInstaller().exists())
        return testing::AssertionFailure() << "the download left its file behind";
    return testing::AssertionSuccess();
}

} // namespace stowport::test
