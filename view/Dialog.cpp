#include "view/Dialog.h"

#include "view/DefaultDialogWindow.h"
#include "view/PlixComponentT.h"
#include "view/WindowStyle.h"
#include "view/presentation/LookAndFeel.h"
#include "view/utils/GetMainWindow.h"
#include "view/utils/ScopedMacMainMenuDisabler.h"

namespace pz::View
{

namespace
{
/** Whether any window of the program floats above the others (the framework's own dialogs make
    themselves float in that case too, or they would open behind it). */
bool anyAlwaysOnTopWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent(i); window != nullptr && window->isAlwaysOnTop())
            return true;

    return false;
}

void focusMainWindow(bool onlyWhenOnDesktop)
{
    if (auto* main = Utils::GetMainWindow(); main != nullptr && (!onlyWhenOnDesktop || main->isOnDesktop()))
        main->grabKeyboardFocus();
}

/** Native title bar; the content shown without being owned, the dialog sized to fit it. */
void prepare(Dialog& dialog, juce::Component& content)
{
    dialog.setUsingNativeTitleBar(true);
    dialog.setContentNonOwned(&content, true);
}

/** Fixed size, the window itself not taking the keyboard focus, floating when another window of the
    program floats, then on the desktop as a window of its own. */
void putOnDesktop(Dialog& dialog, void* parentWindow)
{
    dialog.setResizable(false, false);
    dialog.setWantsKeyboardFocus(false);

    const int flags = dialog.getDesktopWindowStyleFlags();
    if ((flags & WindowStyle::popup) == 0 || parentWindow == nullptr)
        dialog.setAlwaysOnTop(anyAlwaysOnTopWindow());

    dialog.addToDesktop(flags, parentWindow);
}

juce::Colour outlineColourOf(juce::LookAndFeel& lf)
{
    constexpr int outlineSlot = 3;
    auto colour = juce::Colours::black;

    if (const auto* own = dynamic_cast<const Presentation::LookAndFeel*>(&lf))
    {
        if (own->getCurrentScheme().contains(outlineSlot))
            colour = own->getCurrentScheme().getUIColour(outlineSlot);
    }
    else if (auto* v4 = dynamic_cast<juce::LookAndFeel_V4*>(&lf))
    {
        colour = v4->getCurrentColourScheme().getUIColour(juce::LookAndFeel_V4::ColourScheme::outline);
    }

    return colour.withAlpha(static_cast<juce::uint8>(0x33));
}
} // namespace

Dialog::Dialog(const juce::String& title, bool escapeClosesDialog, bool addToDesktop, float scale)
    : HookedComponentT<juce::DialogWindow>(title, juce::Colours::black, escapeClosesDialog, false, scale),
      escapeCloses(escapeClosesDialog)
{
    setDropShadowEnabled(false);

    // The framework asks a window for its background colour without asking the look and feel; keep
    // the colour it reads in step with the look and feel's.
    setBackgroundColour(backgroundOf(getLookAndFeel()));

    if (addToDesktop)
        this->addToDesktop(getDesktopWindowStyleFlags(), nullptr);
}

Dialog::~Dialog() = default;

juce::Colour Dialog::backgroundOf(const juce::LookAndFeel& lf)
{
    return lf.isColourSpecified(dialogBackgroundColourId)
               ? lf.findColour(dialogBackgroundColourId)
               : lf.findColour(juce::ResizableWindow::backgroundColourId);
}

void Dialog::paint(juce::Graphics& g)
{
    g.fillAll(backgroundOf(getLookAndFeel()));
}

void Dialog::paintOverChildren(juce::Graphics& g)
{
    g.setColour(outlineColourOf(getLookAndFeel()));
    g.drawRect(getLocalBounds(), 1);
}

int Dialog::getDesktopWindowStyleFlags() const
{
    const int without =
        juce::ComponentPeer::windowAppearsOnTaskbar | juce::ComponentPeer::windowHasDropShadow;
    return (HookedComponentT<juce::DialogWindow>::getDesktopWindowStyleFlags() & ~without) |
           WindowStyle::popup;
}

juce::BorderSize<int> Dialog::getBorderThickness()
{
    return {};
}

juce::BorderSize<int> Dialog::getContentComponentBorder()
{
    return {};
}

bool Dialog::canModalEventBeSentToComponent(const juce::Component* target)
{
    auto* content = getContentComponent();
    return content != nullptr && content->canModalEventBeSentToComponent(target);
}

void Dialog::lookAndFeelChanged()
{
    HookedComponentT<juce::DialogWindow>::lookAndFeelChanged();
    setBackgroundColour(backgroundOf(getLookAndFeel()));
}

void Dialog::closeButtonPressed()
{
    if (auto* view = dynamic_cast<PlixComponentT<juce::Component>*>(getContentComponent());
        view != nullptr && !view->onCloseButtonPressed())
        return;

    exitModalState(Cancel);
}

bool Dialog::escapeKeyPressed()
{
    if (!escapeCloses)
        return false;

    closeButtonPressed();
    return true;
}

int Dialog::GetHelpContext() const
{
    if (const auto* provider = dynamic_cast<const Help::IHelpProvider*>(getContentComponent()))
        return provider->GetHelpContext();

    return 0;
}

void Dialog::showModalAsync(juce::Component* parent, const juce::String& title,
                            std::shared_ptr<juce::Component> content, bool, juce::LookAndFeel* lookAndFeel,
                            const std::function<void(int)>& onComplete)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (content == nullptr)
    {
        // Nothing to show: the caller still hears that the dialog ended, as if it had been cancelled.
        jassertfalse;
        if (onComplete)
            juce::MessageManager::callAsync([onComplete] { onComplete(Cancel); });
        return;
    }

    auto dialog = std::make_unique<Dialog>(title, true, false, 1.0f);
    dialog->sharedContent = content;
    dialog->setLookAndFeel(lookAndFeel);
    prepare(*dialog, *content);
    dialog->centreAroundComponent(parent, dialog->getWidth(), dialog->getHeight());

    putOnDesktop(*dialog, parent != nullptr ? parent->getWindowHandle() : nullptr);

    auto disabler = std::make_shared<Utils::ScopedMacMainMenuDisabler>();
    auto* shown = dialog.release(); // from here the modal state owns it and deletes it at the end

    shown->enterModalState(true,
                           juce::ModalCallbackFunction::create(
                               [disabler, onComplete](int result)
                               {
                                   focusMainWindow(true);
                                   if (onComplete)
                                       onComplete(result);
                               }),
                           true);
}

int Dialog::showModalDialog_Deprecated(void* parentWindow, const juce::String& title,
                                       juce::Component& content, bool, juce::LookAndFeel*)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto dialog = std::make_unique<DefaultDialogWindow>(title, true, false, 1.0f);
    prepare(*dialog, content);
    dialog->centreWithSize(dialog->getWidth(), dialog->getHeight());

    putOnDesktop(*dialog, parentWindow);

    const Utils::ScopedMacMainMenuDisabler disabler;
    auto* shown = dialog.release(); // deleted by the modal state when it ends

    shown->enterModalState(true, juce::ModalCallbackFunction::create([](int) { focusMainWindow(false); }),
                           true);
    return shown->runModalLoop();
}

} // namespace pz::View
