// The task progress window in a real window: a task that reports and finishes, one dismissed on
// the way, one slow to stop, and one that deletes itself at the end.

#include "platform/windows/TaskWithProgressWindow.h"
#include "view/MouseDriver.h"
#include "view/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

using pz::View::TaskWithProgressWindow;
using stowport::test::pumpFor;
using stowport::test::pumpUntil;

namespace
{

/** Reports a fraction and a detail line, then waits until it may end or is asked to stop. */
class ReportingTask : public TaskWithProgressWindow
{
public:
    explicit ReportingTask(bool indeterminate, double fraction = 0.45)
        : TaskWithProgressWindow("Packing builds", indeterminate), reported(fraction)
    {
    }

    // The order matters: the stop flag and the event each release the wait loop in run, so the
    // unbounded waitForThreadToExit(-1) cannot hang on a task that was never allowed to end.
    ~ReportingTask() override
    {
        signalThreadShouldExit();
        mayEnd.signal();
        waitForThreadToExit(-1);
    }

    // Runs on the worker thread. It reports once, then polls every 10 ms until a test signals
    // mayEnd or a stop is requested.
    void run() override
    {
        setDetailText("Copying Corvel 3.1 to the archive");
        setStatusMessage("Packing");
        setProgress(reported);

        // The 10 ms timeout of wait lets threadShouldExit be checked again, so either condition
        // ends the loop.
        while (!threadShouldExit() && !mayEnd.wait(10))
        {
        }

        // Only a stop request sets sawStopRequest and sleeps windDownMs. A test uses this to make
        // the thread slow to exit.
        if (threadShouldExit())
        {
            sawStopRequest = true;
            juce::Thread::sleep(windDownMs);
        }
    }

    void onCancelRequested() override
    {
        // Cancel requests must arrive on the message thread, not on the worker.
        EXPECT_TRUE(juce::MessageManager::existsAndIsCurrentThread());
        ++cancelRequests;
    }

    void onTaskFinished(bool threadWasRunning) override
    {
        EXPECT_TRUE(juce::MessageManager::existsAndIsCurrentThread());
        // The thread has already ended here. barAtFinish records where the bar stood at this
        // moment, so tests can check that it ran on to 100.
        EXPECT_FALSE(isThreadRunning());
        finishedCalls.push_back(threadWasRunning);
        barAtFinish = getContent().bar.getPosition();
    }

    const double reported;
    juce::WaitableEvent mayEnd;
    // It is atomic because the worker writes it and the message thread reads it. The fields below
    // are used only on the message thread.
    std::atomic<bool> sawStopRequest{false};
    int windDownMs = 0;
    int cancelRequests = 0;
    std::vector<bool> finishedCalls;
    int barAtFinish = -1;
};

class TaskWindowTest : public widgettest::DarkLookAndFeelTest
{
protected:
    // Counts the desktop windows before the test, so expectClosed checks that just the dialog's
    // window went away.
    TaskWindowTest() : desktopWindows(juce::Desktop::getInstance().getNumComponents()) {}

    /** The window is gone and nothing of it is left on the desktop or in the modal state. */
    void expectClosed(ReportingTask& task)
    {
        EXPECT_EQ(task.getDialog(), nullptr);
        EXPECT_EQ(task.getContent().getParentComponent(), nullptr);
        // The dialog may leave the desktop and the modal stack after a delay, so this pumps for up
        // to 5 s.
        EXPECT_TRUE(pumpUntil(
            [this]
            {
                return juce::Desktop::getInstance().getNumComponents() == desktopWindows &&
                       juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0;
            },
            5000));
        EXPECT_FALSE(task.isThreadRunning());
        EXPECT_FALSE(task.isTimerRunning());
    }

    const int desktopWindows;
    widgettest::MouseDriver mouse;
};

TEST_F(TaskWindowTest, ATaskReportsItsProgressAndFinishes)
{
    ReportingTask task(false);
    task.launch();
    ASSERT_NE(task.getDialog(), nullptr);
    EXPECT_TRUE(task.getDialog()->isVisible());
    EXPECT_TRUE(task.getDialog()->isCurrentlyModal(false));

    auto& content = task.getContent();
    // A fraction of 0.45 reported by run shows as bar position 45.
    ASSERT_TRUE(pumpUntil([&] { return content.bar.getPosition() == 45; }, 10000));
    EXPECT_EQ(content.detailLabel.getText(), "Copying Corvel 3.1 to the archive");
    EXPECT_EQ(content.button.getButtonText(), "Cancel");

    const auto picture =
        task.getDialog()->createComponentSnapshot(task.getDialog()->getLocalBounds(), true, 1.0f);
    stowport::test::saveArtifact(picture, "task-progress-window.png");
    // The bar: filled to 45 % of its width, then the track; the background of the content around it.
    const auto bar = content.bar.getBoundsInParent();
    // Samples three quarters down the bar, 2 px into the fill and 2 px past its end. For example,
    // a 200 px bar at x 10 gives filledTo = 10 + 90 = 100.
    const auto rowY = bar.getY() + bar.getHeight() * 3 / 4;
    const auto filledTo = bar.getX() + juce::roundToInt(0.45f * static_cast<float>(bar.getWidth()));
    EXPECT_EQ(picture.getPixelAt(bar.getX() + 2, rowY), juce::Colour(0xffa1e3ff));
    EXPECT_EQ(picture.getPixelAt(filledTo + 2, rowY), juce::Colour(0xff555555));
    EXPECT_EQ(picture.getPixelAt(5, 5), lf.findColour(TaskWithProgressWindow::contentBackgroundColourId));

    // A smaller fraction later never moves the bar back.
    task.setProgress(0.30);
    // Gives the window 300 ms to apply the smaller value if it were going to.
    pumpFor(300);
    EXPECT_EQ(content.bar.getPosition(), 45);

    // The task ends: the bar runs on to its end, then the window closes.
    task.mayEnd.signal();
    // The task ended by itself, so onTaskFinished gets false: the thread was no longer running.
    ASSERT_TRUE(pumpUntil([&] { return !task.finishedCalls.empty(); }, 10000));
    EXPECT_EQ(task.finishedCalls, std::vector<bool>{false});
    EXPECT_EQ(task.barAtFinish, 100);
    EXPECT_EQ(task.cancelRequests, 0);
    EXPECT_FALSE(task.sawStopRequest);
    expectClosed(task);

    // Pumps further to show that onTaskFinished is not called a second time.
    pumpFor(200);
    EXPECT_EQ(task.finishedCalls.size(), 1u);
}

TEST_F(TaskWindowTest, DismissedOnTheWayTheTaskStopsAndTheWindowCloses)
{
    ReportingTask task(false, 0.6);
    task.launch();
    auto& content = task.getContent();
    ASSERT_TRUE(pumpUntil([&] { return content.bar.getPosition() == 60; }, 10000));

    // A real click at the Cancel button's centre, going through the mouse driver rather than
    // triggerClick.
    mouse.click(content.button, content.button.getLocalBounds().getCentre().toFloat());

    ASSERT_TRUE(pumpUntil([&] { return !task.finishedCalls.empty(); }, 10000));
    EXPECT_EQ(task.cancelRequests, 1);
    EXPECT_TRUE(task.sawStopRequest);
    // Stopped first, then the bar ran on to its end.
    EXPECT_EQ(task.finishedCalls, std::vector<bool>{false});
    EXPECT_EQ(task.barAtFinish, 100);
    expectClosed(task);
}

TEST_F(TaskWindowTest, AnIndeterminateTaskDismissedWithEscapeFinishesAtOnce)
{
    ReportingTask task(true);
    task.launch();
    auto& content = task.getContent();
    ASSERT_TRUE(pumpUntil([&] { return content.detailLabel.getText().isNotEmpty(); }, 10000));
    // Waits until the indeterminate bar's moving segment has advanced.
    ASSERT_TRUE(pumpUntil([&] { return content.bar.getPosition() >= 30; }, 10000));

    // The status message over a running segment.
    const auto picture = content.createComponentSnapshot(content.getLocalBounds(), true, 1.0f);
    stowport::test::saveArtifact(picture, "task-progress-window-indeterminate.png");
    const auto bar = content.bar.getBoundsInParent();
    // Looks for ink that differs from the background in the top half of the bar, minus 2 px. Here
    // the status text is drawn over the bar.
    EXPECT_FALSE(widgettest::inkBounds(picture, bar.withHeight(bar.getHeight() / 2 - 2),
                                       lf.findColour(TaskWithProgressWindow::contentBackgroundColourId))
                     .isEmpty());

    auto* peer = task.getDialog()->getPeer();
    ASSERT_NE(peer, nullptr);
    // The dialog must hold keyboard focus, or the Escape sent through its peer would not reach it.
    task.getDialog()->grabKeyboardFocus();
    peer->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));

    ASSERT_TRUE(pumpUntil([&] { return !task.finishedCalls.empty(); }, 10000));
    // Escape counts as one cancel request, the same as the button.
    EXPECT_EQ(task.cancelRequests, 1);
    EXPECT_TRUE(task.sawStopRequest);
    EXPECT_EQ(task.finishedCalls, std::vector<bool>{true}); // stopped, and finished in that step
    expectClosed(task);
}

TEST_F(TaskWindowTest, ATaskSlowToStopNeverFreezesTheWindow)
{
    ReportingTask task(true);
    task.windDownMs = 1500;
    task.launch();
    ASSERT_TRUE(pumpUntil([&] { return task.getContent().detailLabel.getText().isNotEmpty(); }, 10000));

    // With windDownMs at 1500, the worker sleeps 1.5 s after it sees the stop.
    task.getContent().button.triggerClick();

    // The message loop keeps turning while the task winds down.
    double longestTurnMs = 0.0;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    // Pumps in 5 ms slices and times each turn, for at most 15 s.
    while (task.finishedCalls.empty() && juce::Time::getMillisecondCounterHiRes() - start < 15000)
    {
        const auto before = juce::Time::getMillisecondCounterHiRes();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        longestTurnMs = std::max(longestTurnMs, juce::Time::getMillisecondCounterHiRes() - before);
    }

    ASSERT_EQ(task.finishedCalls.size(), 1u);
    EXPECT_TRUE(task.finishedCalls.front()); // it had to be stopped, however long that took
    // At least the 1500 ms wind-down, less 100 ms of slack.
    EXPECT_GE(juce::Time::getMillisecondCounterHiRes() - start, 1400.0);
    // No turn lasted 700 ms, so the message thread never blocked on the sleeping worker.
    EXPECT_LT(longestTurnMs, 700.0);
    EXPECT_EQ(task.cancelRequests, 1);
    expectClosed(task);
}

TEST_F(TaskWindowTest, ATaskMayDeleteItselfWhenItHasFinished)
{
    // It is static so the local class's destructor can reach it without a capture. It is reset
    // because a static keeps its value across repeated test runs.
    static std::atomic<bool> deleted{false};
    deleted = false;

    class SelfDeletingTask : public ReportingTask
    {
    public:
        // A fraction of 1.0 puts the bar at 100 before mayEnd is signalled.
        SelfDeletingTask() : ReportingTask(false, 1.0) {}
        ~SelfDeletingTask() override { deleted = true; }
        void onTaskFinished(bool running) override
        {
            ReportingTask::onTaskFinished(running);
            // The base callback runs before the delete, so its checks and recording happen while
            // the object still exists.
            delete this;
        }
    };

    // Allocated on the heap because the task frees itself. The test never deletes it.
    auto* task = new SelfDeletingTask();
    task->launch();
    ASSERT_TRUE(pumpUntil([&] { return task->getContent().bar.getPosition() == 100; }, 10000));
    task->mayEnd.signal();

    // The condition reads only the static, because task may already be deleted.
    ASSERT_TRUE(pumpUntil([] { return deleted.load(); }, 10000));
    // Even when the task deletes itself, its window must leave the desktop and the modal state.
    EXPECT_TRUE(pumpUntil(
        [this]
        {
            return juce::Desktop::getInstance().getNumComponents() == desktopWindows &&
                   juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0;
        },
        5000));
}

} // namespace
