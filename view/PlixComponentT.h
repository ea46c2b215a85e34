#pragma once

#include "app/JuceIncludes.h"
#include "view/HookedComponentT.h"
#include "view/IPlixComponent.h"
#include "view/TypeName.h"

#include <stdexcept>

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

    void paintDebugInfo(juce::Graphics&) override {}

    /** Asked by a dialog before it closes; false keeps it open. */
    virtual bool onCloseButtonPressed() { return true; }
    virtual juce::String initComponentInternal() { return onInit(); }
    juce::String onInit() override { return {}; }
    virtual void onDestroy() {}
    virtual void updateComponent(juce::Component&) {}

    bool isInitialised() const noexcept { return initialised; }

private:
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
