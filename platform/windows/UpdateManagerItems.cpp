// The update service's per-item installer tasks, a Windows-build piece: finding an item's
// installer, starting it unattended, starting it once its download has ended, and downloading an
// item's installer by itself.

#include "features/update/UpdateManager.h"

#include "app/InstallerFiles.h"
#include "platform/Platform.h"
#include "platform/windows/WindowsInstaller.h"
#include "tnapi/ApiClient.h"

#include <atomic>

namespace pz::Features
{

namespace
{
using pz::TNAPI::ApiClient;

constexpr int downloadEndPollMs = 150; // how often the end of an item's download is looked for

juce::File itemFolder(const std::string& folderSetting)
{
    if (folderSetting.empty())
        return pz::Platform::Windows::installerDownloadFolder(pz::Platform::currentFacts());

    const auto folder = juce::String::fromUTF8(folderSetting.c_str(), static_cast<int>(folderSetting.size()));
    return juce::File::getCurrentWorkingDirectory().getChildFile(folder);
}
} // namespace

juce::URL UpdateManager::getItemInstallerUrl(unsigned int index) const
{
    if (index >= items.size())
        return {};

    return items[index].downloadUrl;
}

juce::File UpdateManager::getItemInstallerFile(unsigned int index) const
{
    // Named after the last segment of the URL's path; a URL without a path names nothing.
    const auto url = getItemInstallerUrl(index);
    if (url.getSubPath().isEmpty())
        return {};

    // The name comes from outside: only a legal name directly inside the folder is ever used.
    return pz::App::InstallerFiles::fileInFolder(itemFolder(itemDownloadFolder), url);
}

bool UpdateManager::runItemInstaller(unsigned int index)
{
    const auto installer = getItemInstallerFile(index);
    if (installer == juce::File() || !installer.existsAsFile())
        return false;

    // Installers that have ended since are collected now, so none lingers as a finished process.
    itemInstallers.collectEnded();

    // Always unattended. An argument array and no pipes: no shell, and no output nobody reads.
    const auto command = pz::Platform::Windows::installerCommand(installer, true, false);
    if (itemInstallers.start(command).failed() || !itemInstallers.isRunning())
        return false;

    items[index].itemStatus = 4;
    return true;
}

void UpdateManager::installItemWhenDownloaded(unsigned int index, std::function<void()> done)
{
    const auto id = index < items.size() ? items[index].uuid : juce::Uuid::null();

    if (ApiClient::instance().IsXferActive(false, id))
    {
        // Looked at again a little later, on a timer, for as long as this service lives.
        auto installItemRetryLambda = [this, index, done = std::move(done)]() mutable
        { installItemWhenDownloaded(index, std::move(done)); };
        workers.callAfterDelay(downloadEndPollMs, std::move(installItemRetryLambda));
        return;
    }

    if (runItemInstaller(index) && done)
        done();
}

juce::Result UpdateManager::downloadItem(ItemDownloadRequest& request)
{
    // Starting would reset the transfer state of the download that is running.
    static std::atomic<bool> itemDownloadRunning{false};
    auto& client = ApiClient::instance();
    if (itemDownloadRunning.exchange(true))
        return juce::Result::fail(TRANS("Another download is in progress."));

    struct Release
    {
        ~Release() { itemDownloadRunning.store(false); }
    } release;

    if (client.IsXferActive(true, juce::Uuid::null()))
        return juce::Result::fail(TRANS("Another download is in progress."));

    client.InitInstance();
    {
        const ApiClient::AutoBroadcastXferScope scope(request.id, pz::TNAPI::InstallerDownload,
                                                      pz::TNAPI::Download);
        auto url = request.url;
        client.DownloadAssetWithUrl(url, request.id, pz::TNAPI::InstallerDownload, request.target);
        client.WaitForXferCompletion();
    }

    if (client.IsXferCancelled())
        return juce::Result::fail(TRANS("The download was cancelled."));

    // The client moves a download to its target only once it is known to be complete.
    if (!request.target.existsAsFile())
        return juce::Result::fail(TRANS("The download failed."));

    // Only a download that is complete and verified may be started.
    request.target.setExecutePermission(true);
    return juce::Result::ok();
}

} // namespace pz::Features
