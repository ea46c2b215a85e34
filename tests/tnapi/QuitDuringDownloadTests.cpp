/*
 * Checks that a quit asked for by the system while a download is running first asks the user. The
 * asset route pauses the transfer halfway. A scripted presenter answers no and then yes. Counting
 * calls to the application's quit handler shows that only the second answer quits, and that the
 * first leaves the transfer active.
 */
#include "harness/ApiClientTestSupport.h"

#include "app/StowportApplication.h"
#include "harness/ScriptedPresenter.h"

namespace stowport::test
{
namespace
{

TEST_F(ApiClientTest, QuittingDuringADownloadAsksFirst)
{
    service.assets().addGeneratedAsset("setup.exe", 1024 * 1024);
    stowport::demo::AssetRoutes::Behaviour behaviour;
    behaviour.pauseAtFraction = 0.5;
    service.assets().setBehaviour("setup.exe", behaviour);

    StowportApplication app;
    int quits = 0;
    app.quitHandler = [&quits] { ++quits; };

    ScriptedPresenter presenter;
    // Answers are used in queue order, so the first prompt gets false and the second gets true.
    presenter.answer(false);
    presenter.answer(true);

    const auto target = downloadsFolder().getChildFile("setup.exe");
    ASSERT_EQ(startDownload("setup.exe", target), target.getFullPathName());
    ASSERT_TRUE(pumpUntil([this] { return service.assets().isPaused(); }, 10000));

    // No: the program stays and the download goes on.
    app.systemRequestedQuit();
    EXPECT_EQ(quits, 0);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].title, "Download In Progress");
    EXPECT_TRUE(api().IsXferActive(false, transferId));

    service.assets().resume();
    ASSERT_TRUE(pumpUntil([&target] { return target.existsAsFile(); }, 20000));

    // Yes: the program quits (the transfer's scope is still open).
    app.systemRequestedQuit();
    EXPECT_EQ(presenter.shown.size(), 2u);
    EXPECT_EQ(quits, 1);
}

} // namespace
} // namespace stowport::test
