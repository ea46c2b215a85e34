#include "app/DownloadCoordinator.h"

#include "app/AppSettings.h"
#include "app/DownloadFailure.h"
#include "app/InstallerFiles.h"
#include "app/MessagePresenter.h"
#include "app/StowportApplication.h"
#include "app/UpdateCheckChain.h"
#include "tnapi/ApiClient.h"

namespace pz::App
{

namespace
{
using pz::TNAPI::ApiClient;
} // namespace

DownloadCoordinator::DownloadCoordinator(StowportApplication& application, UpdateCheckChain& chain)
    : app(application), checks(chain)
{
}

void DownloadCoordinator::queue(BuildInfo const& build, juce::File const& target)
{
    if (starting || running || app.xferScope != nullptr ||
        ApiClient::instance().IsXferActive(true, juce::Uuid::null()))
    {
        enqueue(build, target);
        return;
    }

    download(build, target);
}

void DownloadCoordinator::enqueue(BuildInfo const& build, juce::File const& target)
{
    app.downloadQueue.emplace_front(build, target);
}

void DownloadCoordinator::download(BuildInfo const& build, juce::File const& target)
{
    // The name comes from the catalogue's URL: only a legal name inside the download folder is used.
    if (!InstallerFiles::isInstallerInFolder(target, app.getInstallerDownloadFolder()))
    {
        if (build.uuid == app.latestOwnBuild.uuid)
            app.selfUpdateFailed();
        return;
    }

    // One download at a time: the client's transfer state belongs to the running one.
    if (starting || running)
    {
        enqueue(build, target);
        return;
    }

    starting = true;
    startingBuild = build;
    const auto started = ++generation;

    checks.whenOnline(
        true,
        [this, build, target, started](StowportApplication&)
        {
            if (started != generation)
                return;

            starting = false;
            start(build, target);
        },
        [this, started, own = build.uuid == app.latestOwnBuild.uuid](StowportApplication&)
        {
            if (started == generation)
            {
                // Offline or signed out: this download and every one waiting behind it end here,
                // each reported, so that no row keeps waiting for a start that will not come.
                starting = false;
                report(startingBuild, DownloadStatus::Ended, 0.0f, true);
                dropQueued();
            }
            if (own)
                app.selfUpdateFailed();
        });
}

void DownloadCoordinator::start(BuildInfo const& build, juce::File const& target)
{
    app.currentDownload = build;
    currentDownloadFile = target;
    running = true;

    auto& api = ApiClient::instance();
    api.InitInstance();

    if (app.xferScope == nullptr)
        app.xferScope = std::make_shared<ApiClient::AutoBroadcastXferScope>(
            build.uuid, pz::TNAPI::InstallerDownload, pz::TNAPI::Download);

    target.getParentDirectory().createDirectory();

    auto url = build.downloadUrl;
    api.DownloadAssetWithUrl(url, build.uuid, pz::TNAPI::InstallerDownload, target, false,
                             build.downloadSize > 0 ? build.downloadSize : -1);
}

void DownloadCoordinator::cancel()
{
    // A download whose checks are still running never starts: its own end is reported, and the
    // queue moves on, as it does at the end of a running download.
    if (starting)
    {
        starting = false;
        ++generation;
        report(startingBuild, DownloadStatus::Ended, 0.0f, true);
        startNextQueued();
        return;
    }

    // The transfer's own end follows, cancelled; until then the download counts as running, so
    // that nothing new starts in the client's cancelled state.
    ApiClient::instance().SetXferCancelled(true);
    app.xferScope.reset();
    report(DownloadStatus::Ended, 0.0f, true);
}

void DownloadCoordinator::report(DownloadStatus status, float progress, bool cancelled)
{
    report(app.currentDownload, status, progress, cancelled);
}

void DownloadCoordinator::report(BuildInfo const& build, DownloadStatus status, float progress,
                                 bool cancelled)
{
    if (auto* view = app.getMainView())
        view->updateDownloadStatus(build, status, progress, cancelled);
}

void DownloadCoordinator::dropQueued()
{
    while (!app.downloadQueue.empty())
    {
        const auto dropped = app.downloadQueue.front().first;
        app.downloadQueue.pop_front();
        report(dropped, DownloadStatus::Ended, 0.0f, true);
    }
}

bool DownloadCoordinator::succeeded(pz::TNAPI::WebApiResult result) const
{
    return pz::TNAPI::Results::isSuccess(result) &&
           InstallerFiles::isInstallerOnDisk(currentDownloadFile, app.currentDownload.downloadSize);
}

void DownloadCoordinator::begun()
{
    if (app.xferScope == nullptr)
        app.xferScope = std::make_shared<ApiClient::AutoBroadcastXferScope>(
            app.currentDownload.uuid, pz::TNAPI::InstallerDownload, pz::TNAPI::Download);

    report(DownloadStatus::Started, 0.0f, false);
}

void DownloadCoordinator::progressed(float progress, bool cancel)
{
    // The client posts a value only when it grew by a step, so the whole may never be posted once
    // a value close to it was: the transfer is let go here, and the client ends it after the last
    // byte with the download's real outcome.
    if (letsTransferGo(progress))
    {
        app.xferScope.reset();
        return;
    }

    if (cancel)
        this->cancel();

    // Reported at once: a posted report could arrive after the transfer's end.
    report(DownloadStatus::InProgress, progress, cancel);
}

void DownloadCoordinator::ended(juce::Uuid const& id, bool cancelled, pz::TNAPI::WebApiResult result)
{
    // Only the running download's end counts: a late end of an earlier transfer leaves the running
    // one and its scope alone.
    if (running && id != app.currentDownload.uuid)
        return;

    app.xferScope.reset();
    if (!running)
        return;

    running = false;

    const bool good = !cancelled && succeeded(result);
    if (good)
        currentDownloadFile.setExecutePermission(true); // only a verified download may be run

    // A failed download ends as a cancelled one does for its row, which offers it again and
    // launches nothing; unlike a cancel, the user is told why.
    report(DownloadStatus::Ended, 0.0f, !good);
    if (!good && !cancelled)
        reportFailure(app.currentDownload, pz::TNAPI::Results::isSuccess(result)
                                               ? pz::TNAPI::Results::downloadIncomplete
                                               : result);

    if (good && id == app.latestOwnBuild.uuid)
    {
        if (app.appSettings != nullptr)
            if (auto* settings = app.appSettings->getUserSettings())
                settings->setValue(pz::Settings::AppSettingKey::InstallerPath,
                                   app.getDerivedInstallerFile().getFullPathName());

        app.runInstallerAfterDownloadCompletion(id, app.ownInstallerFile);
    }
    else if (id == app.latestOwnBuild.uuid)
    {
        app.selfUpdateFailed();
    }

    startNextQueued();
}

void DownloadCoordinator::reportFailure(BuildInfo const& build, pz::TNAPI::WebApiResult result) const
{
    app.showNotice("Download Failed", DownloadFailure::message(build, result, currentDownloadFile),
                   MessagePresenter::Icon::Warning);
}

void DownloadCoordinator::startNextQueued()
{
    if (app.downloadQueue.empty())
        return;

    const auto next = app.downloadQueue.front();
    app.downloadQueue.pop_front();
    download(next.first, next.second);
}

} // namespace pz::App
