#pragma once

#include "app/JuceIncludes.h"
#include "view/components/Button.h"

/** The action button of a version row: a shared button with a download bar drawn over its face. */
class MultiButton : public pz::View::Components::Button
{
public:
    MultiButton();
    ~MultiButton() override;

    void paint(juce::Graphics& g) override;

    /** The share of the button's width the bar covers; 0 draws no bar. */
    float progress = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MultiButton)
};
