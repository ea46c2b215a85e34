#pragma once

#include "app/JuceIncludes.h"
#include "view/HookedComponentT.h"

/** The program's one top-level window: native title bar, resizable from 750 x 600, whose whole
    client area is the main component. Its mouse hooks are reached through pz::View::ComponentHooks. */
class MainWindow : public pz::View::HookedComponentT<juce::DocumentWindow>
{
public:
    explicit MainWindow(const juce::String& name);
    ~MainWindow() override;

    void closeButtonPressed() override;

    static constexpr int minimumWidth = 750;
    static constexpr int minimumHeight = 600;
    static constexpr int maximumSize = 32768;

private:
    void restoreSavedState(const juce::String& state);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainWindow)
};
