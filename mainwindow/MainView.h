#pragma once

#include "app/JuceIncludes.h"
#include "features/update/UpdateManager.h"
#include "mainwindow/DownloadStatus.h"

#include <vector>

/** What the application asks of its main window's content: the only way it reaches the views.
    The main component implements it; tests put a recording stand-in in its place. */
class MainView
{
public:
    virtual ~MainView() = default;

    /** Refreshes the sign-in state; may be called on a worker thread (posts its view work). */
    virtual void setLoginStatus(bool loggedIn, bool signInExpired) = 0;
    /** Online: clears the status and stops the activity overlay; offline: "Looking for Internet...". */
    virtual void setInternetStatus(bool online) = 0;
    /** "Getting updates..." over the activity overlay, or neither. */
    virtual void showActivitySpinner(bool show) = 0;
    /** A phase of the application's current download (message thread). */
    virtual void updateDownloadStatus(pz::Features::UpdateManager::BuildInfo const& build,
                                      DownloadStatus status, float progress, bool cancelled) = 0;
    /** The products that get tabs, in tab order; the sidebar rebuilds its tabs (message thread). */
    virtual void setClientTabs(std::vector<pz::Features::UpdateManager::ClientId> const& clientIds) = 0;
    /** The component message boxes and dialogs are attached to. */
    virtual juce::Component* getMessageParent() = 0;
};
