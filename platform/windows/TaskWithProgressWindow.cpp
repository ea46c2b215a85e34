#include "platform/windows/TaskWithProgressWindow.h"

#include "view/Dialog.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace pz::View
{

namespace
{
const juce::Colour barTrackColour{0xff555555};
const juce::Colour barFillColour{0xffa1e3ff};
const juce::Colour barTextColour{0xffffffff};

constexpr int determinateStep = 5;
constexpr int indeterminateStep = 3;

// How long one timer step waits for a task that was asked to stop; later steps look again.
constexpr int stopWaitMs = 20;
} // namespace

// --- the bar ---------------------------------------------------------------------------------

TaskWithProgressWindow::ProgressBar::ProgressBar(bool isIndeterminate) : indeterminate(isIndeterminate) {}

bool TaskWithProgressWindow::ProgressBar::setProgress(double newProgress)
{
    const bool changed = !(newProgress == progress); // true for a NaN as well
    progress = newProgress;
    return changed;
}

bool TaskWithProgressWindow::ProgressBar::setStatusMessage(const juce::String& message)
{
    if (message == statusMessage)
        return false;

    statusMessage = message;
    return true;
}

bool TaskWithProgressWindow::ProgressBar::advanceAnimation()
{
    if (indeterminate)
    {
        position = (position + indeterminateStep) % 101;
        return true;
    }

    // A fraction beyond the end (the 100.0 written when the task has stopped) ends the bar at 100;
    // a NaN moves nothing.
    if (std::isnan(progress))
        return false;

    const auto target = static_cast<int>(std::floor(juce::jlimit(0.0, 100.0, progress * 100.0)));
    if (position >= target)
        return false;

    position = std::min(target, std::max(0, position + determinateStep));
    return true;
}

void TaskWithProgressWindow::ProgressBar::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const int half = h / 2;

    const auto text = indeterminate ? (statusMessage.isEmpty() ? juce::String("Running...") : statusMessage)
                                    : juce::String(position) + "%";
    g.setColour(barTextColour);
    g.drawText(text, juce::Rectangle<int>(0, 0, w, half - 2), juce::Justification::centred, true);

    const int x = juce::roundToInt(static_cast<float>(position) / 100.0f * static_cast<float>(w));

    if (!indeterminate)
    {
        g.setColour(barFillColour);
        g.fillRect(0, half, x, half);
        g.setColour(barTrackColour);
        g.fillRect(x, half, std::max(0, w - x), half);
        return;
    }

    g.setColour(barTrackColour);
    g.fillRect(0, half, w, half);

    // The running segment; what passes the right end comes back in at the left.
    const int segment = std::max(0, w / 10);
    g.setColour(barFillColour);
    g.fillRect(x, half, segment, half);
    if (const int wrapped = x + segment - w; wrapped > 0)
        g.fillRect(0, half, wrapped, half);
}

// --- the content -----------------------------------------------------------------------------

TaskWithProgressWindow::ContentComponent::ContentComponent(bool isIndeterminate,
                                                           const juce::String& buttonText)
    : bar(isIndeterminate), button(buttonText)
{
    addAndMakeVisible(bar);
    addAndMakeVisible(detailLabel);
    addAndMakeVisible(button);
    button.addListener(this);
    setSize(contentWidth, contentHeight);
}

TaskWithProgressWindow::ContentComponent::~ContentComponent()
{
    button.removeListener(this);
}

void TaskWithProgressWindow::ContentComponent::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(contentBackgroundColourId));
}

void TaskWithProgressWindow::ContentComponent::resized()
{
    const int w = getWidth();
    bar.setBounds(20, 10, w - 40, 30);
    detailLabel.setBounds(20, bar.getBottom() + 10, bar.getWidth(), 50);
    button.setBounds((w - 100) / 2, detailLabel.getBottom() + 10, 100, 35);
}

void TaskWithProgressWindow::ContentComponent::buttonClicked(juce::Button* clicked)
{
    if (clicked != &button)
        return;

    if (auto* shownIn = findParentComponentOfClass<juce::DialogWindow>())
        shownIn->exitModalState(1);
}

void TaskWithProgressWindow::ContentComponent::update(double progress, const juce::String& message,
                                                      const juce::String& detail)
{
    bool changed = bar.setProgress(progress);
    changed |= bar.advanceAnimation();
    changed |= bar.setStatusMessage(message);

    if (detailLabel.getText() != detail)
        detailLabel.setText(detail, juce::dontSendNotification);

    if (changed)
        repaint();
}

// --- the task --------------------------------------------------------------------------------

TaskWithProgressWindow::TaskWithProgressWindow(const juce::String& windowTitle, bool indeterminate,
                                               const juce::String& buttonText)
    : juce::Thread(windowTitle.isNotEmpty() ? windowTitle : juce::String("Task")),
      content(indeterminate, buttonText), title(windowTitle)
{
}

TaskWithProgressWindow::~TaskWithProgressWindow()
{
    stopTimer();

    // Nothing may go while the task still runs; it is asked to end and waited for, never killed.
    signalThreadShouldExit();
    notify();
    waitForThreadToExit(-1);

    closeDialog();
}

void TaskWithProgressWindow::launch(juce::Component* centreAround)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert(dialog == nullptr);

    dialog = std::make_unique<Dialog>(title, true, false);
    dialog->setUsingNativeTitleBar(true);
    dialog->setContentNonOwned(&content, true);
    dialog->setResizable(false, false);
    dialog->centreAroundComponent(centreAround, dialog->getWidth(), dialog->getHeight());
    dialog->addToDesktop(dialog->getDesktopWindowStyleFlags(), nullptr);
    dialog->setVisible(true);

    // Whatever ends the modal state (the button, Escape, the close button) hides the dialog; the
    // timer then sees it gone and winds the task down.
    dialog->enterModalState(true,
                            juce::ModalCallbackFunction::create(
                                [shown = juce::Component::SafePointer<juce::Component>(dialog.get())](int)
                                {
                                    if (shown != nullptr)
                                        shown->setVisible(false);
                                }),
                            false);

    startThread();

    // Only now that the dialog is showing: a step that found no dialog would take it as dismissed.
    startTimer(timerIntervalMs);
}

void TaskWithProgressWindow::setProgress(double fraction)
{
    const std::lock_guard<std::mutex> guard(lock);
    progress = fraction;
}

void TaskWithProgressWindow::setStatusMessage(const juce::String& message)
{
    const std::lock_guard<std::mutex> guard(lock);
    statusMessage = message;
}

void TaskWithProgressWindow::setDetailText(const juce::String& detail)
{
    const std::lock_guard<std::mutex> guard(lock);
    detailText = detail;
}

void TaskWithProgressWindow::onTaskFinished(bool) {}

juce::DialogWindow* TaskWithProgressWindow::getDialog() const noexcept
{
    return dialog.get();
}

void TaskWithProgressWindow::timerCallback()
{
    // A task that was asked to stop and ended between two steps still had to be stopped: the step
    // that first sees it gone counts it as running.
    const bool running = isThreadRunning() || std::exchange(stopPending, false);
    auto* shownIn = content.findParentComponentOfClass<juce::DialogWindow>();

    if (running && shownIn != nullptr && shownIn->isVisible())
    {
        const std::lock_guard<std::mutex> guard(lock);
        content.update(progress, statusMessage, detailText);
        return;
    }

    if (running)
    {
        if (!cancelRequested)
        {
            cancelRequested = true;
            onCancelRequested();
            signalThreadShouldExit();
            notify();
        }

        // A brief wait only: a task that takes longer to wind down is looked at again in the next
        // steps, and the program stays responsive meanwhile.
        stopPending = !waitForThreadToExit(stopWaitMs);
        if (stopPending)
            return;
    }

    if (content.bar.isIndeterminate() || content.bar.getPosition() >= 100)
    {
        stopTimer();
        if (shownIn != nullptr)
            shownIn->exitModalState(1);
        closeDialog();
        onTaskFinished(running);
        return;
    }

    // The task has ended: the bar runs on to its end in the next steps, which then finish.
    {
        const std::lock_guard<std::mutex> guard(lock);
        progress = 100.0;
    }
    const std::lock_guard<std::mutex> guard(lock);
    content.update(progress, statusMessage, detailText);
}

void TaskWithProgressWindow::closeDialog()
{
    if (dialog == nullptr)
        return;

    dialog->setVisible(false);
    dialog->clearContentComponent();
    dialog.reset();
}

} // namespace pz::View
