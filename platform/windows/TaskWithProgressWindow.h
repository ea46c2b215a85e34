#pragma once

#include "app/JuceIncludes.h"

#include <memory>
#include <mutex>

namespace pz::View
{

class Dialog;

/** Runs a long task on a thread of its own behind a dialog with a progress bar, a detail line and
    one button. The task (a subclass's run()) reports its progress; a timer on the message thread
    moves the bar towards it, notices when the task has ended or the dialog was dismissed, stops
    the thread and closes the dialog.

    Dismissing the dialog (its button, Escape or its close button) asks the task to give up: run()
    should watch threadShouldExit(). The thread is asked once and waited for only briefly in each
    timer step, so the program stays responsive while the task winds down; it is never killed. A
    subclass whose run() uses members of its own stops the thread in its own destructor
    (signalThreadShouldExit, then waitForThreadToExit), as with any thread. */
class TaskWithProgressWindow : public juce::Thread, public juce::Timer
{
public:
    /** Shows the task's percentage, or, when indeterminate, a running segment and the status
        message. It moves towards the reported fraction in steps and never backwards. */
    class ProgressBar : public juce::Component
    {
    public:
        explicit ProgressBar(bool isIndeterminate);

        void paint(juce::Graphics& g) override;

        /** True when the value differs from the one stored (a NaN always does). */
        bool setProgress(double newProgress);
        /** True when the text changed. */
        bool setStatusMessage(const juce::String& message);
        /** One step of the shown position towards the progress; true when it moved. */
        bool advanceAnimation();

        bool isIndeterminate() const noexcept { return indeterminate; }
        /** What the bar shows, 0 to 100. */
        int getPosition() const noexcept { return position; }

    private:
        const bool indeterminate;
        double progress = 0.0;
        int position = 0;
        juce::String statusMessage;
    };

    /** What the dialog shows: the bar, the detail line and the button, which ends the dialog's
        modal state. */
    class ContentComponent : public juce::Component, public juce::Button::Listener
    {
    public:
        ContentComponent(bool isIndeterminate, const juce::String& buttonText);
        ~ContentComponent() override;

        void paint(juce::Graphics& g) override;
        void resized() override;
        void buttonClicked(juce::Button* clicked) override;

        /** Hands the values to the bar and the label; repaints only when something changed. */
        void update(double progress, const juce::String& message, const juce::String& detail);

        ProgressBar bar;
        juce::Label detailLabel;
        juce::TextButton button;
    };

    /** The colour id of the content's background in the look and feel. */
    static constexpr int contentBackgroundColourId = 0x30000501;
    /** The content's size as the dialog shows it. */
    static constexpr int contentWidth = 400;
    static constexpr int contentHeight = 160;

    TaskWithProgressWindow(const juce::String& windowTitle, bool indeterminate,
                           const juce::String& buttonText = TRANS("Cancel"));
    ~TaskWithProgressWindow() override;

    /** Shows the dialog (centred around the component, or on the screen), then starts the task
        thread and the timer. Message thread; once per task. */
    void launch(juce::Component* centreAround = nullptr);

    /** Any thread, the task's own included. */
    void setProgress(double fraction);
    void setStatusMessage(const juce::String& message);
    void setDetailText(const juce::String& detail);

    /** Message thread: the dialog went while the task still runs, just before it is asked to stop.
        Subclasses make their task give up. */
    virtual void onCancelRequested() {}

    /** Message thread, once, after the timer has stopped and the dialog has closed; true when the
        task thread still ran at the start of that timer step and had to be stopped. The object may
        be deleted here. */
    virtual void onTaskFinished(bool threadWasRunning);

    void timerCallback() override;

    ContentComponent& getContent() noexcept { return content; }
    /** The dialog while it is open, else null. */
    juce::DialogWindow* getDialog() const noexcept;

    static constexpr int timerIntervalMs = 50;

private:
    void closeDialog();

    juce::String statusMessage;
    std::mutex lock;
    juce::String detailText;
    double progress = 0.0;
    ContentComponent content;

    const juce::String title;
    std::unique_ptr<Dialog> dialog; // shows the content without owning it; goes before the content
    bool cancelRequested = false;
    bool stopPending = false; // asked to stop, not yet seen to have ended

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TaskWithProgressWindow)
};

} // namespace pz::View
