// Requests to quit while a download runs.

#include "OrchestrationFixture.h"

#include "tnapi/ApiClient.h"

#include <csignal>
#include <utility>

using stowport::test::OrchestrationTest;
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

} // namespace
