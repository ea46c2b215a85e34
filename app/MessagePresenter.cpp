/*
 * Supplies the program's message presenter. get() returns the presenter installed through set()
 * while there is one, and otherwise a native presenter built on JUCE's message boxes. toJuceIcon
 * maps the program's icon kinds onto JUCE's.
 */
#include "app/MessagePresenter.h"

namespace pz::App
{

namespace
{
// Icon::None leaves the switch and ends at NoIcon, as does any value without a case.
juce::MessageBoxIconType toJuceIcon(MessagePresenter::Icon icon)
{
    switch (icon)
    {
    case MessagePresenter::Icon::Info:
        return juce::MessageBoxIconType::InfoIcon;
    case MessagePresenter::Icon::Warning:
        return juce::MessageBoxIconType::WarningIcon;
    case MessagePresenter::Icon::Question:
        return juce::MessageBoxIconType::QuestionIcon;
    case MessagePresenter::Icon::None:
        break;
    }

    return juce::MessageBoxIconType::NoIcon;
}

class NativePresenter final : public MessagePresenter
{
public:
    bool askYesNo(const Message& message) override
    {
        // The yes/no box answers 1 for Yes everywhere; the index that the general box returns
        // differs between platforms for two buttons.
        return juce::NativeMessageBox::showYesNoBox(toJuceIcon(message.icon), message.title, message.text,
                                                    message.parent, nullptr) == 1;
    }

    void showNotice(const Message& message, std::function<void()> onClosed) override
    {
        const auto options = juce::MessageBoxOptions()
                                 .withIconType(toJuceIcon(message.icon))
                                 .withTitle(message.title)
                                 .withMessage(message.text)
                                 .withButton(TRANS("OK"))
                                 .withAssociatedComponent(message.parent);
        // The box is asynchronous and its button index is ignored; onClosed is moved into the
        // callback and skipped when empty.
        juce::NativeMessageBox::showAsync(options,
                                          [onClosed = std::move(onClosed)](int)
                                          {
                                              if (onClosed)
                                                  onClosed();
                                          });
    }
};

// Not owned: whoever calls set() must keep the presenter alive until set(nullptr) or another set()
// replaces it.
MessagePresenter* installed = nullptr;
} // namespace

MessagePresenter& MessagePresenter::get()
{
    // Built on the first call to get() and kept for the rest of the process, so clearing the
    // installed presenter always has this one to fall back to.
    static NativePresenter native;
    return installed != nullptr ? *installed : native;
}

void MessagePresenter::set(MessagePresenter* presenter)
{
    installed = presenter;
}

} // namespace pz::App
