// Requests to quit while a download runs: the user's close requests, which ask first, and the
// desktop's signals, which cannot be asked.

#include "OrchestrationFixture.h"

#include "tnapi/ApiClient.h"

#include <csignal>
#include <unistd.h>
#include <utility>

using stowport::test::OrchestrationTest;
using stowport::test::pumpFor;
using stowport::test::pumpUntil;

namespace
{
using stowport::demo::AssetRoutes;

/** Signed in, with a download held half way. */
class QuitTest : public OrchestrationTest
{
protected:
    void SetUp() override
    {
        OrchestrationTest::SetUp();
        signIn();
        start();

        AssetRoutes::Behaviour held;
        held.pauseAtFraction = 0.5;
        service.assets().setDefaultBehaviour(held);
        build = generatedBuild("held.bin", 1024 * 1024);
        target = targetFor(build);
        partial = target.getSiblingFile(target.getFileName() + ".part");

        (*app)->queueDownload(build, target);
        ASSERT_TRUE(
            pumpUntil([this] { return service.assets().isPaused() && partial.existsAsFile(); }, 20000));

        // Only what the quit asks counts here (the start-up may have offered the program's own update).
        presenter.shown.clear();
    }

    void TearDown() override
    {
        service.assets().resume();
        OrchestrationTest::TearDown();
    }

    BuildInfo build;
    juce::File target, partial;
};

TEST_F(QuitTest, CloseRequestsWhileTheQuestionIsOpenOpenNoOtherBox)
{
    // The user (or the desktop) asks to close five times more while the question waits.
    bool askedAgain = false;
    presenter.whileOpen = [this, &askedAgain]
    {
        if (std::exchange(askedAgain, true))
            return;
        for (int i = 0; i < 5; ++i)
            (*app)->systemRequestedQuit();
    };
    presenter.answer(false);
    (*app)->systemRequestedQuit();

    EXPECT_EQ(presenter.count("Download In Progress"), 1);
    EXPECT_EQ(app->quitRequests, 0);
    EXPECT_TRUE(pz::TNAPI::ApiClient::instance().IsXferActive(false, build.uuid));

    // Answered, the question is gone: the next request asks again.
    presenter.whileOpen = nullptr;
    presenter.answer(true);
    (*app)->systemRequestedQuit();
    EXPECT_EQ(presenter.count("Download In Progress"), 2);
    EXPECT_EQ(app->quitRequests, 1);
}

class QuitSignalTest : public QuitTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(QuitSignalTest, QuitsWithoutAskingAndCancelsTheDownload)
{
    // The program's handler is in place; without it the signal would end this test process.
    struct sigaction current
    {
    };
    ASSERT_EQ(::sigaction(GetParam(), nullptr, &current), 0);
    ASSERT_NE(current.sa_handler, SIG_DFL);
    ASSERT_NE(current.sa_handler, SIG_IGN);

    ASSERT_EQ(::kill(::getpid(), GetParam()), 0);
    ASSERT_TRUE(pumpUntil([this] { return app->quitRequests == 1; }, 5000));

    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_TRUE(view.endsOf(build.uuid) > 0);
    EXPECT_TRUE(pumpUntil([this] { return !partial.exists(); }, 10000));
    pumpFor(300);
    EXPECT_FALSE(target.exists());
    EXPECT_EQ(app->quitRequests, 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalTest, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const auto& testCase) { return std::string(sigabbrev_np(testCase.param)); });
} // namespace
