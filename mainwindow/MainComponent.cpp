#include "mainwindow/MainComponent.h"

MainComponent::MainComponent()
{
    setSize(750, 600);
}

void MainComponent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(backgroundArgb));
}
