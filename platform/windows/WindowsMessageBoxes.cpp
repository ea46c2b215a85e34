#include "platform/windows/WindowsMessageBoxes.h"

#include "app/MessagePresenter.h"
#include "app/MessageThread.h"

#include <memory>

namespace pz::Utils
{

namespace
{
using pz::App::MessagePresenter;

/** Signals the waiting thread when the last holder lets go of it: the box was closed, or the box,
    or the request to show it, was dropped without ever being closed (at shutdown). */
struct BoxClosed
{
    explicit BoxClosed(std::shared_ptr<juce::WaitableEvent> event) : closed(std::move(event)) {}
    ~BoxClosed() { closed->signal(); }

    std::shared_ptr<juce::WaitableEvent> closed;
};

void showNotice(const MessagePresenter::Message& box, std::shared_ptr<BoxClosed> closer)
{
    MessagePresenter::get().showNotice(box, [closer] { closer->closed->signal(); });
}

bool messageLoopEnding()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager == nullptr || manager->hasStopMessageBeenSent();
}

int showWarningBox(const juce::String& title, const juce::String* message)
{
    if (message == nullptr)
        return 0;

    const MessagePresenter::Message box{MessagePresenter::Icon::Warning, title, *message, nullptr};
    const auto closed = std::make_shared<juce::WaitableEvent>(true);
    auto closer = std::make_shared<BoxClosed>(closed);

    if (pz::App::MessageThread::isCurrent())
    {
        showNotice(box, std::move(closer));

        // A modal loop of its own: the program goes on drawing and answering while the box is up.
        while (!closed->wait(0) && !messageLoopEnding())
            juce::MessageManager::getInstance()->runDispatchLoopUntil(50);

        return 0;
    }

    pz::App::MessageThread::post([box, closer]() mutable { showNotice(box, std::move(closer)); });
    closer.reset();
    closed->wait(-1);
    return 0;
}
} // namespace

int ShowAssertionFailedBox(const juce::String* message)
{
    return showWarningBox("Assertion failed", message);
}

int ShowAssertionFailedBox(const void*, const juce::String* message)
{
    return ShowAssertionFailedBox(message);
}

int ShowErrorBox(const juce::String* message)
{
    return showWarningBox("ERROR", message);
}

int ShowErrorBox(const void*, const juce::String* message)
{
    return ShowErrorBox(message);
}

} // namespace pz::Utils
