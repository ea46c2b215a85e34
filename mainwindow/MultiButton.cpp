#include "mainwindow/MultiButton.h"

MultiButton::MultiButton() = default;
MultiButton::~MultiButton() = default;

void MultiButton::paint(juce::Graphics& g)
{
    juce::Button::paint(g);

    if (progress == 0.0f)
        return;

    // Over the caption or icon, so the face stays readable through it.
    g.setColour(juce::Colours::white.withAlpha(static_cast<juce::uint8>(0x4c)));
    g.fillRoundedRectangle(0.0f, 0.0f, static_cast<float>(getWidth()) * progress,
                           static_cast<float>(getHeight()), cornerRadius);
}
