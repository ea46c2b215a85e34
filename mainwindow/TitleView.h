#pragma once

#include "app/JuceIncludes.h"
#include "view/components/Button.h"
#include "view/components/DrawableImage.h"
#include "view/components/FlowLayoutPanelEx.h"
#include "view/components/Label.h"

/** The top of the main window: the program's logo, and below it a framed strip with the program's
    name and version and the "Check for Updates" button. Presses on its free area move the window
    and a double click zooms it. */
class TitleView : public juce::Component
{
public:
    TitleView();
    ~TitleView() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    static constexpr juce::uint32 frameArgb = 0xff3b3b3b;

    pz::View::Components::DrawableImage logoImage;
    pz::View::Components::Label versionLabel;
    pz::View::Components::FlowLayoutPanelEx versionPanel;
    pz::View::Components::Button checkForUpdatesButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TitleView)
};
