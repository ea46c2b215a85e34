#pragma once

#include "app/JuceIncludes.h"

#include <functional>

namespace pz::App
{

/** Every message box and question of the program goes through one presenter, so that tests can
    answer them. The default presenter shows JUCE's native boxes. */
class MessagePresenter
{
public:
    enum class Icon
    {
        None,
        Info,
        Warning,
        Question
    };

    struct Message
    {
        Icon icon = Icon::None;
        juce::String title;
        juce::String text;
        juce::Component* parent = nullptr;
    };

    virtual ~MessagePresenter() = default;

    /** A modal yes/no question; true for Yes. */
    virtual bool askYesNo(const Message& message) = 0;

    /** A notice that does not wait for the user; `onClosed` (may be empty) runs when it is closed. */
    virtual void showNotice(const Message& message, std::function<void()> onClosed = {}) = 0;

    /** The presenter in use (the native one unless a test installed another). */
    static MessagePresenter& get();

    /** Installs a presenter (not owned); null restores the native one. Message thread only. */
    static void set(MessagePresenter* presenter);
};

} // namespace pz::App
