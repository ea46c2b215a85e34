// The desktop ends the real program with a signal while it downloads: a logout sends SIGTERM, a
// closed session SIGHUP, a terminal's Ctrl+C SIGINT. Each ends it through its normal shutdown.

#include "AccountRoutes.h"
#include "AssetRoutes.h"
#include "DemoService.h"
#include "RealProgram.h"
#include "harness/AppUnderTest.h"

#include "harness/TestHarness.h"

#include <gtest/gtest.h>

namespace
{
using stowport::test::exitedWith;
using stowport::test::Program;
using stowport::test::pumpUntil;
using stowport::test::runQuietly;
using stowport::test::windowTitled;

struct SignalCase
{
    const char* name;
    int signal;
};

class ProgramSignal : public ::testing::TestWithParam<SignalCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(stowport::test::hasDisplay());
        ASSERT_TRUE(service.start());
        service.exportEndpoints();
    }

    void TearDown() override { service.assets().resume(); }

    stowport::demo::DemoService service;
};

TEST_P(ProgramSignal, EndsThroughTheNormalShutdownCancellingTheDownload)
{
    // Every download stops half way and waits there.
    stowport::demo::AssetRoutes::Behaviour held;
    held.pauseAtFraction = 0.5;
    service.assets().setDefaultBehaviour(held);

    // A signed-in user; the token stays in the settings file (no secret store in reach).
    const auto user = stowport::demo::AccountRoutes::demoUser();
    stowport::test::writeSettings({{"ApiRefreshToken", service.account().issueRefreshToken(user.id)},
                                   {"UserName", user.name},
                                   {"UserId", user.id},
                                   {"ShowAddOns", "0"}});

    Program program;
    ASSERT_TRUE(program.start({{{"DBUS_SESSION_BUS_ADDRESS", std::nullopt}}, {}}));
    ASSERT_TRUE(program.waitForWindow()) << program.standardError();

    // The signed-in start offers the program's own newer build; Yes (Return) downloads it.
    ASSERT_TRUE(windowTitled(program.getPid(), "Update Available").isNotEmpty()) << program.standardError();

    const auto installer =
        stowport::test::testHome().getChildFile("Downloads/Brevant/stowport-1.0.1.102-x64.sh");
    const auto partial = installer.getSiblingFile(installer.getFileName() + ".part");
    juce::uint32 lastPress = 0;
    ASSERT_TRUE(pumpUntil(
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
        60000))
        << program.standardError();

    ASSERT_EQ(::kill(program.getPid(), GetParam().signal), 0);

    // No question holds it up: nobody is there to answer one at a logout.
    const auto status = program.waitForExit();
    EXPECT_TRUE(exitedWith(status, 0)) << program.standardError();

    // The run's settings were saved and the exit was a clean one.
    auto values = stowport::test::readSettings();
    EXPECT_EQ(values["NormalExit"], "1");
    EXPECT_TRUE(values["LastCloseTime"].isNotEmpty());
    EXPECT_EQ(values["ClientId"], "1");
    EXPECT_EQ(values["ShowAddOns"], "0");
    EXPECT_TRUE(values["WindowState"].isNotEmpty());

    // The download was cancelled: nothing of it is left.
    EXPECT_FALSE(partial.exists());
    EXPECT_FALSE(installer.exists());
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramSignal,
                         ::testing::Values(SignalCase{"Terminate", SIGTERM}, SignalCase{"HangUp", SIGHUP},
                                           SignalCase{"Interrupt", SIGINT}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });
} // namespace
