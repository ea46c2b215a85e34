#pragma once

#include "app/JuceIncludes.h"

namespace pz::View
{

/** What every own view offers beside its framework class: a one-time initialisation that runs
    when the view first sits in a native window. */
class IPlixComponent
{
public:
    virtual ~IPlixComponent() = default;

    /** Sets the view up; returns an error text, empty on success. */
    virtual juce::String onInit() = 0;
};

} // namespace pz::View
