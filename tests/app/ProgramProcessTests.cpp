// The real program as a user starts it: its own process, a fresh HOME, a window manager that
// closes it the way its close button does.

#include "DemoService.h"
#include "harness/AppUnderTest.h"

#include "harness/TestHarness.h"

#include <gtest/gtest.h>

namespace
{
/** Runs a helper command to completion and returns its output. */
juce::String run(const juce::StringArray& command, int timeoutMs = 10000)
{
    juce::ChildProcess process;
    if (!process.start(command))
        return {};

    auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish(timeoutMs);
    return output;
}

juce::StringArray programWindows()
{
    auto ids =
        juce::StringArray::fromLines(run({"xdotool", "search", "--onlyvisible", "--class", "Stowport"}));
    ids.removeEmptyStrings();
    return ids;
}

int countProgramWindows()
{
    return programWindows().size();
}

/** Asks the window manager to close the program's window; it sends WM_DELETE_WINDOW, as its
    close button does. */
void closeProgramWindow()
{
    for (const auto& id : programWindows())
        run({"wmctrl", "-i", "-c", id});
}

/** Closes the program's window and waits for the program to end. A window that was mapped only a
    moment ago may not be managed yet, and then the window manager drops the request: it is asked
    again until the program ends or the time is up. */
bool closeAndWaitForEnd(juce::ChildProcess& program, int timeoutMs = 20000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    do
    {
        closeProgramWindow();
        if (program.waitForProcessToFinish(1000))
            return true;
    } while (juce::Time::getMillisecondCounter() < deadline);

    return false;
}

class ProgramProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(stowport::test::hasDisplay());
        ASSERT_TRUE(service.start());
        service.exportEndpoints();
    }

    void TearDown() override
    {
        // A failed test must not leave a program behind that holds the single-instance lock.
        for (auto& process : started)
            if (process->isRunning())
                process->kill();
    }

    /** Starts the program, or answers null. The fixture owns the process (not the test body), so
        that TearDown can still reach it. */
    juce::ChildProcess* startProgram(const juce::String& argument = {})
    {
        auto& process = *started.emplace_back(std::make_unique<juce::ChildProcess>());
        juce::StringArray command{STOWPORT_APP_EXECUTABLE};
        if (argument.isNotEmpty())
            command.add(argument);

        // Stream flags 0: the program's output is not collected, so it can never block on a pipe.
        return process.start(command, 0) ? &process : nullptr;
    }

    std::vector<std::unique_ptr<juce::ChildProcess>> started;

    stowport::demo::DemoService service;
};

TEST_F(ProgramProcess, ClosingTheWindowEndsTheProgramWithACleanExitMarker)
{
    auto* program = startProgram();
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(stowport::test::pumpUntil([] { return countProgramWindows() == 1; }, 20000));

    ASSERT_TRUE(closeAndWaitForEnd(*program));
    EXPECT_EQ(program->getExitCode(), 0u);

    auto values = stowport::test::readSettings();
    EXPECT_EQ(values["NormalExit"], "1");
    EXPECT_EQ(values["ClientId"], "1");
    EXPECT_EQ(values["ShowAddOns"], "1");
    EXPECT_TRUE(values["WindowState"].isNotEmpty());
    EXPECT_TRUE(values["LastCloseTime"].isNotEmpty());
    EXPECT_EQ(stowport::test::fileMode(stowport::test::settingsFile()), 0600);
}

TEST_F(ProgramProcess, ASecondStartEndsAtOnceAndLeavesTheFirstRunning)
{
    auto* first = startProgram();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(stowport::test::pumpUntil([] { return countProgramWindows() == 1; }, 20000));

    auto* second = startProgram("-clientId=2");
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(second->waitForProcessToFinish(20000));
    EXPECT_EQ(second->getExitCode(), 0u);

    EXPECT_TRUE(first->isRunning());
    EXPECT_EQ(countProgramWindows(), 1);

    ASSERT_TRUE(closeAndWaitForEnd(*first));
    // The forwarded command line changed nothing: the first instance kept its product.
    EXPECT_EQ(stowport::test::readSettings()["ClientId"], "1");
}
} // namespace
