#pragma once

#include "app/JuceIncludes.h"
#include "features/update/UpdateManager.h"
#include "mainwindow/BuildListView.h"
#include "mainwindow/DownloadStatus.h"
#include "view/PlixComponentT.h"
#include "view/components/Button.h"
#include "view/components/Viewport.h"

#include <atomic>
#include <memory>
#include <vector>

/** The list of the selected product's builds, one row per build in a scrolling list, with a strip
    above it that asks the user to sign in while nobody is signed in and the internet is reachable.
    The main component hands it the builds on every model change and the download reports. */
class BuildsViewContainer : public pz::View::PlixComponentT<juce::Component>
{
public:
    using BuildInfo = pz::Features::UpdateManager::BuildInfo;

    BuildsViewContainer();
    ~BuildsViewContainer() override;

    void resized() override;
    juce::String onInit() override;

    /** Replaces every row by one row per build, in the given order. */
    void setBuildData(std::vector<BuildInfo> const& builds);
    /** Every row reads its installation state again. */
    void onFileWatcherUpdate();
    /** Records whether someone is signed in and shows the strip accordingly; `expired` tells that
        an earlier sign-in was lost. Any thread: what changes on screen is posted. */
    void updateLoginStatus(bool expired);

    /** The row of a build, by its uuid; null when the list shows no such build. */
    std::shared_ptr<VersionItem> findItem(juce::Uuid const& id) const;

    /** Hands a report of the application's current download to the row of its build (a progress
        report with the cancel flag ends the download). Returns the progress that is left to show:
        0 once a row has taken a start or an end. */
    float applyDownloadStatus(BuildInfo const& build, DownloadStatus status, float progress, bool cancelled);

    std::unique_ptr<BuildListView> listView;
    pz::View::Components::Viewport viewport;
    pz::View::Components::Button signInButton;
    std::atomic<bool> signedIn{false};

    static constexpr int stripHeight = 24;
    static constexpr juce::uint32 stripArgb = 0xffff8626;
    static constexpr juce::uint32 stripTextArgb = 0x80000000;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BuildsViewContainer)
};
