// Builds and installed versions for the tests of the builds list.
#pragma once

#include "features/update/UpdateManager.h"
#include "harness/TestHarness.h"
#include "mainwindow/BuildsViewContainer.h"
#include "mainwindow/VersionItem.h"
#include "platform/Platform.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace stowport::test
{

using BuildInfo = pz::Features::UpdateManager::BuildInfo;
using ClientId = pz::Features::UpdateManager::ClientId;
using UpdateType = pz::Features::UpdateManager::UpdateType;

/** A production build of a product, downloadable from a loopback address. */
inline BuildInfo makeBuild(const juce::String& version, ClientId client = ClientId::Pennic,
                           std::int64_t size = 749, const juce::String& fileName = {})
{
    BuildInfo build;
    build.clientId = client;
    build.updateType = UpdateType::Production;
    build.version = version;
    build.displayVersion = version.upToLastOccurrenceOf(".", false, false);
    build.versionStatus = 1;
    build.downloadSize = size;
    const auto name = fileName.isNotEmpty() ? fileName : "setup-" + version + ".sh";
    build.downloadUrl = juce::URL("http://127.0.0.1:9/assets/" + juce::URL::addEscapeChars(name, false));
    return build;
}

/** Records a product as installed in the given version, where installers record it; an empty
    version removes the record. */
inline void setInstalledVersion(ClientId client, const juce::String& version)
{
    const auto key = pz::Features::UpdateManager::getClientKey(client);
    const auto file =
        pz::Platform::sharedDataFolder().getChildFile("Brevant/Versions").getChildFile(key + ".json");
    if (version.isEmpty())
    {
        file.deleteFile();
        return;
    }

    file.getParentDirectory().createDirectory();
    file.replaceWithText("{\"" + key + "\": {\"version\": \"" + version + "\"}}");
}

/** Puts a file of the given size in the folder, named as the build's installer is once downloaded. */
inline juce::File placeInstaller(const juce::File& downloadFolder, const BuildInfo& build, std::int64_t size)
{
    const auto file = downloadFolder.getChildFile(juce::URL::removeEscapeChars(
        build.downloadUrl.toString(false).fromLastOccurrenceOf("/", false, false)));
    file.getParentDirectory().createDirectory();
    juce::MemoryBlock bytes(static_cast<size_t>(size), true);
    file.replaceWithData(bytes.getData(), bytes.getSize());
    return file;
}

/** What a row shows in its action slot, in one line: the caption (or "<cancel>" for the cancel
    icon), "Up To Date", or "-" when the slot is empty. */
inline juce::String actionOf(const VersionItem& row)
{
    if (row.upToDateLabel.isVisible())
        return "Up To Date";
    if (!row.actionButton.isVisible())
        return "-";
    if (row.actionButton.showImage && row.actionButton.getButtonText().isEmpty())
        return "<cancel>";
    return row.actionButton.getButtonText();
}

/** The rows the builds view lists (none before its list is first built). */
inline std::vector<std::shared_ptr<VersionItem>> rowsOf(const BuildsViewContainer& builds)
{
    return builds.listView != nullptr ? builds.listView->items : std::vector<std::shared_ptr<VersionItem>>{};
}

} // namespace stowport::test
