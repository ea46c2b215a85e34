#include "app/InstallWatch.h"

#include "app/InstallerFiles.h"
#include "app/StowportApplication.h"
#include "app/TimerIds.h"
#include "platform/Platform.h"
#include "platform/VariantChoice.h"
#include "platform/mac/MacInstaller.h"
#include "platform/windows/WindowsInstaller.h"
#include "tnapi/ApiClient.h"

#include <vector>

namespace pz::App
{

namespace
{
using pz::Features::UpdateManager;

constexpr int ownInstallerPollMs = 150;       // how often the end of the program's own download is looked for
constexpr int quitAfterOwnInstallerMs = 1000; // the program's own installer gets a moment before the quit
} // namespace

InstallWatch::InstallWatch(StowportApplication& application, Workers& applicationWorkers)
    : app(application), workers(applicationWorkers)
{
}

juce::File InstallWatch::downloadFolder() const
{
    const auto facts = pz::Platform::currentFacts();
    if constexpr (pz::Platform::currentVariant == pz::Platform::Variant::Mac)
        return pz::Platform::Mac::installerDownloadFolder(facts);
    else
        return pz::Platform::Windows::installerDownloadFolder(facts);
}

juce::File InstallWatch::derivedInstallerFile() const
{
    return InstallerFiles::fileInFolder(downloadFolder(), app.latestOwnBuild.downloadUrl);
}

bool InstallWatch::isCataloguedInstaller(juce::File const& installer) const
{
    // The builds the program knows of that would be downloaded to this file: the file must have
    // the size one of them gives (when any gives one).
    std::vector<const UpdateManager::BuildInfo*> known{&app.currentDownload, &app.latestOwnBuild};
    for (const auto& lists : {&app.buildCache.clientBuilds, &app.buildCache.clientAddOns})
        for (const auto& list : *lists)
            for (const auto& build : list)
                known.push_back(&build);

    const auto folder = downloadFolder();
    bool sized = false;
    for (const auto* build : known)
    {
        if (build->downloadSize <= 0 || InstallerFiles::fileInFolder(folder, build->downloadUrl) != installer)
            continue;

        sized = true;
        if (InstallerFiles::isInstallerOnDisk(installer, build->downloadSize))
            return true;
    }

    return !sized && installer.existsAsFile();
}

bool InstallWatch::run(juce::File const& installer, ClientId client)
{
    // Only a file the program downloaded itself, by a legal name and of the catalogue's size, is
    // ever started. The download folder is looked up more than once on the way.
    const pz::Platform::FactsSnapshot folders;
    if (!InstallerFiles::isInstallerInFolder(installer, downloadFolder()) ||
        !isCataloguedInstaller(installer))
        return false;

    juce::StringArray command;
    bool ownInstaller = false;
    if constexpr (pz::Platform::currentVariant == pz::Platform::Variant::Mac)
    {
        ownInstaller = pz::Platform::Mac::sameFile(installer, app.ownInstallerFile);
        command = pz::Platform::Mac::installerCommand(installer);
    }
    else
    {
        const bool installed = app.getInstallationState(client) != ClientBuildCache::NotInstalled;
        ownInstaller = pz::Platform::Windows::sameFile(installer, app.ownInstallerFile);
        command = pz::Platform::Windows::installerCommand(installer, installed, ownInstaller);
    }

    // No pipes: an installer that writes a lot must never block on output nobody reads.
    if (!app.installerProcess.start(command, 0) || !app.installerProcess.isRunning())
        return false;

    // The program's own installer replaces it.
    if (ownInstaller)
        workers.callAfterDelay(quitAfterOwnInstallerMs, [this] { app.systemRequestedQuit(); });

    return true;
}

void InstallWatch::runAfterTransfer(juce::Uuid id, juce::File installer)
{
    if (pz::TNAPI::ApiClient::instance().IsXferActive(false, id))
    {
        workers.callAfterDelay(ownInstallerPollMs,
                               [this, id, installer] { runAfterTransfer(id, installer); });
        return;
    }

    // Only the program's own installer waits for its download.
    if (!run(installer, ClientId::None))
        app.selfUpdateFailed();
}

bool InstallWatch::startClientInstall(juce::File const& installer, ClientId client,
                                      ClientBuildCache::InstallationState state)
{
    if (!run(installer, client))
        return false;

    app.pendingInstalls.emplace(client, state);
    if (client != ClientId::None)
        app.startTimer(TimerIds::installWatch(client), TimerIds::intervalMs);

    return true;
}

void InstallWatch::check(int timerId)
{
    const auto product = TimerIds::productWatchedBy(timerId);
    if (product == ClientId::None)
        return;

    const auto cached = app.getInstallationState(product);
    const auto& builds = app.buildCache.getBuilds(product);

    auto now = ClientBuildCache::NotInstalled;
    if (!builds.empty() && builds.front().versionStatus != 0 && builds.front().displayVersion.isNotEmpty() &&
        UpdateManager::GetInstance() != nullptr)
        now = ClientBuildCache::computeInstallationState(product, builds.front());

    if (now == cached)
        return;

    const auto selected = app.clientId;
    app.buildCache.installationStates[product] = now;
    app.stopTimer(timerId);
    app.updateModel(product);
    if (selected != product)
        app.updateModel(selected);
}

} // namespace pz::App
