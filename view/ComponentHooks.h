#pragma once

#include "app/JuceIncludes.h"

#include <optional>

namespace pz::View
{

/** The per-component properties and overridable mouse hooks of the program's components.

    A pointer hook (enter, move, exit, down, drag, up, double click) returns true when it handled the
    event, which then stays with its component (and the component's framework class may act on it);
    false hands the event to the nearest ancestor that takes mouse clicks. Wheel and magnify hooks
    default to false, which lets the framework pass them to the nearest enabled ancestor. A popup-menu
    press goes to onContextMenu first; when that handles it, the drag and release that follow are
    swallowed.

    Components get this through HookedComponentT or PlixComponentT; a class that derives from a
    framework window directly can derive from it too and route its mouse handlers through the
    dispatch functions. Reach the hooks of any component with dynamic_cast or ComponentHooks::of. */
class ComponentHooks
{
public:
    struct SizeLimits
    {
        std::optional<int> minimumWidth;
        std::optional<int> minimumHeight;
        std::optional<int> maximumWidth;
        std::optional<int> maximumHeight;
    };

    virtual ~ComponentHooks() = default;

    virtual void setStyleId(std::optional<int> id) { styleId = id; }
    virtual void paintDebugInfo(juce::Graphics&) {}

    virtual bool onMouseEnter(const juce::MouseEvent&) { return true; }
    virtual bool onMouseMove(const juce::MouseEvent&) { return true; }
    virtual bool onMouseDown(const juce::MouseEvent&) { return true; }
    virtual bool onMouseDrag(const juce::MouseEvent&) { return true; }
    virtual bool onMouseUp(const juce::MouseEvent&) { return true; }
    virtual bool onContextMenu(const juce::MouseEvent&) { return false; }
    virtual bool onMouseDoubleClick(const juce::MouseEvent&) { return true; }
    virtual bool onMouseExit(const juce::MouseEvent&) { return true; }
    virtual bool onMouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) { return false; }
    virtual bool onMouseMagnify(const juce::MouseEvent&, float) { return false; }

    std::optional<int> getStyleId() const noexcept { return styleId; }

    /** Read by the flow layout: an empty minimum counts as 0, an empty maximum as unlimited. */
    const SizeLimits& getSizeLimits() const noexcept { return sizeLimits; }
    void setSizeLimits(const SizeLimits& limits) { sizeLimits = limits; }

    /** True while a popup-menu press is being handled, or after onContextMenu handled it. */
    bool isContextMenuActive() const noexcept { return contextMenuActive; }

    /** The hooks of a component, or null when its class has none. */
    static ComponentHooks* of(juce::Component* component);
    static const ComponentHooks* of(const juce::Component* component);

protected:
    // Each dispatch runs the hook and, when the event travels on, hands it to the right ancestor.
    // The result says whether the component's own framework handler should run as well.
    bool dispatchMouseEnter(juce::Component& self, const juce::MouseEvent& e);
    bool dispatchMouseMove(juce::Component& self, const juce::MouseEvent& e);
    bool dispatchMouseExit(juce::Component& self, const juce::MouseEvent& e);
    bool dispatchMouseDown(juce::Component& self, const juce::MouseEvent& e);
    bool dispatchMouseDrag(juce::Component& self, const juce::MouseEvent& e);
    bool dispatchMouseUp(juce::Component& self, const juce::MouseEvent& e);
    bool dispatchMouseDoubleClick(juce::Component& self, const juce::MouseEvent& e);
    bool dispatchMouseWheelMove(juce::Component& self, const juce::MouseEvent& e,
                                const juce::MouseWheelDetails& wheel);
    bool dispatchMouseMagnify(juce::Component& self, const juce::MouseEvent& e, float scaleFactor);

private:
    enum class PointerEvent
    {
        enter,
        move,
        exit,
        down,
        drag,
        up,
        doubleClick
    };

    bool dispatchPointer(juce::Component& self, PointerEvent kind, const juce::MouseEvent& e);
    bool callHook(PointerEvent kind, const juce::MouseEvent& e);
    static void forwardToClickTakingAncestor(juce::Component& self, PointerEvent kind,
                                             const juce::MouseEvent& e);
    static bool isBlockedByModal(juce::Component& self);

    std::optional<int> styleId;
    SizeLimits sizeLimits;
    bool contextMenuActive = false;
};

} // namespace pz::View
