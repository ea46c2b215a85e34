#pragma once

#include "app/JuceIncludes.h"
#include "mainwindow/MainView.h"

/** The main window's content: the program's background, and the component message boxes are
    attached to. It has no sidebar, builds view, progress view or activity overlay, so the reports
    of the application change nothing on screen. */
class MainComponent : public juce::Component, public MainView
{
public:
    MainComponent();

    void paint(juce::Graphics& g) override;

    void setLoginStatus(bool loggedIn, bool signInExpired) override;
    void setInternetStatus(bool online) override;
    void showActivitySpinner(bool show) override;
    void updateDownloadStatus(pz::Features::UpdateManager::BuildInfo const& build, DownloadStatus status,
                              float progress, bool cancelled) override;
    void setClientTabs(std::vector<pz::Features::UpdateManager::ClientId> const& clientIds) override;
    juce::Component* getMessageParent() override { return this; }

    static constexpr juce::uint32 backgroundArgb = 0xff242424;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainComponent)
};
