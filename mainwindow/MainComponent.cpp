#include "mainwindow/MainComponent.h"

MainComponent::MainComponent()
{
    setSize(750, 600);
}

void MainComponent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(backgroundArgb));
}

// The views these reach (sidebar, builds view, progress view, activity overlay) come with the main
// window; until then the reports have nothing to show.

void MainComponent::setLoginStatus(bool, bool) {}

void MainComponent::setInternetStatus(bool) {}

void MainComponent::showActivitySpinner(bool) {}

void MainComponent::updateDownloadStatus(pz::Features::UpdateManager::BuildInfo const&, DownloadStatus, float,
                                         bool)
{
}

void MainComponent::setClientTabs(std::vector<pz::Features::UpdateManager::ClientId> const&) {}
