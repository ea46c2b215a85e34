#pragma once

#include "app/JuceIncludes.h"
#include "view/ComponentHooks.h"
#include "view/PopupWindowRegistry.h"
#include "view/TopLevelWindowT.h"
#include "view/WindowStyle.h"

namespace pz::View
{

/** A framework component class with the program's hooks: its mouse handlers run the hooks first and
    forward what the hooks leave unhandled; the framework class's own handler runs for the events that
    stay here (so a label still edits, a combo box still opens, a window still drags). Windows
    added to the desktop with the pop-up style never attach to a parent window and are kept above
    the program's other windows while it is in front. Top-level windows also get the window layer
    (TopLevelWindowT). */
template <typename T> class HookedComponentT : public WindowLayerT<T>, public ComponentHooks
{
public:
    using Base = WindowLayerT<T>;
    using Base::addToDesktop;
    using Base::Base;

    void addToDesktop(int styleFlags, void* nativeWindowToAttachTo = nullptr) override
    {
        const bool popup = (styleFlags & WindowStyle::popup) != 0;
        Base::addToDesktop(styleFlags, popup ? nullptr : nativeWindowToAttachTo);
    }

    // A new native window always arrives here (top-level windows reach the desktop by paths that
    // bypass the virtual addToDesktop), so this is where a pop-up window gets listed.
    void parentHierarchyChanged() override
    {
        if (auto* peer = this->getPeer();
            peer != nullptr && this->isOnDesktop() && (peer->getStyleFlags() & WindowStyle::popup) != 0)
            PopupWindowRegistry::getInstance().add(*this);

        Base::parentHierarchyChanged();
    }

    void mouseEnter(const juce::MouseEvent& e) override
    {
        if (dispatchMouseEnter(*this, e))
            Base::mouseEnter(e);
    }

    void mouseMove(const juce::MouseEvent& e) override
    {
        if (dispatchMouseMove(*this, e))
            Base::mouseMove(e);
    }

    void mouseExit(const juce::MouseEvent& e) override
    {
        if (dispatchMouseExit(*this, e))
            Base::mouseExit(e);
    }

    void mouseDown(const juce::MouseEvent& e) override
    {
        if (dispatchMouseDown(*this, e))
            Base::mouseDown(e);
    }

    void mouseDrag(const juce::MouseEvent& e) override
    {
        if (dispatchMouseDrag(*this, e))
            Base::mouseDrag(e);
    }

    void mouseUp(const juce::MouseEvent& e) override
    {
        if (dispatchMouseUp(*this, e))
            Base::mouseUp(e);
    }

    void mouseDoubleClick(const juce::MouseEvent& e) override
    {
        if (dispatchMouseDoubleClick(*this, e))
            Base::mouseDoubleClick(e);
    }

    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override
    {
        if (dispatchMouseWheelMove(*this, e, wheel))
            Base::mouseWheelMove(e, wheel);
    }

    void mouseMagnify(const juce::MouseEvent& e, float scaleFactor) override
    {
        if (dispatchMouseMagnify(*this, e, scaleFactor))
            Base::mouseMagnify(e, scaleFactor);
    }
};

} // namespace pz::View
