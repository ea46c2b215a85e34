#pragma once

#include "app/JuceIncludes.h"
#include "app/Workers.h"
#include "features/update/ClientBuildCache.h"
#include "features/update/UpdateManager.h"

class StowportApplication;

namespace pz::App
{

/** Launching installers and watching installs: the download folder and the program's own
    installer file, the installer launch (no shell, no pipes; the program's own installer quits
    the program), the installers' ends (each one collected; a failed start or an error status is
    told to the user), and the timers that watch a product's installed version until it changes.
    It works on the application's `installerProcess`, `pendingInstalls` and build cache on the
    message thread. */
class InstallWatch
{
public:
    using ClientId = pz::Features::UpdateManager::ClientId;
    using BuildInfo = pz::Features::UpdateManager::BuildInfo;

    InstallWatch(StowportApplication& application, Workers& applicationWorkers);

    juce::File downloadFolder() const;
    /** The download folder's file for the program's newest build. */
    juce::File derivedInstallerFile() const;

    bool run(juce::File const& installer, ClientId client);
    /** Runs the installer once the transfer `id` has ended. */
    void runAfterTransfer(juce::Uuid id, juce::File installer);
    bool startClientInstall(juce::File const& installer, ClientId client,
                            ClientBuildCache::InstallationState state);

    /** An install-watch timer fired: when the product's state changed, the model is refreshed and
        the watch ends. Other timer ids are ignored. */
    void check(int timerId);

    /** The installer file is there and of the size the catalogue gives for a build that downloads
        to it; or, where the catalogue gives no size, it is the file a download of this run has
        just written, unchanged since and not yet run. A file with no size to check it by is never
        run as one that was already there. */
    bool isCataloguedInstaller(juce::File const& installer) const;

    /** A download ended well (the transfer's own outcome): its file may be run once, straight
        after, even when the catalogue gives no size to check it by. */
    void downloadEnded(BuildInfo const& build);

private:
    /** The build the program knows to download to this file, or null. */
    const BuildInfo* buildFor(juce::File const& installer) const;
    /** Which build an installer is, for the user: product, version and file name. */
    juce::String describe(juce::File const& installer) const;
    void tell(juce::String const& title, juce::String const& text);
    /** Collects the installers that have ended and tells of those that failed; looks again later
        while any runs. */
    void collectInstallers();
    void tellEndedInstallers();

    StowportApplication& app;
    Workers& workers;
    juce::File freshDownload;
    juce::int64 freshDownloadSize = 0;
    bool collecting = false;
};

} // namespace pz::App
