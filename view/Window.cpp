/*
 * Implements the toolkit's document window: a pop-up kept off the taskbar, whose closing hides it
 * and hands the keyboard focus to the main window, and a blocking modal show that always reports a
 * result, even when the window is deleted during its loop.
 */
#include "view/Window.h"

#include "view/WindowStyle.h"
#include "view/utils/GetMainWindow.h"
#include "view/utils/ScopedMacMainMenuDisabler.h"

namespace pz::View
{

namespace
{
void focusMainWindow()
{
    if (auto* main = Utils::GetMainWindow())
        main->grabKeyboardFocus();
}
} // namespace

Window::~Window() = default;

int Window::getDesktopWindowStyleFlags() const
{
    // Removing the taskbar flag and adding the pop-up flag gets the window listed by
    // PopupWindowRegistry once it is on the desktop.
    return (PlixComponentT<juce::DocumentWindow>::getDesktopWindowStyleFlags() &
            ~juce::ComponentPeer::windowAppearsOnTaskbar) |
           WindowStyle::popup;
}

void Window::closeButtonPressed()
{
    setVisible(false);
    focusMainWindow();
}

bool Window::keyPressed(const juce::KeyPress& key)
{
    constexpr int anyModifier = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier |
                                juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier;

    if (key.getKeyCode() == juce::KeyPress::escapeKey && !key.getModifiers().testFlags(anyModifier) &&
        juce::Component::getCurrentlyModalComponent() == this)
    {
        closeButtonPressed();
        return true;
    }

    return false;
}

void Window::showModal(void* parentWindow, juce::Component* centreAround,
                       const std::function<void(int)>& onComplete, bool)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (parentWindow == nullptr)
    {
        // Nothing is shown; whoever waits for the result still gets one.
        if (onComplete)
            onComplete(0);
        return;
    }

    const int style = getDesktopWindowStyleFlags();
    // With the pop-up flag set, the hooked addToDesktop drops parentWindow, so the window gets a
    // native window of its own.
    addToDesktop(style, parentWindow);

    if (centreAround != nullptr)
        centreAroundComponent(centreAround, getWidth(), getHeight());
    else if ((style & WindowStyle::popup) == 0)
        centreWithSize(getWidth(), getHeight());

    int result = 0;
    {
        const Utils::ScopedMacMainMenuDisabler disabler;
        const juce::Component::SafePointer<Window> alive(this);

        enterModalState(true, nullptr, false);
        result = runModalLoop();

        // The modal loop can end with the window deleted; then only the focus and the callback are
        // handled.
        if (alive == nullptr)
        {
            focusMainWindow();
            if (onComplete)
                onComplete(result);
            return;
        }
    }

    setVisible(false);
    removeFromDesktop();
    focusMainWindow();

    if (onComplete)
        onComplete(result);
}

} // namespace pz::View
