/*
 * Routes a component's mouse handlers through overridable hooks. Each pointer dispatch calls the
 * matching hook; when the hook returns false, the event is re-sent, in that ancestor's
 * coordinates, to the nearest ancestor that intercepts clicks. A popup-menu press is offered to
 * onContextMenu first, and contextMenuActive records whether the drag and release that follow are
 * swallowed. Wheel and magnify events are never forwarded to an ancestor here; their result only
 * says whether the framework handler should run. of() finds the hooks with dynamic_cast and gives
 * null for classes without them.
 */
#include "view/ComponentHooks.h"

namespace pz::View
{

ComponentHooks* ComponentHooks::of(juce::Component* component)
{
    return dynamic_cast<ComponentHooks*>(component);
}

const ComponentHooks* ComponentHooks::of(const juce::Component* component)
{
    return dynamic_cast<const ComponentHooks*>(component);
}

bool ComponentHooks::dispatchMouseEnter(juce::Component& self, const juce::MouseEvent& e)
{
    return dispatchPointer(self, PointerEvent::enter, e);
}

bool ComponentHooks::dispatchMouseMove(juce::Component& self, const juce::MouseEvent& e)
{
    return dispatchPointer(self, PointerEvent::move, e);
}

bool ComponentHooks::dispatchMouseExit(juce::Component& self, const juce::MouseEvent& e)
{
    return dispatchPointer(self, PointerEvent::exit, e);
}

bool ComponentHooks::dispatchMouseDown(juce::Component& self, const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        contextMenuActive = true;
        // The flag is raised before the call so isContextMenuActive() reads true while
        // onContextMenu runs. It then keeps the hook's result.
        contextMenuActive = onContextMenu(e);

        // A handled menu press returns false, and no pointer hook runs for it.
        if (contextMenuActive)
            return false;
    }
    else
    {
        // Any other press clears the flag, so its drag and release are dispatched normally.
        contextMenuActive = false;
    }

    return dispatchPointer(self, PointerEvent::down, e);
}

bool ComponentHooks::dispatchMouseDrag(juce::Component& self, const juce::MouseEvent& e)
{
    if (contextMenuActive)
        return false;

    return dispatchPointer(self, PointerEvent::drag, e);
}

bool ComponentHooks::dispatchMouseUp(juce::Component& self, const juce::MouseEvent& e)
{
    if (contextMenuActive)
        return false;

    return dispatchPointer(self, PointerEvent::up, e);
}

bool ComponentHooks::dispatchMouseDoubleClick(juce::Component& self, const juce::MouseEvent& e)
{
    return dispatchPointer(self, PointerEvent::doubleClick, e);
}

bool ComponentHooks::dispatchMouseWheelMove(juce::Component& self, const juce::MouseEvent& e,
                                            const juce::MouseWheelDetails& wheel)
{
    // While a modal component is up and this one is neither it, inside it, nor let through by it,
    // the wheel is dropped: neither the hook nor the framework handler runs.
    if (isBlockedByModal(self))
        return false;

    // Unhandled: the framework's own handler passes it on to the first enabled ancestor.
    return !onMouseWheelMove(e, wheel);
}

bool ComponentHooks::dispatchMouseMagnify(juce::Component&, const juce::MouseEvent& e, float scaleFactor)
{
    return !onMouseMagnify(e, scaleFactor);
}

// True when the hook handled the event, so the component's framework handler runs too. Otherwise
// the event goes to an ancestor, and false keeps the framework handler from running.
bool ComponentHooks::dispatchPointer(juce::Component& self, PointerEvent kind, const juce::MouseEvent& e)
{
    if (callHook(kind, e))
        return true;

    forwardToClickTakingAncestor(self, kind, e);
    return false;
}

bool ComponentHooks::callHook(PointerEvent kind, const juce::MouseEvent& e)
{
    switch (kind)
    {
    case PointerEvent::enter:
        return onMouseEnter(e);
    case PointerEvent::move:
        return onMouseMove(e);
    case PointerEvent::exit:
        return onMouseExit(e);
    case PointerEvent::down:
        return onMouseDown(e);
    case PointerEvent::drag:
        return onMouseDrag(e);
    case PointerEvent::up:
        return onMouseUp(e);
    case PointerEvent::doubleClick:
        return onMouseDoubleClick(e);
    }

    // Reached only for a value outside the enumerators. It counts as handled, so nothing is
    // forwarded.
    return true;
}

void ComponentHooks::forwardToClickTakingAncestor(juce::Component& self, PointerEvent kind,
                                                  const juce::MouseEvent& e)
{
    // Ancestors that don't take clicks are skipped. Only the first one that does gets the event;
    // if none does, the event is dropped.
    for (auto* ancestor = self.getParentComponent(); ancestor != nullptr;
         ancestor = ancestor->getParentComponent())
    {
        bool takesClicks = false;
        bool childrenTakeClicks = false;
        // Only takesClicks decides; childrenTakeClicks is read but not used.
        ancestor->getInterceptsMouseClicks(takesClicks, childrenTakeClicks);

        if (!takesClicks)
            continue;

        const auto relative = e.getEventRelativeTo(ancestor);

        switch (kind)
        {
        case PointerEvent::enter:
            ancestor->mouseEnter(relative);
            break;
        case PointerEvent::move:
            ancestor->mouseMove(relative);
            break;
        case PointerEvent::exit:
            ancestor->mouseExit(relative);
            break;
        case PointerEvent::down:
            ancestor->mouseDown(relative);
            break;
        case PointerEvent::drag:
            ancestor->mouseDrag(relative);
            break;
        case PointerEvent::up:
            ancestor->mouseUp(relative);
            break;
        case PointerEvent::doubleClick:
            ancestor->mouseDoubleClick(relative);
            break;
        }

        // Stops after the first click-taking ancestor, so an event reaches at most one ancestor.
        return;
    }
}

bool ComponentHooks::isBlockedByModal(juce::Component& self)
{
    auto* modal = juce::Component::getCurrentlyModalComponent();

    return modal != nullptr && modal != &self && !modal->isParentOf(&self) &&
           !modal->canModalEventBeSentToComponent(&self);
}

} // namespace pz::View
