#pragma once

#include "app/JuceIncludes.h"
#include "view/ComponentHooks.h"

#include <optional>

namespace pz::View
{

/** Applies a style id to a component through its hooks, reading the id at the time of the call
    (an empty id clears the component's). Stored as a std::function<void(juce::Component&)>; the id
    it refers to must outlive it. A component without hooks is left as it is. */
struct applyStyleIdLambda
{
    const std::optional<int>& styleId;

    void operator()(juce::Component& component) const
    {
        if (auto* hooks = ComponentHooks::of(&component))
            hooks->setStyleId(styleId);
    }
};

} // namespace pz::View
