#include "app/InstallWatch.h"

#include "app/InstallerFiles.h"
#include "app/MessagePresenter.h"
#include "app/StowportApplication.h"
#include "app/TimerIds.h"
#include "features/update/Products.h"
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
constexpr int installerCollectMs = 500;       // how often running installers are looked at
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

const UpdateManager::BuildInfo* InstallWatch::buildFor(juce::File const& installer) const
{
    std::vector<const BuildInfo*> known{&app.currentDownload, &app.latestOwnBuild};
    for (const auto& lists : {&app.buildCache.clientBuilds, &app.buildCache.clientAddOns})
        for (const auto& list : *lists)
            for (const auto& build : list)
                known.push_back(&build);

    const auto folder = downloadFolder();
    const BuildInfo* found = nullptr;
    for (const auto* build : known)
    {
        if (InstallerFiles::fileInFolder(folder, build->downloadUrl) != installer)
            continue;

        // A build that gives a size speaks for the file more surely than one without.
        if (InstallerFiles::isReusableInstaller(installer, build->downloadSize))
            return build;
        if (found == nullptr)
            found = build;
    }

    return found;
}

bool InstallWatch::isCataloguedInstaller(juce::File const& installer) const
{
    if (const auto* build = buildFor(installer);
        build != nullptr && InstallerFiles::isReusableInstaller(installer, build->downloadSize))
        return true;

    // Without a size nothing tells this build's file from an older one of the same name: only the
    // file that a download has just written, still as it was written, is run.
    return freshDownload.getFullPathName().isNotEmpty() && freshDownload == installer &&
           pz::Platform::fileState(installer) == pz::Platform::FileState{true, freshDownloadSize};
}

void InstallWatch::downloadEnded(BuildInfo const& build)
{
    const auto file = InstallerFiles::fileInFolder(downloadFolder(), build.downloadUrl);
    const auto state = pz::Platform::fileState(file);
    freshDownload = state.isFile ? file : juce::File();
    freshDownloadSize = state.size;
}

juce::String InstallWatch::describe(juce::File const& installer) const
{
    juce::String name;
    if (const auto* build = buildFor(installer))
        name = (pz::Features::Products::displayName(static_cast<int>(build->clientId)) + " " +
                build->displayVersion)
                   .trim();

    const auto file = "\"" + installer.getFileName() + "\"";
    return name.isEmpty() ? file : name + " (" + file + ")";
}

void InstallWatch::tell(juce::String const& title, juce::String const& text)
{
    app.showNotice(title, text, MessagePresenter::Icon::Warning);
}

void InstallWatch::collectInstallers()
{
    tellEndedInstallers();

    collecting = app.installerProcess.anyRunning();
    if (collecting)
        workers.callAfterDelay(installerCollectMs, [this] { collectInstallers(); });
}

void InstallWatch::tellEndedInstallers()
{
    for (const auto& end : app.installerProcess.collectEnded())
    {
        if (!end.failed())
            continue;

        const auto what = "The installer of " + describe(end.program);
        if (end.signal != 0)
            tell("Installer Stopped", what + " was stopped before it finished (signal " +
                                          juce::String(end.signal) + "). The build may not be installed.");
        else
            tell("Installer Failed", what + " ended with an error (exit status " +
                                         juce::String(end.exitCode) + "). The build may not be installed.");
    }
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

    // One run of a build's installer at a time: a second one beside it would fight over the same
    // installation.
    if (app.installerProcess.isRunning(installer))
    {
        tell("Installer Already Running",
             "The installer of " + describe(installer) + " is already running. Wait until it has finished.");
        return false;
    }

    // A download's file is run as such once; from then on it is a file that was already there.
    if (installer == freshDownload)
        freshDownload = juce::File();

    const auto started = app.installerProcess.start(command);
    if (started.failed())
    {
        tell("Installer Could Not Be Started", "The installer of " + describe(installer) +
                                                   " could not be started: " + started.getErrorMessage() +
                                                   ".");
        return false;
    }

    if (!app.installerProcess.isRunning())
    {
        tellEndedInstallers();
        return false;
    }

    // Its end is collected (and an error status told) whenever it comes.
    if (!collecting)
        collectInstallers();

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
