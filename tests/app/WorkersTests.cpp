// The background work of an owner: results reach the message thread only while the owner lives,
// a drain stops and waits for a bounded time, and a job that outlives it never touches its owner.

#include "app/MessageThread.h"
#include "app/Workers.h"

#include "harness/TestHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

using pz::App::Workers;
using stowport::test::pumpFor;
using stowport::test::pumpUntil;

namespace
{
std::int64_t millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

TEST(Workers, AResultReachesTheMessageThreadAndCountsUntilItHas)
{
    Workers workers;
    std::atomic<bool> ranOnMessageThread{false};
    int delivered = 0;

    ASSERT_TRUE(workers.start(
        [&](Workers::Job& job)
        {
            EXPECT_EQ(Workers::Job::current(), &job);
            EXPECT_FALSE(pz::App::MessageThread::isCurrent());
            job.post(
                [&]
                {
                    ranOnMessageThread = pz::App::MessageThread::isCurrent();
                    ++delivered;
                });
        }));

    EXPECT_EQ(Workers::Job::current(), nullptr);
    EXPECT_TRUE(workers.waitForJobs(5000));
    EXPECT_FALSE(workers.isIdle()); // the result still waits for the message loop
    ASSERT_TRUE(pumpUntil([&] { return delivered == 1; }));
    EXPECT_TRUE(ranOnMessageThread);
    EXPECT_TRUE(workers.isIdle());
}

TEST(Workers, DrainStopsTheJobsWaitsForThemAndDropsTheirResults)
{
    Workers workers;
    std::atomic<bool> running{false};
    std::atomic<bool> sawStop{false};
    int delivered = 0;

    ASSERT_TRUE(workers.start(
        [&](Workers::Job& job)
        {
            running = true;
            sawStop = !job.sleep(60000); // wakes at the stop request
            job.post([&] { ++delivered; });
        }));
    ASSERT_TRUE(pumpUntil([&] { return running.load(); }));

    const auto start = std::chrono::steady_clock::now();
    workers.drain();
    EXPECT_LT(millisecondsSince(start), 1000);
    EXPECT_TRUE(sawStop);

    pumpFor(100);
    EXPECT_EQ(delivered, 0); // the owner no longer takes results
    EXPECT_FALSE(workers.start([](Workers::Job&) {}));
    EXPECT_FALSE(workers.post([] {}));
}

TEST(Workers, AJobPastTheBoundIsDisownedAndNeverTouchesItsOwnerAgain)
{
    std::atomic<bool> release{false};
    std::atomic<int> ownerLocksAfterDrain{-1};
    std::atomic<int> postsAfterDrain{-1};
    std::atomic<bool> finished{false};

    {
        Workers workers(200);
        ASSERT_TRUE(workers.start(
            [&](Workers::Job& job)
            {
                while (!release.load()) // deaf to the stop request, like a call that cannot be interrupted
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));

                ownerLocksAfterDrain = job.lockOwner() ? 1 : 0;
                postsAfterDrain = job.post([] { FAIL() << "a disowned job's result ran"; }) ? 1 : 0;
                finished = true;
            }));

        const auto start = std::chrono::steady_clock::now();
        workers.drain();
        EXPECT_LT(millisecondsSince(start), 2000);
        EXPECT_FALSE(finished);
    } // the owner is gone while its job still runs

    release = true;
    ASSERT_TRUE(pumpUntil([&] { return finished.load(); }));
    EXPECT_EQ(ownerLocksAfterDrain, 0);
    EXPECT_EQ(postsAfterDrain, 0);
    pumpFor(100);
}

TEST(Workers, AStopRequestReachesAJobBlockedElsewhereThroughItsStopCallback)
{
    Workers workers;
    std::atomic<int> cancels{0};
    std::atomic<bool> blocked{false};
    std::atomic<bool> cancelledAfterRelease{false};

    ASSERT_TRUE(workers.start(
        [&](Workers::Job& job)
        {
            std::atomic<bool> unblocked{false};
            {
                const auto callback = job.onStop(
                    [&]
                    {
                        ++cancels;
                        unblocked = true; // what closing a socket does to a blocking read
                    });
                blocked = true;
                while (!unblocked.load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }

            // Once its callback object is gone, a job is not cancelled any more.
            const int before = cancels.load();
            const auto late = job.onStop([&] { ++cancels; });
            cancelledAfterRelease = cancels.load() != before;
        }));

    ASSERT_TRUE(pumpUntil([&] { return blocked.load(); }));
    workers.stopJobs();
    EXPECT_TRUE(workers.waitForJobs(5000));
    EXPECT_EQ(cancels.load(), 2); // the registered one, then the one made after the stop (at once)
    EXPECT_TRUE(cancelledAfterRelease);
}

TEST(Workers, AJobCanStartAnotherAndWaitForItsOwnersOtherJobs)
{
    Workers workers;
    std::atomic<int> ran{0};

    ASSERT_TRUE(workers.start(
        [&](Workers::Job&)
        {
            workers.start([&](Workers::Job&) { ++ran; });
            EXPECT_TRUE(workers.waitForJobs(5000)); // does not wait for itself
            ++ran;
        }));

    EXPECT_TRUE(workers.waitForJobs(5000));
    EXPECT_EQ(ran.load(), 2);
}
} // namespace
