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
    the program), and the timers that watch a product's installed version until it changes. It
    works on the application's `installerProcess`, `pendingInstalls` and build cache on the
    message thread. */
class InstallWatch
{
public:
    using ClientId = pz::Features::UpdateManager::ClientId;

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

    /** The installer file is there and of the size the catalogue gives for the builds that
        download to it (when it gives one). */
    bool isCataloguedInstaller(juce::File const& installer) const;

private:
    StowportApplication& app;
    Workers& workers;
};

} // namespace pz::App
