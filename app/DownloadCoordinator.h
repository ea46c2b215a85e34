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

    /** Starts the download, or puts it at the front of the queue while another one runs: the build
        queued last downloads next. */
    void queue(BuildInfo const& build, juce::File const& target);
    /** Starts the download once the checks pass; a download whose checks run already is queued. */
    void download(BuildInfo const& build, juce::File const& target);
    void cancel();

    /** The one rule for when a transfer has all it needs: from this progress on the transfer scope
        goes, and the client's end of the transfer (after the last byte, with the download's real
        outcome) follows. A report at or above it is not shown. */
    static bool letsTransferGo(double progress) { return progress >= transferWholeAt; }
    static constexpr double transferWholeAt = 0.99;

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
    void enqueue(BuildInfo const& build, juce::File const& target);
    /** Tells the user, once, which build failed and why (never for the user's own cancel). */
    void reportFailure(BuildInfo const& build, pz::TNAPI::WebApiResult result) const;

    StowportApplication& app;
    UpdateCheckChain& checks;
    juce::File currentDownloadFile;
    bool starting = false;   // the checks before a download run on a job
    bool running = false;    // started, and its end not yet reported
    BuildInfo startingBuild; // the download those checks are for
    int generation = 0;      // a cancel drops a start whose checks are still running
};

} // namespace pz::App
