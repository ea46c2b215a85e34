#pragma once

#include "app/JuceIncludes.h"

/** The main window's content. For now it only fills the window with the program's background. */
class MainComponent : public juce::Component
{
public:
    MainComponent();

    void paint(juce::Graphics& g) override;

    static constexpr juce::uint32 backgroundArgb = 0xff242424;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainComponent)
};
