#pragma once

#include "app/JuceIncludes.h"
#include "view/PlixComponentT.h"

#include <functional>

namespace pz::View
{

/** The toolkit's document window: a pop-up window of its own that floats above the program while
    it is in front. Closing it hides it and hands the keyboard focus back to the main window; its
    owner keeps it. Subclasses lay out their content in resized(). */
class Window : public PlixComponentT<juce::DocumentWindow>
{
public:
    using PlixComponentT<juce::DocumentWindow>::PlixComponentT;
    ~Window() override;

    int getDesktopWindowStyleFlags() const override;
    void closeButtonPressed() override;

    /** Escape without modifier keys, while this window is the foremost modal component, closes it. */
    bool keyPressed(const juce::KeyPress& key) override;

    /** Shows the window modally and blocks until its modal state ends: centred around centreAround
        when given; then it is hidden and taken off the desktop, the main window gets the keyboard
        focus and onComplete gets the result. Without a parent window nothing is shown and onComplete
        gets Cancel (0) at once. */
    void showModal(void* parentWindow, juce::Component* centreAround,
                   const std::function<void(int)>& onComplete, bool unused);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Window)
};

} // namespace pz::View
