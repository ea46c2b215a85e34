// The X server goes away while the real program downloads (the server ends, or it crashes): the
// program cannot draw or ask anything any more, but it still ends the run as a request to end it
// does, as far as that needs no display.

#include "DemoService.h"
#include "RealProgram.h"

#include "harness/TestHarness.h"

#include <gtest/gtest.h>

#include <poll.h>

namespace
{
using stowport::test::exitedWith;
using stowport::test::Program;

/** An X server of the test's own, with a window manager, that the test can end. While it lives,
    DISPLAY names it, for the program and for the tools that press its keys. */
class PrivateXServer
{
public:
    PrivateXServer()
    {
        int ends[2] = {-1, -1};
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return;

        // The server picks a free display itself and writes its number into the pipe.
        server =
            spawn({"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"}, ends[1]);
        ::close(ends[1]);
        name = ":" + readLine(ends[0]);
        ::close(ends[0]);
        if (server <= 0 || name == ":")
            return;

        previousDisplay = juce::SystemStats::getEnvironmentVariable("DISPLAY", {});
        ::setenv("DISPLAY", name.toRawUTF8(), 1);
        windowManager = spawn({"openbox", "--sm-disable"}, -1);
        ready = stowport::test::pumpUntil(
            []
            {
                juce::String root;
                stowport::test::runQuietly({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, &root);
                return root.contains("window id");
            },
            20000);
    }

    ~PrivateXServer()
    {
        end(SIGKILL);
        if (previousDisplay.isNotEmpty())
            ::setenv("DISPLAY", previousDisplay.toRawUTF8(), 1);
    }

    /** Ends the server (and with it the window manager) with this signal. */
    void end(int signal)
    {
        for (auto* process : {&server, &windowManager})
        {
            if (*process <= 0)
                continue;
            ::kill(*process, process == &server ? signal : SIGKILL);
            ::waitpid(*process, nullptr, 0);
            *process = 0;
        }
    }

    bool ready = false;

private:
    /** Starts a helper with its output going nowhere; `displayFd` becomes its file 3. */
    static pid_t spawn(std::vector<std::string> arguments, int displayFd)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (displayFd >= 0)
            posix_spawn_file_actions_adddup2(&actions, displayFd, 3);

        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);

        pid_t pid = 0;
        const auto result = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return result == 0 ? pid : 0;
    }

    static juce::String readLine(int fd)
    {
        juce::String line;
        for (;;)
        {
            pollfd readable{fd, POLLIN, 0};
            char character = 0;
            if (::poll(&readable, 1, 20000) <= 0 || ::read(fd, &character, 1) != 1 || character == '\n')
                return line;
            line << character;
        }
    }

    pid_t server = 0;
    pid_t windowManager = 0;
    juce::String name;
    juce::String previousDisplay;

    JUCE_DECLARE_NON_COPYABLE(PrivateXServer)
};

struct LossCase
{
    const char* name;
    int signal; // what ends the X server
};

void PrintTo(const LossCase& lossCase, std::ostream* out)
{
    *out << lossCase.name;
}

using ProgramDisplayLoss = stowport::test::ProgramWithDemoService<LossCase>;

TEST_P(ProgramDisplayLoss, EndsTheRunAsARequestToEndDoesSavingItsSettingsAndCancellingTheDownload)
{
    PrivateXServer display;
    ASSERT_TRUE(display.ready) << "no private X server with a window manager";

    Program program;
    ASSERT_TRUE(stowport::test::startDownloadingTheOwnUpdate(program, service));

    display.end(GetParam().signal);

    // The X client library ends the process once the program has done what needs no display.
    const auto status = program.waitForExit();
    EXPECT_TRUE(exitedWith(status, 1)) << program.standardError();
    EXPECT_TRUE(stowport::test::endedThroughTheShutdown());

    // It ends without the usual clean-up, where a sanitizer would turn its reports into the exit
    // status: under one, they are looked for in what it wrote.
    EXPECT_FALSE(program.standardError().contains("Sanitizer")) << program.standardError();
}

INSTANTIATE_TEST_SUITE_P(XServer, ProgramDisplayLoss,
                         ::testing::Values(LossCase{"Ends", SIGTERM}, LossCase{"Crashes", SIGKILL}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });
} // namespace
