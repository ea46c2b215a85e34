// The desktop ends the real program with a signal while it downloads: a logout sends SIGTERM, a
// closed session SIGHUP, a terminal's Ctrl+C SIGINT. Each ends it through its normal shutdown.

#include "DemoService.h"
#include "RealProgram.h"

#include "harness/TestHarness.h"

#include <gtest/gtest.h>

namespace
{
using stowport::test::exitedWith;
using stowport::test::Program;

struct SignalCase
{
    const char* name;
    int signal;
};

class ProgramSignal : public stowport::test::ProgramWithDemoService<SignalCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(stowport::test::hasDisplay());
        ProgramWithDemoService::SetUp();
    }
};

TEST_P(ProgramSignal, EndsThroughTheNormalShutdownCancellingTheDownload)
{
    Program program;
    ASSERT_TRUE(stowport::test::startDownloadingTheOwnUpdate(program, service));

    ASSERT_EQ(::kill(program.getPid(), GetParam().signal), 0);

    // No question holds it up: nobody is there to answer one at a logout.
    const auto status = program.waitForExit();
    EXPECT_TRUE(exitedWith(status, 0)) << program.standardError();

    // The run's settings were saved, the exit was a clean one, and the download was cancelled.
    EXPECT_TRUE(stowport::test::endedThroughTheShutdown());
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramSignal,
                         ::testing::Values(SignalCase{"Terminate", SIGTERM}, SignalCase{"HangUp", SIGHUP},
                                           SignalCase{"Interrupt", SIGINT}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });
} // namespace
