#include "app/DownloadCoordinator.h"

#include "app/AppSettings.h"
#include "app/InstallerFiles.h"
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
    if (starting || app.xferScope != nullptr || ApiClient::instance().IsXferActive(true, juce::Uuid::null()))
    {
        app.downloadQueue.emplace_back(build, target);
        return;
    }

    download(build, target);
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

    if (starting)
    {
        app.downloadQueue.emplace_back(build, target);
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
    if (cancel)
        this->cancel();

    // Reported at once: a posted report could arrive after the transfer's end.
    report(DownloadStatus::InProgress, progress, cancel);

    // The client reports the whole only once the file is complete and in place; letting the
    // transfer go then brings its end, with the download's real outcome.
    if (progress >= 1.0f)
        app.xferScope.reset();
}

void DownloadCoordinator::ended(juce::Uuid const& id, bool cancelled, pz::TNAPI::WebApiResult result)
{
    app.xferScope.reset();

    const bool good = !cancelled && succeeded(result);
    if (good)
        currentDownloadFile.setExecutePermission(true); // only a verified download may be run

    // A failed download ends like a cancelled one: the row offers it again and nothing is launched.
    report(DownloadStatus::Ended, 0.0f, !good);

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

void DownloadCoordinator::startNextQueued()
{
    if (app.downloadQueue.empty())
        return;

    const auto next = app.downloadQueue.front();
    app.downloadQueue.pop_front();
    download(next.first, next.second);
}

} // namespace pz::App
