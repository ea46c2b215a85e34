// Drives the mouse of real windows: events enter through the window's peer, so the framework does
// its own hit testing, enter and exit, button state and click detection, as with a user's mouse.
#pragma once

#include "app/JuceIncludes.h"

namespace widgettest
{

class MouseDriver
{
public:
    /** Moves the system pointer out of the way, so that it sends no events of its own. */
    MouseDriver() { juce::Desktop::setMousePosition({1279, 1023}); }

    void move(juce::Component& target, juce::Point<float> local)
    {
        send(target, local, juce::ModifierKeys());
    }

    void press(juce::Component& target, juce::Point<float> local,
               juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier, int otherKeys = 0)
    {
        send(target, local, juce::ModifierKeys(button | otherKeys));
    }

    /** Moves with the button still held, as a drag does. */
    void drag(juce::Component& target, juce::Point<float> local,
              juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier, int otherKeys = 0)
    {
        send(target, local, juce::ModifierKeys(button | otherKeys));
    }

    void release(juce::Component& target, juce::Point<float> local, int otherKeys = 0)
    {
        send(target, local, juce::ModifierKeys(otherKeys));
    }

    void click(juce::Component& target, juce::Point<float> local,
               juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier, int otherKeys = 0)
    {
        move(target, local);
        press(target, local, button, otherKeys);
        release(target, local, otherKeys);
    }

private:
    void send(juce::Component& target, juce::Point<float> local, juce::ModifierKeys mods)
    {
        auto* peer = target.getPeer();
        jassert(peer != nullptr); // the target must be showing in a window
        if (peer == nullptr)
            return;

        time += 500; // far enough apart that no two presses count as a double click
        const auto position = peer->getComponent().getLocalPoint(&target, local);

        // The framework reads the keyboard's modifier keys from its global state, where the system's
        // own events leave them.
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position, mods,
                               juce::MouseInputSource::defaultPressure,
                               juce::MouseInputSource::defaultOrientation, time);
        juce::ModifierKeys::currentModifiers = mods.withoutMouseButtons();
    }

    juce::int64 time = juce::Time::currentTimeMillis();
};

/** A window of its own on the desktop holding the content, shown at a fixed place. */
class TestWindow : public juce::Component
{
public:
    explicit TestWindow(int width, int height)
    {
        setBounds(40, 40, width, height);
        setOpaque(true);
        addToDesktop(juce::ComponentPeer::windowIsTemporary);
        setVisible(true);
    }

    ~TestWindow() override { removeFromDesktop(); }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff1e1e1e)); }
};

} // namespace widgettest
