#pragma once

#include "app/JuceIncludes.h"

#include <optional>

namespace pz::View::Utils
{

/** Tells its owner reliably whether the mouse is over a component or any of its nested children.

    Enter and exit events of the whole subtree drive it; while the mouse is over, a 100 ms timer
    checks again, so leaving is noticed even when no exit event comes (the pointer left through a
    child that had captured it, or a popup opened). An owner derives from it and overrides the
    notifications it needs. The timer belongs to this object, so polling stops with its owner. */
class MouseListener : private juce::Timer
{
public:
    MouseListener(juce::Component& watched, bool repaintOnHoverChange);
    ~MouseListener() override;

    virtual void onMouseListenerMouseEnter() {}
    virtual void onMouseListenerMouseMove() {}
    virtual void onMouseListenerMouseExit() {}

    /** Lets the owner claim the mouse is over in cases the tracker cannot see. */
    virtual bool onMouseListenerIsMouseOver() { return false; }

    /** The state last reported. */
    bool isMouseOverWatched() const noexcept { return isMouseOver; }

    /** Works the state out again; true or false come from enter and exit events, no value from the
        timer. Notifies the owner when the state changed. */
    void updateIsMouseOver(std::optional<bool> value);

    static constexpr int pollIntervalMs = 100;

private:
    /** Receives the watched subtree's mouse events for its owner. */
    class MouseListenerProxy : public juce::MouseListener
    {
    public:
        explicit MouseListenerProxy(Utils::MouseListener& ownerToNotify) : owner(ownerToNotify) {}

        void mouseEnter(const juce::MouseEvent&) override { owner.updateIsMouseOver(true); }
        void mouseExit(const juce::MouseEvent&) override { owner.updateIsMouseOver(false); }
        void mouseMove(const juce::MouseEvent&) override { owner.onMouseListenerMouseMove(); }

    private:
        Utils::MouseListener& owner;
    };

    void timerCallback() override;
    bool isPointerOverWatched(juce::Component& component);
    void setMouseOver(bool over);

    juce::Component::SafePointer<juce::Component> watched;
    bool isMouseOver = false;
    bool repaintOnHoverChange;
    MouseListenerProxy proxy{*this};

    JUCE_DECLARE_NON_COPYABLE(MouseListener)
};

} // namespace pz::View::Utils
