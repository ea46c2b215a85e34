#pragma once

#include "app/JuceIncludes.h"
#include "features/update/UpdateManager.h"
#include "view/PlixComponentT.h"
#include "view/components/Button.h"

/** The panel that reports the installer download under way: a heading, the product and version
    with a cancel button, a thin bar, the file's name and the percentage. The main component shows
    it while a download reports progress and hides it again at the end. */
class ProgressView : public pz::View::PlixComponentT<juce::Component>
{
public:
    using BuildInfo = pz::Features::UpdateManager::BuildInfo;

    ProgressView();
    ~ProgressView() override;

    /** Shows the build and how far its download has come (0..1). */
    void updateProgress(BuildInfo const& build, float progress);

    void visibilityChanged() override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    /** The percentage as shown: 0.994 reads 99%, 0.996 reads 100%. */
    static juce::String percentText(float progress);

    float progress = 0.0f;
    juce::Rectangle<float> progressBarBounds;
    juce::Label titleLabel;
    juce::Label productLabel;
    juce::Label fileLabel;
    juce::Label percentLabel;
    pz::View::Components::Button cancelButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ProgressView)
};
