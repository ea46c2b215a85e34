#pragma once

#include "app/JuceIncludes.h"
#include "platform/Variant.h"
#include "platform/windows/DebugOverlay.h"
#include "view/HookedComponentT.h"
#include "view/IPlixComponent.h"
#include "view/TypeName.h"

#include <stdexcept>
#include <string>
#include <type_traits>

namespace pz::View
{

/** The base of every own view (T is juce::Component, Label, Drawable, ComboBox or DocumentWindow).
    The first time the view sits in a native window it gets its class name when it has none and runs
    its onInit once; a non-empty result is thrown as std::runtime_error and the next hierarchy change
    tries again. Views do their set-up in onInit rather than in their constructors. */
template <typename T> class PlixComponentT : public HookedComponentT<T>, public IPlixComponent
{
public:
    using HookedComponentT<T>::HookedComponentT;

    void parentHierarchyChanged() override
    {
        initialiseOnce();
        HookedComponentT<T>::parentHierarchyChanged();
    }

    /** Drawn last, over the component and its children. */
    void paintOverChildren(juce::Graphics& g) override
    {
        HookedComponentT<T>::paintOverChildren(g);
        paintDebugInfo(g);
    }

    /** The debug overlay, while its process-wide switch is on: Windows build only, and not for
        every kind of component. */
    void paintDebugInfo(juce::Graphics& g) override
    {
        if constexpr (hasDebugOverlay)
            if (s_showDebugOverlay)
                drawDebugOverlay(g);
    }

    void drawDebugOverlay(juce::Graphics& g) { DebugOverlay::draw(*this, g, getDebugClassName()); }

    /** The class of the component as it really is, readable and without any "class " text. */
    std::string getDebugClassName() const { return TypeName::of(typeid(*this)).toStdString(); }

    /** Asked by a dialog before it closes; false keeps it open. */
    virtual bool onCloseButtonPressed() { return true; }
    virtual juce::String initComponentInternal() { return onInit(); }
    juce::String onInit() override { return {}; }
    virtual void onDestroy() {}
    virtual void updateComponent(juce::Component&) {}

    bool isInitialised() const noexcept { return initialised; }

private:
    static constexpr bool hasDebugOverlay =
        pz::Platform::currentVariant == pz::Platform::Variant::Windows &&
        (std::is_same_v<T, juce::Component> || std::is_same_v<T, juce::Label> ||
         std::is_same_v<T, juce::Drawable> || std::is_same_v<T, juce::DocumentWindow>);

    void initialiseOnce()
    {
        if (initialised || this->getPeer() == nullptr)
            return;

        if (this->getName().isEmpty())
            this->setName(TypeName::of(typeid(*this)));

        const auto error = initComponentInternal();
        if (error.isNotEmpty())
            throw std::runtime_error(error.toStdString());

        initialised = true;
    }

    bool initialised = false;
};

} // namespace pz::View
