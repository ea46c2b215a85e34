#pragma once

#include "app/JuceIncludes.h"
#include "features/update/UpdateManager.h"
#include "mainwindow/DownloadStatus.h"
#include "tnapi/WebApiResult.h"

class StowportApplication;

namespace pz::App
{

class UpdateCheckChain;

/** The application's installer downloads, one at a time: the queue, the start (after the internet
    and sign-in checks), cancelling, and the reports of each phase to the main window. It works on
    the application's download members (`currentDownload`, `xferScope`, `downloadQueue`) on the
    message thread. */
class DownloadCoordinator
{
public:
    using BuildInfo = pz::Features::UpdateManager::BuildInfo;

    DownloadCoordinator(StowportApplication& application, UpdateCheckChain& checks);

    /** Starts the download, or puts it at the end of the queue while another one runs. */
    void queue(BuildInfo const& build, juce::File const& target);
    /** Starts the download once the checks pass; a download whose checks run already is queued. */
    void download(BuildInfo const& build, juce::File const& target);
    void cancel();

    // The web API client's transfer notifications.
    void begun();
    void progressed(float progress, bool cancel);
    void ended(juce::Uuid const& id, bool cancelled, pz::TNAPI::WebApiResult result);

private:
    void start(BuildInfo const& build, juce::File const& target);
    void report(DownloadStatus status, float progress, bool cancelled);
    void report(BuildInfo const& build, DownloadStatus status, float progress, bool cancelled);
    /** Ends every queued download, each with a cancelled end report. */
    void dropQueued();
    bool succeeded(pz::TNAPI::WebApiResult result) const;
    void startNextQueued();

    StowportApplication& app;
    UpdateCheckChain& checks;
    juce::File currentDownloadFile;
    bool starting = false;   // the checks before a download run on a job
    BuildInfo startingBuild; // the download those checks are for
    int generation = 0;      // a cancel drops a start whose checks are still running
};

} // namespace pz::App
