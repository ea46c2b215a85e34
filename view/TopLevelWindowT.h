#pragma once

#include "app/JuceIncludes.h"
#include "view/WindowStyle.h"

#include <functional>
#include <type_traits>

namespace pz::View
{

/** What the program adds to a framework top-level window (T derives from juce::TopLevelWindow):

    - `nativeTitleBarButtonsOnly`: while set, the window's style flags carry
      WindowStyle::titleBarButtonsOnly, so a native title bar shows only its buttons over the
      window's content. Only macOS draws such a bar; elsewhere the property is kept and reported,
      and the native window ignores the flag.
    - `appStyleChanged`: told while the window has a native window whenever the desktop's
      appearance (light or dark) changes; does nothing unless a subclass makes it.

    HookedComponentT puts this layer under every window class of the program, so the program's
    windows have it whether they derive from the mix-in or from HookedComponentT directly. */
template <typename T> class TopLevelWindowT : public T
{
    static_assert(std::is_base_of_v<juce::TopLevelWindow, T>);

public:
    using T::T;

    int getDesktopWindowStyleFlags() const override
    {
        const auto styleFlags = T::getDesktopWindowStyleFlags();
        return nativeTitleBarButtonsOnly ? (styleFlags | WindowStyle::titleBarButtonsOnly) : styleFlags;
    }

    /** Changes the property; a window already on the desktop is put there again with its new
        style flags (a new native window) and brought to the front, and the component that had the
        keyboard focus gets it back. Setting the value it already has does nothing. */
    void setNativeTitleBarButtonsOnly(bool buttonsOnly)
    {
        if (nativeTitleBarButtonsOnly == buttonsOnly)
            return;

        nativeTitleBarButtonsOnly = buttonsOnly;

        if (!this->isOnDesktop())
            return;

        focusToRestore = juce::Component::getCurrentlyFocusedComponent();
        this->recreateDesktopWindow();
        restoreFocus();
    }

    bool isNativeTitleBarButtonsOnly() const noexcept { return nativeTitleBarButtonsOnly; }

    /** The desktop's appearance changed while this window has a native window. */
    virtual void appStyleChanged() {}

    void focusGained(juce::Component::FocusChangeType cause) override
    {
        T::focusGained(cause);
        restoreFocus();
    }

    void focusOfChildComponentChanged(juce::Component::FocusChangeType cause) override
    {
        T::focusOfChildComponentChanged(cause);

        // The focus moved on to another component of the window: nothing is to be handed back.
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        if (focused != nullptr && focused != this && focused != focusToRestore.getComponent() &&
            this->isParentOf(focused))
            focusToRestore = nullptr;
    }

private:
    /** Hands the focus back to the component that had it before the native window was made
        again. The new native window gets the system's focus only a moment later, and the window
        manager may give it again after that; each time, the framework gives it to the window itself,
        since the new native window knows of no earlier focus holder. So the component is kept, and
        handed the focus whenever the window itself gets it, until the focus moves on to another
        component of the window or the component goes. */
    void restoreFocus()
    {
        auto* target = focusToRestore.getComponent();
        if (target == nullptr || target == this || !target->isShowing() || !this->isParentOf(target))
        {
            focusToRestore = nullptr;
            return;
        }

        target->grabKeyboardFocus();
    }

    /** Listens to the desktop for as long as the window exists. */
    class AppearanceWatch : private juce::DarkModeSettingListener
    {
    public:
        explicit AppearanceWatch(std::function<void()> onChange) : changed(std::move(onChange))
        {
            juce::Desktop::getInstance().addDarkModeSettingListener(this);
        }

        ~AppearanceWatch() override { juce::Desktop::getInstance().removeDarkModeSettingListener(this); }

    private:
        void darkModeSettingChanged() override { changed(); }

        std::function<void()> changed;

        JUCE_DECLARE_NON_COPYABLE(AppearanceWatch)
    };

    bool nativeTitleBarButtonsOnly = false;
    juce::Component::SafePointer<juce::Component> focusToRestore;
    AppearanceWatch appearanceWatch{[this]
                                    {
                                        if (this->getPeer() != nullptr)
                                            appStyleChanged();
                                    }};
};

/** T itself, or T with the top-level window layer when T is a top-level window. */
template <typename T>
using WindowLayerT = std::conditional_t<std::is_base_of_v<juce::TopLevelWindow, T>, TopLevelWindowT<T>, T>;

} // namespace pz::View
