// The web engine process that every web view of the tests starts (this executable run again):
// terminated because it was slow to quit, it still ends with a status, which is what the toolkit
// waits for before a view is gone.

#include "app/JuceIncludes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

TEST(WebEngineProcess, TerminatedItEndsWithAStatus)
{
    int commands[2] = {};
    int replies[2] = {};
    ASSERT_EQ(::pipe(commands), 0);
    ASSERT_EQ(::pipe(replies), 0);

    // As the toolkit starts it: the ends of the two pipes it reads commands from and answers on.
    const auto executable =
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName().toStdString();
    std::vector<std::string> arguments{executable, "--juce-gtkwebkitfork-child", std::to_string(commands[0]),
                                       std::to_string(replies[1])};
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t engine = 0;
    ASSERT_EQ(::posix_spawn(&engine, executable.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    ::close(commands[0]);
    ::close(replies[1]);

    // Running once it has sent the id of its window; a sanitizer build takes a while.
    pollfd reply{replies[0], POLLIN, 0};
    EXPECT_EQ(::poll(&reply, 1, 60000), 1);

    ::kill(engine, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(engine, &status, 0), engine);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);

    ::close(commands[1]);
    ::close(replies[0]);
}
