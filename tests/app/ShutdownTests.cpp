// The end of the program while an update check is blocked in its reachability probe: shutdown
// ends the check instead of waiting it out, and nothing of it is left to run once the message
// manager has gone. An executable of its own, as it ends the message manager for good.

#include "DemoService.h"

#include "harness/AppUnderTest.h"
#include "harness/TestHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using stowport::demo::DemoService;

namespace
{
TEST(ApplicationShutdown, ABlockedUpdateCheckNeitherHoldsUpTheEndNorOutlivesTheMessageManager)
{
    DemoService service;
    ASSERT_TRUE(service.start());
    stowport::test::useDemoService(service);
    service.setRootMode(DemoService::RootMode::Stall);

    auto app = std::make_unique<stowport::test::AppUnderTest>();
    app->initialise(); // the program checks itself first: its probe now waits for the root
    ASSERT_TRUE(stowport::test::pumpUntil([&] { return service.heldRootRequests() == 1; }, 20000));

    const auto start = std::chrono::steady_clock::now();
    app->shutDown(); // shutdown, the object's end, then the settings store's
    app.reset();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(1500)); // the probe was ended, not waited out

    // The rest of the end of the program: JUCE's shutdown objects, then the message manager.
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();

    // Whatever the check might still do, it would do now.
    service.setRootMode(DemoService::RootMode::Ok);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    service.stop();
}
} // namespace
