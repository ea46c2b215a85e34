#pragma once

#include "app/JuceIncludes.h"
#include "view/components/Label.h"

#include <atomic>
#include <cstdint>

namespace pz::Features
{

/** A translucent cover with a spinning wait animation and a message line below it, shown while work
    is in progress. start, stop and setMessage may be called from any thread: off the message thread
    the change is posted to it, and when calls from several threads cross, the one made last wins. */
class ActivityOverlay : public juce::Component
{
public:
    /** The wait animation: it repaints itself ten times a second while it runs. */
    class Spinner : public juce::Component, private juce::Timer
    {
    public:
        static constexpr int intervalMs = 100;

        /** 40 x 40 and hidden until started. */
        Spinner();
        ~Spinner() override;

        /** Starts the animation and shows the spinner; any thread. */
        void start();
        /** Stops the animation and hides the spinner; any thread. */
        void stop();

        bool isSpinning() const { return isTimerRunning(); }

        void paint(juce::Graphics& g) override;

    private:
        void timerCallback() override;
        void apply(bool running);

        std::atomic<std::uint64_t> requests{0};
        std::uint64_t applied = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Spinner)
    };

    static constexpr juce::uint32 defaultOverlayColour = 0x80000000;

    explicit ActivityOverlay(const juce::String& message = {},
                             juce::Colour colour = juce::Colour(defaultOverlayColour));
    ~ActivityOverlay() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    /** Shows the overlay and starts the spinner; any thread. */
    void start();
    /** Hides the overlay and stops the spinner; any thread. */
    void stop();

    /** Changes the message line; any thread. */
    void setMessage(const juce::String& message);

    /** Message thread only. */
    juce::String getMessage() const { return messageLabel.getText(); }
    const Spinner& getSpinner() const noexcept { return spinner; }
    const View::Components::Label& getMessageLabel() const noexcept { return messageLabel; }
    juce::Colour getOverlayColour() const noexcept { return overlayColour; }

private:
    void apply(bool running);

    Spinner spinner;
    View::Components::Label messageLabel;
    juce::Colour overlayColour;

    std::atomic<std::uint64_t> requests{0};
    std::uint64_t applied = 0;
    std::atomic<std::uint64_t> messageRequests{0};
    std::uint64_t messageApplied = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ActivityOverlay)
};

} // namespace pz::Features
