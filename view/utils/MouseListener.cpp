/*
 * Tracks hover over a component's subtree: a proxy feeds enter and exit events into
 * updateIsMouseOver, a timer re-checks while hovered, and setMouseOver turns each change of state
 * into owner notifications, repaints and starting or stopping the timer.
 */
#include "view/utils/MouseListener.h"

namespace pz::View::Utils
{

MouseListener::MouseListener(juce::Component& watchedComponent, bool repaintOnChange)
    : watched(&watchedComponent), repaintOnHoverChange(repaintOnChange)
{
    // The true flag makes the proxy receive the events of nested children too.
    watchedComponent.addMouseListener(&proxy, true);
}

MouseListener::~MouseListener()
{
    stopTimer();

    // The safe pointer is null once the component was deleted, so the proxy is detached only from
    // a live component.
    if (auto* component = watched.getComponent())
        component->removeMouseListener(&proxy);
}

void MouseListener::timerCallback()
{
    updateIsMouseOver(std::nullopt);
}

void MouseListener::updateIsMouseOver(std::optional<bool> value)
{
    // An enter event is trusted at once; an exit event is only a hint and goes on to the full
    // check below.
    if (value == true)
    {
        setMouseOver(true);
        return;
    }

    auto* component = watched.getComponent();
    if (component == nullptr)
    {
        // A tick after the component went: report the exit even if it was reported already, so that
        // an owner never stays in its hover state.
        if (!value.has_value())
        {
            // Forcing the state to over makes setMouseOver see a change, so the exit notification
            // and timer stop happen again.
            isMouseOver = true;
            setMouseOver(false);
            return;
        }

        // An exit event for a deleted component reports the exit only if the state was still over.
        setMouseOver(false);
        return;
    }

    // An exit from one child while the pointer moves into a sibling still gives over, because the
    // pointer is in the subtree.
    setMouseOver(isPointerOverWatched(*component) || onMouseListenerIsMouseOver());
}

bool MouseListener::isPointerOverWatched(juce::Component& component)
{
    for (const auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        auto* under = source.getComponentUnderMouse();
        const bool inSubtree = under != nullptr && (under == &component || component.isParentOf(under));

        // A touch source counts only while it is dragging; a mouse counts whenever it is over the
        // subtree.
        if (inSubtree && (source.isDragging() || !source.isTouch()))
            return true;
    }

    // A modal window opened from inside the watched component keeps it hovered.
    if (auto* modal = juce::Component::getCurrentlyModalComponent())
        return modal != &component && !modal->isParentOf(&component) &&
               !modal->canModalEventBeSentToComponent(&component) && component.isParentOf(modal);

    return false;
}

void MouseListener::setMouseOver(bool over)
{
    // Repeated reports of the same state are dropped, so the owner gets one notification per
    // change.
    if (over == isMouseOver)
        return;

    isMouseOver = over;

    if (over)
    {
        onMouseListenerMouseEnter();
        if (repaintOnHoverChange && watched != nullptr)
            watched->repaint();
        // Polling runs only while hovered, every pollIntervalMs (100 ms).
        startTimer(pollIntervalMs);
    }
    else
    {
        // The timer stops before the exit notification, so no tick follows the exit.
        stopTimer();
        onMouseListenerMouseExit();
        if (repaintOnHoverChange && watched != nullptr)
            watched->repaint();
    }
}

} // namespace pz::View::Utils
