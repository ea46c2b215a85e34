#pragma once

#include "app/JuceIncludes.h"

namespace pz::View::Components
{

/** The toolkit's knob type: a framework slider that the shared look and feel draws as its own knob.
    A bipolar slider shows its value arc from the middle of the range instead of from its start. */
class Slider : public juce::Slider
{
public:
    using juce::Slider::Slider;
    ~Slider() override;

    void setBipolar(bool shouldBeBipolar);
    bool isBipolar() const noexcept { return bipolar; }

private:
    bool bipolar = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Slider)
};

} // namespace pz::View::Components
