#pragma once

#include "app/JuceIncludes.h"
#include "app/StowportApplication.h"
#include "mainwindow/BuildsViewContainer.h"
#include "mainwindow/MainView.h"
#include "mainwindow/ProgressView.h"
#include "mainwindow/QDRLookAndFeel.h"
#include "mainwindow/SidebarView.h"
#include "mainwindow/TitleView.h"
#include "view/PlixComponentT.h"
#include "view/features/ActivityOverlay.h"

#include <memory>

/** The main window's content and the root of every view: the title view on top, the product tabs
    on the left, the list of builds beside them and, while a download reports progress, the
    progress view at the bottom; an activity overlay covers everything while updates are fetched or
    the internet is searched. It owns the program's look and feel, follows the application's model
    and routes the application's reports to the views. */
class MainComponent : public pz::View::PlixComponentT<juce::Component>,
                      public StowportApplication::AppListener,
                      public MainView
{
public:
    using ClientId = pz::Features::UpdateManager::ClientId;
    using BuildInfo = pz::Features::UpdateManager::BuildInfo;

    MainComponent();
    ~MainComponent() override;

    juce::String onInit() override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    void OnModelChanged(ClientId selected, std::vector<BuildInfo> const& builds) override;
    void OnFileWatcherUpdate() override;

    void setLoginStatus(bool loggedIn, bool signInExpired) override;
    void setInternetStatus(bool online) override;
    void showActivitySpinner(bool show) override;
    void updateDownloadStatus(BuildInfo const& build, DownloadStatus status, float progress,
                              bool cancelled) override;

    /** What a download report changes in the views: the row of the build takes it, and the progress
        view shows the build while the report leaves progress and carries no cancellation. The
        caller lays the views out again, as the band's presence may have changed. */
    static void routeDownloadStatus(BuildsViewContainer& builds, ProgressView& progress,
                                    BuildInfo const& build, DownloadStatus status, float value,
                                    bool cancelled);
    void setClientTabs(std::vector<ClientId> const& clientIds) override;
    juce::Component* getMessageParent() override { return this; }

    static constexpr juce::uint32 backgroundArgb = 0xff242424;
    static constexpr juce::uint32 separatorArgb = 0xff3b3b3b;
    static constexpr int topMargin = 8;
    static constexpr int titleHeight = 86;
    static constexpr int progressHeight = 114;
    static constexpr int sidebarWidth = 200;

    std::unique_ptr<QDR::Presentation::QDRLookAndFeel> lookAndFeel;
    std::unique_ptr<BuildsViewContainer> buildsView;
    std::unique_ptr<TitleView> titleView;
    std::unique_ptr<SidebarView> sidebarView;
    std::unique_ptr<ProgressView> progressView;
    pz::Features::ActivityOverlay activityOverlay;
    bool lookingForInternet = false; // the overlay shows the search for the internet
    juce::TooltipWindow tooltipWindow;

private:
    bool listening = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainComponent)
};
