#pragma once

#include "app/JuceIncludes.h"
#include "view/HookedComponentT.h"

/** The program's one top-level window: native title bar, resizable from 750 x 600, whose whole
    client area is the main component. The title view and the main component's free background move
    the window through its mouse hooks (reached through pz::View::ComponentHooks), and a double
    click on the title view zooms it. */
class MainWindow : public pz::View::HookedComponentT<juce::DocumentWindow>
{
public:
    explicit MainWindow(const juce::String& name);
    ~MainWindow() override;

    bool onMouseDown(const juce::MouseEvent& e) override;
    bool onMouseDrag(const juce::MouseEvent& e) override;
    bool onMouseUp(const juce::MouseEvent& e) override;
    bool onMouseDoubleClick(const juce::MouseEvent& e) override;

    // Presses on the window itself keep the framework window's own handling.
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;

    void resized() override;
    void closeButtonPressed() override;

    bool isDragInProgress() const noexcept { return dragInProgress; }

    static constexpr int minimumWidth = 750;
    static constexpr int minimumHeight = 600;
    static constexpr int maximumSize = 32768;

private:
    void restoreSavedState(const juce::String& state);

    // The framework window keeps its drag state private; the same rules run on these.
    bool dragInProgress = false;
    juce::ComponentDragger dragger;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainWindow)
};
