#include "view/features/ActivityOverlay.h"

namespace pz::Features
{

namespace
{
/** True where components may be touched now: on the message thread, or on a thread that already
    holds the message-manager lock. */
bool mayTouchComponents()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->currentThreadHasLockedMessageManager();
}

/** Runs a change of the component now when that is safe, else posts it to the message thread. Each
    call draws a ticket in call order and a change runs only when no later ticket has run before it,
    so the change asked for last wins even when a posted one arrives after a direct one. No message
    lock is taken from a worker: a worker that waits for that lock while the message thread waits for
    the worker would never finish. */
template <typename Owner, typename Change>
void changeInOrder(Owner& owner, std::atomic<std::uint64_t>& requests, std::uint64_t& applied, Change change)
{
    const auto ticket = ++requests;

    if (mayTouchComponents())
    {
        if (ticket > applied)
        {
            applied = ticket;
            change(owner);
        }
        return;
    }

    juce::MessageManager::callAsync(
        [safe = juce::Component::SafePointer<Owner>(&owner), ticket, &applied, change]
        {
            // applied belongs to the owner: read only once the owner is known to live.
            if (safe == nullptr || ticket <= applied)
                return;

            applied = ticket;
            change(*safe.getComponent());
        });
}
} // namespace

// ---- Spinner ---------------------------------------------------------------------------------

ActivityOverlay::Spinner::Spinner()
{
    setSize(40, 40);
    setVisible(false);
}

ActivityOverlay::Spinner::~Spinner()
{
    stopTimer();
}

void ActivityOverlay::Spinner::start()
{
    changeInOrder(*this, requests, applied, [](Spinner& s) { s.apply(true); });
}

void ActivityOverlay::Spinner::stop()
{
    changeInOrder(*this, requests, applied, [](Spinner& s) { s.apply(false); });
}

void ActivityOverlay::Spinner::apply(bool running)
{
    if (running)
    {
        startTimer(intervalMs);
        setVisible(true);
    }
    else
    {
        stopTimer();
        setVisible(false);
    }
}

void ActivityOverlay::Spinner::timerCallback()
{
    repaint();
}

void ActivityOverlay::Spinner::paint(juce::Graphics& g)
{
    getLookAndFeel().drawSpinningWaitAnimation(
        g, juce::Colours::white.withAlpha(static_cast<juce::uint8>(0xb2)), 0, 0, getWidth(), getHeight());
}

// ---- ActivityOverlay -------------------------------------------------------------------------

ActivityOverlay::ActivityOverlay(const juce::String& message, juce::Colour colour) : overlayColour(colour)
{
    constexpr int overlayTextColourId = 0x30000503;

    // The label draws its text in the framework's text colour, so that is the one made white.
    messageLabel.setText(message, juce::dontSendNotification);
    messageLabel.setColour(overlayTextColourId, juce::Colours::white);
    messageLabel.setColour(juce::Label::textColourId, juce::Colours::white);
    messageLabel.setJustificationType(juce::Justification::centred);

    addAndMakeVisible(spinner);
    addAndMakeVisible(messageLabel);
}

ActivityOverlay::~ActivityOverlay() = default;

void ActivityOverlay::paint(juce::Graphics& g)
{
    g.fillAll(overlayColour);
}

void ActivityOverlay::resized()
{
    const int cx = getWidth() / 2;
    const int cy = getHeight() / 2;

    spinner.setBounds(juce::Rectangle<int>(30, 30).withCentre({cx, cy}));
    messageLabel.setBounds(juce::Rectangle<int>(getWidth(), 20).withCentre({cx, cy + 30}));
}

void ActivityOverlay::start()
{
    changeInOrder(*this, requests, applied, [](ActivityOverlay& o) { o.apply(true); });
}

void ActivityOverlay::stop()
{
    changeInOrder(*this, requests, applied, [](ActivityOverlay& o) { o.apply(false); });
}

void ActivityOverlay::apply(bool running)
{
    setVisible(running);

    if (running)
        spinner.start();
    else
        spinner.stop();
}

void ActivityOverlay::setMessage(const juce::String& message)
{
    changeInOrder(*this, messageRequests, messageApplied,
                  [message](ActivityOverlay& o)
                  { o.messageLabel.setText(message, juce::dontSendNotification); });
}

} // namespace pz::Features
