#include "mainwindow/MainComponent.h"

MainComponent::MainComponent()
{
    setSize(750, 600);
}

void MainComponent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(backgroundArgb));
}

// There is no sidebar, builds view, progress view or activity overlay for these reports to reach.

void MainComponent::setLoginStatus(bool, bool) {}

void MainComponent::setInternetStatus(bool) {}

void MainComponent::showActivitySpinner(bool) {}

void MainComponent::updateDownloadStatus(pz::Features::UpdateManager::BuildInfo const&, DownloadStatus, float,
                                         bool)
{
}

void MainComponent::setClientTabs(std::vector<pz::Features::UpdateManager::ClientId> const&) {}
