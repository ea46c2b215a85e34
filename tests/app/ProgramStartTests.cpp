// Starting the real program where the desktop is not what it expects: no usable display, a second
// start by the same user, and other users' instances beside it.

#include "AccountRoutes.h"
#include "DemoService.h"
#include "SessionKeyring.h"
#include "harness/AppUnderTest.h"

#include "harness/TestHarness.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <map>
#include <optional>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
constexpr int startTimeoutMs = 30000;
constexpr int closeNudgeAfterMs = 5000;

/** Runs a helper command to completion; its exit code, or -1 when it could not run. */
int runQuietly(const juce::StringArray& command, juce::String* output = nullptr)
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
juce::StringArray windowsOf(pid_t pid)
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

testing::AssertionResult exitedWith(std::optional<int> status, int code)
{
    if (!status)
        return testing::AssertionFailure() << "still running";
    if (!WIFEXITED(*status))
        return testing::AssertionFailure() << "ended by signal " << WTERMSIG(*status);
    if (WEXITSTATUS(*status) != code)
        return testing::AssertionFailure() << "exited with " << WEXITSTATUS(*status);
    return testing::AssertionSuccess();
}

/** A home folder of its own, with a runtime folder only its owner can write to. */
struct UserFolders
{
    juce::File home;
    juce::File runtime;

    static UserFolders make(const juce::String& name)
    {
        UserFolders folders{stowport::test::testHome().getChildFile(name), {}};
        folders.runtime = folders.home.getChildFile("run");
        folders.runtime.createDirectory();
        ::chmod(folders.home.getFullPathName().toRawUTF8(), 0700);
        ::chmod(folders.runtime.getFullPathName().toRawUTF8(), 0700);
        return folders;
    }

    Program::Options options() const
    {
        return {{{"HOME", home.getFullPathName().toStdString()},
                 {"XDG_RUNTIME_DIR", runtime.getFullPathName().toStdString()}},
                {}};
    }

    /** A value of the settings file in this home; empty when it is missing. */
    juce::String setting(const juce::String& key) const
    {
        const auto xml = juce::parseXML(home.getChildFile(".config/Brevant/Stowport/Stowport.settings"));
        const auto* value = xml != nullptr ? xml->getChildByAttribute("name", key) : nullptr;
        return value != nullptr ? value->getStringAttribute("val") : juce::String();
    }
};

/** A display number with no X server behind it. */
juce::String deadDisplay()
{
    for (int number = 700; number < 1000; ++number)
    {
        const auto n = juce::String(number);
        if (!juce::File("/tmp/.X11-unix/X" + n).exists() && !juce::File("/tmp/.X" + n + "-lock").exists())
            return ":" + n;
    }
    return ":999";
}

class ProgramStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(stowport::test::hasDisplay());
        ASSERT_TRUE(service.start());
        service.exportEndpoints();
    }

    stowport::demo::DemoService service;
};

// --- no usable display ----------------------------------------------------------------------

struct NoDisplayCase
{
    const char* name;
    std::function<Program::Options()> environment;
    juce::String reason;
};

class ProgramStartWithoutDisplay : public ProgramStart, public ::testing::WithParamInterface<NoDisplayCase>
{
};

TEST_P(ProgramStartWithoutDisplay, SaysWhyInOneLineAndEndsWithStatusOneLeavingTheSettingsAsTheyWere)
{
    // What a clean earlier run left behind.
    stowport::test::writeSettings(
        {{"ClientId", "7"}, {"NormalExit", "1"}, {"LastCloseTime", "20240101T101010.000Z"}});
    const auto settingsBefore = stowport::test::settingsFile().loadFileAsString();
    const auto dataFolder = stowport::test::settingsFile().getParentDirectory();

    Program program;
    ASSERT_TRUE(program.start(GetParam().environment()));
    const auto status = program.waitForExit();

    ASSERT_TRUE(status.has_value()) << "the program kept running without a display";
    EXPECT_FALSE(WIFSIGNALED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_TRUE(exitedWith(status, 1));

    const auto lines = juce::StringArray::fromLines(program.standardError().trimEnd());
    ASSERT_EQ(lines.size(), 1) << program.standardError();
    EXPECT_TRUE(lines[0].startsWith("Stowport needs a graphical display and cannot use one: ")) << lines[0];
    EXPECT_TRUE(lines[0].contains(GetParam().reason)) << lines[0];
    EXPECT_FALSE(lines[0].containsChar(0x1b)) << lines[0];

    EXPECT_EQ(stowport::test::settingsFile().loadFileAsString(), settingsBefore);
    EXPECT_EQ(dataFolder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
    EXPECT_TRUE(windowsOf(program.getPid()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramStartWithoutDisplay,
    ::testing::Values(
        NoDisplayCase{"DisplayUnset",
                      [] {
                          return Program::Options{{{"DISPLAY", std::nullopt}}, {}};
                      },
                      "DISPLAY is not set"},
        NoDisplayCase{"DisplayEmpty",
                      [] {
                          return Program::Options{{{"DISPLAY", ""}}, {}};
                      },
                      "DISPLAY is not set"},
        NoDisplayCase{"NoServerAnswers",
                      [] {
                          return Program::Options{{{"DISPLAY", deadDisplay().toStdString()}}, {}};
                      },
                      "no X server answers at DISPLAY \":"},
        // Text from the environment cannot break the line or reach the terminal as control codes.
        NoDisplayCase{
            "ControlCharactersInTheName",
            [] {
                return Program::Options{{{"DISPLAY", deadDisplay().toStdString() + "\n\x1b[2Jinjected"}}, {}};
            },
            "no X server answers at DISPLAY \":"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(ProgramStart, AnXServerThatRefusesTheUserIsNamedWithItsReason)
{
    // No credentials for the display: a server with access control turns the client away.
    const auto noCookie = stowport::test::testHome().getChildFile("empty-xauthority");
    noCookie.create();
    juce::StringArray probe{"env", "XAUTHORITY=" + noCookie.getFullPathName(), "xdpyinfo"};
    if (runQuietly(probe) == 0)
        GTEST_SKIP() << "this display accepts any local client";

    stowport::test::writeSettings({{"ClientId", "7"}, {"NormalExit", "1"}});
    const auto settingsBefore = stowport::test::settingsFile().loadFileAsString();

    Program program;
    ASSERT_TRUE(program.start({{{"XAUTHORITY", noCookie.getFullPathName().toStdString()}}, {}}));
    const auto status = program.waitForExit();

    EXPECT_TRUE(exitedWith(status, 1));
    const auto lines = juce::StringArray::fromLines(program.standardError().trimEnd());
    ASSERT_EQ(lines.size(), 1) << program.standardError();
    EXPECT_TRUE(lines[0].startsWith("Stowport needs a graphical display and cannot use one: the X server at "
                                    "DISPLAY \"" +
                                    juce::SystemStats::getEnvironmentVariable("DISPLAY", {}) +
                                    "\" refused the connection ("))
        << lines[0];
    EXPECT_EQ(stowport::test::settingsFile().loadFileAsString(), settingsBefore);
}

// --- one instance per user ------------------------------------------------------------------

TEST_F(ProgramStart, ASecondStartUnderOneHomeEndsQuietlyAndTheLockLivesInTheRuntimeFolder)
{
    const auto user = UserFolders::make("user");

    Program first;
    ASSERT_TRUE(first.start(user.options()));
    ASSERT_TRUE(first.waitForWindow()) << first.standardError();
    EXPECT_TRUE(user.runtime.getChildFile("Brevant-Stowport.lock").existsAsFile());

    Program second;
    ASSERT_TRUE(second.start(user.options()));
    EXPECT_TRUE(exitedWith(second.waitForExit(), 0));
    EXPECT_TRUE(second.standardError().isEmpty()) << second.standardError();

    EXPECT_TRUE(first.isRunning());
    EXPECT_EQ(windowsOf(first.getPid()).size(), 1);
    EXPECT_TRUE(exitedWith(first.close(), 0)) << first.standardError();
}

TEST_F(ProgramStart, TwoHomesWithTheirOwnRuntimeFoldersBothRun)
{
    const auto one = UserFolders::make("one");
    const auto two = UserFolders::make("two");

    Program first, second;
    ASSERT_TRUE(first.start(one.options()));
    ASSERT_TRUE(first.waitForWindow()) << first.standardError();
    ASSERT_TRUE(second.start(two.options()));
    ASSERT_TRUE(second.waitForWindow()) << second.standardError();

    EXPECT_TRUE(first.isRunning());
    EXPECT_TRUE(exitedWith(second.close(), 0)) << second.standardError();
    EXPECT_TRUE(exitedWith(first.close(), 0)) << first.standardError();
}

TEST_F(ProgramStart, AnInstanceThatDiedDoesNotBlockTheNextStart)
{
    const auto user = UserFolders::make("user");

    Program crashed;
    ASSERT_TRUE(crashed.start(user.options()));
    ASSERT_TRUE(crashed.waitForWindow());
    ::kill(crashed.getPid(), SIGKILL);
    ASSERT_TRUE(crashed.waitForExit().has_value());

    Program next;
    ASSERT_TRUE(next.start(user.options()));
    EXPECT_TRUE(next.waitForWindow()) << next.standardError();
    EXPECT_TRUE(exitedWith(next.close(), 0)) << next.standardError();
}

/** A system user that exists only for one test. */
class TemporaryUser
{
public:
    TemporaryUser() : name("stowport-t" + juce::String(::getpid())) {}

    ~TemporaryUser()
    {
        if (created)
            runQuietly({"userdel", name});
    }

    bool create(const juce::File& home)
    {
        created = runQuietly({"useradd", "--system", "--user-group", "--no-create-home", "--home-dir",
                              home.getFullPathName(), "--shell", "/usr/sbin/nologin", name}) == 0;
        if (!created)
            return false;

        const auto* entry = ::getpwnam(name.toRawUTF8());
        if (entry == nullptr)
            return false;

        uid = entry->pw_uid;
        gid = entry->pw_gid;
        return true;
    }

    /** Hands a folder and everything in it to the user. */
    bool own(const juce::File& folder) const
    {
        return runQuietly({"chown", "-R", juce::String(uid) + ":" + juce::String(gid),
                           folder.getFullPathName()}) == 0;
    }

    /** True when the user may run the program from where it was built. */
    bool canRunProgram() const
    {
        return runQuietly({"setpriv", "--reuid=" + juce::String(uid), "--regid=" + juce::String(gid),
                           "--clear-groups", "--", "test", "-x", STOWPORT_APP_EXECUTABLE}) == 0;
    }

    juce::String name;
    uid_t uid = 0;
    gid_t gid = 0;

private:
    bool created = false;
};

TEST_F(ProgramStart, AnotherUsersInstancesNeitherBlockThisUserNorAreBlockedByIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "creating a second user needs root";

    const auto mine = UserFolders::make("mine");
    const auto theirs = UserFolders::make("theirs");

    TemporaryUser other;
    if (!other.create(theirs.home))
        GTEST_SKIP() << "this machine does not allow creating a user";
    if (!other.canRunProgram())
        GTEST_SKIP() << "the program's build folder is closed to other users";

    // The other user gets their own copy of the display's credentials, as their session would.
    auto theirOptions = theirs.options();
    const auto cookie = juce::SystemStats::getEnvironmentVariable("XAUTHORITY", {});
    if (cookie.isNotEmpty())
    {
        const auto copy = theirs.home.getChildFile(".Xauthority");
        ASSERT_TRUE(juce::File(cookie).copyFileTo(copy));
        theirOptions.environment["XAUTHORITY"] = copy.getFullPathName().toStdString();
    }
    ASSERT_TRUE(other.own(theirs.home));
    theirOptions.user = std::make_pair(other.uid, other.gid);

    Program myFirst;
    ASSERT_TRUE(myFirst.start(mine.options()));
    ASSERT_TRUE(myFirst.waitForWindow()) << myFirst.standardError();

    Program theirFirst;
    ASSERT_TRUE(theirFirst.start(theirOptions));
    if (!theirFirst.waitForWindow() && theirFirst.standardError().contains("refused the connection"))
        GTEST_SKIP() << "the display does not accept the second user";
    ASSERT_TRUE(theirFirst.isRunning()) << theirFirst.standardError();

    // Each user's second start ends; the other user's instance plays no part in it.
    Program theirSecond, mySecond;
    ASSERT_TRUE(theirSecond.start(theirOptions));
    EXPECT_TRUE(exitedWith(theirSecond.waitForExit(), 0));
    ASSERT_TRUE(mySecond.start(mine.options()));
    EXPECT_TRUE(exitedWith(mySecond.waitForExit(), 0));

    EXPECT_TRUE(myFirst.isRunning());
    EXPECT_TRUE(theirFirst.isRunning());
    EXPECT_TRUE(exitedWith(theirFirst.close(), 0));
    EXPECT_TRUE(exitedWith(myFirst.close(), 0));
    EXPECT_EQ(theirs.setting("NormalExit"), "1");
    EXPECT_EQ(mine.setting("NormalExit"), "1");
}

// --- a keyring that is locked ------------------------------------------------------------------

TEST_F(ProgramStart, ALockedKeyringNeitherDelaysTheWindowNorGetsTheToken)
{
    stowport::demo::SessionKeyring keyring;
    ASSERT_TRUE(keyring.start(stowport::test::testHome().getChildFile("keyring"),
                              stowport::demo::SessionKeyring::State::Locked));

    // A signed-in user whose token is in the settings file: the program tries to move it over.
    const auto folders = UserFolders::make("locked");
    const auto user = stowport::demo::AccountRoutes::demoUser();
    const auto token = service.account().issueRefreshToken(user.id);
    const auto settings = folders.home.getChildFile(".config/Brevant/Stowport/Stowport.settings");
    settings.getParentDirectory().createDirectory();
    juce::XmlElement root("PROPERTIES");
    for (const auto& [name, value] : std::map<juce::String, juce::String>{
             {"ApiRefreshToken", token}, {"UserName", user.name}, {"UserId", user.id}})
    {
        auto* element = root.createNewChildElement("VALUE");
        element->setAttribute("name", name);
        element->setAttribute("val", value);
    }
    ASSERT_TRUE(root.writeTo(settings));

    auto options = folders.options();
    options.environment["DBUS_SESSION_BUS_ADDRESS"] = keyring.busAddress().toStdString();
    Program program;
    ASSERT_TRUE(program.start(options));

    // The window comes at once; the sign-in check goes on with the token from the settings file.
    ASSERT_TRUE(program.waitForWindow()) << program.standardError();
    EXPECT_TRUE(stowport::test::pumpUntil(
        [this, &token]
        {
            for (const auto& request : service.requestsTo("/oauth/connect/token"))
                if (request.param("grant_type") == "refresh_token" && request.param("refresh_token") == token)
                    return true;
            return false;
        },
        20000));

    // The token is offered to the secret store in the background, which refuses it at once.
    EXPECT_TRUE(stowport::test::pumpUntil(
        [&program] { return program.standardError().contains("the desktop's secret store did not take it"); },
        20000))
        << program.standardError();

    EXPECT_TRUE(exitedWith(program.close(), 0));
    EXPECT_TRUE(keyring.serviceRunning()); // never asked to unlock, so never tripped over a prompt

    // The token stayed in the owner-only settings file; the log says so, without the token.
    EXPECT_EQ(folders.setting("ApiRefreshToken"), juce::String(token));
    EXPECT_EQ(stowport::test::fileMode(settings), 0600);
    EXPECT_TRUE(program.standardError().contains("the refresh token is kept in the settings file"))
        << program.standardError();
    EXPECT_FALSE(program.standardError().contains(juce::String(token)));
}
} // namespace
