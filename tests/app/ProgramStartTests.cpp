// Starting the real program where the desktop is not what it expects: no usable display, a second
// start by the same user, and other users' instances beside it.

#include "AccountRoutes.h"
#include "DemoService.h"
#include "RealProgram.h"
#include "SessionKeyring.h"
#include "harness/AppUnderTest.h"

#include "harness/TestHarness.h"

#include <gtest/gtest.h>

#include <optional>

#include <pwd.h>
#include <sys/stat.h>

namespace
{
using stowport::test::exitedWith;
using stowport::test::Program;
using stowport::test::runQuietly;
using stowport::test::windowsOf;
using stowport::test::windowTitled;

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

    /** Creates the user with this home, able to run the program; why not, when it cannot be. */
    juce::String createToRunTheProgram(const juce::File& home)
    {
        if (::geteuid() != 0)
            return "creating a second user needs root";
        if (!create(home))
            return "this machine does not allow creating a user";
        if (!canRunProgram())
            return "the program's build folder is closed to other users";
        return {};
    }

    /** The options that start the program as this user in `folders` (handed to the user), with the
        user's own copy of the display's credentials, as their session would have; empty when the
        folders could not be prepared. */
    std::optional<Program::Options> optionsIn(const UserFolders& folders) const
    {
        auto options = folders.options();
        const auto cookie = juce::SystemStats::getEnvironmentVariable("XAUTHORITY", {});
        if (cookie.isNotEmpty())
        {
            const auto copy = folders.home.getChildFile(".Xauthority");
            if (!juce::File(cookie).copyFileTo(copy))
                return std::nullopt;
            options.environment["XAUTHORITY"] = copy.getFullPathName().toStdString();
        }
        if (!own(folders.home))
            return std::nullopt;
        options.user = std::make_pair(uid, gid);
        return options;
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
    const auto mine = UserFolders::make("mine");
    const auto theirs = UserFolders::make("theirs");

    TemporaryUser other;
    if (const auto why = other.createToRunTheProgram(theirs.home); why.isNotEmpty())
        GTEST_SKIP() << why;

    const auto prepared = other.optionsIn(theirs);
    ASSERT_TRUE(prepared.has_value());
    const auto& theirOptions = *prepared;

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

TEST_F(ProgramStart, ASettingsFolderOfAnotherUserIsToldOnceAndTheProgramRunsOn)
{
    const auto theirs = UserFolders::make("theirs");
    TemporaryUser other;
    if (const auto why = other.createToRunTheProgram(theirs.home); why.isNotEmpty())
        GTEST_SKIP() << why;

    const auto prepared = other.optionsIn(theirs);
    ASSERT_TRUE(prepared.has_value());
    const auto& options = *prepared;

    // Their settings folder belongs to someone else (left behind by a run as another user).
    const auto folder = theirs.home.getChildFile(".config/Brevant/Stowport");
    ASSERT_TRUE(folder.createDirectory());
    ASSERT_EQ(runQuietly({"chown", "root:root", folder.getFullPathName()}), 0);
    ::chmod(folder.getFullPathName().toRawUTF8(), 0755);

    Program program;
    ASSERT_TRUE(program.start(options));
    if (!program.waitForWindow() && program.standardError().contains("refused the connection"))
        GTEST_SKIP() << "the display does not accept the second user";
    ASSERT_TRUE(program.isRunning()) << program.standardError();

    // Told in a box of its own over the window; the program runs on.
    EXPECT_TRUE(windowTitled(program.getPid(), "Settings Cannot Be Saved").isNotEmpty());
    EXPECT_TRUE(program.isRunning());
    EXPECT_TRUE(exitedWith(program.close(), 0)) << program.standardError();
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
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
