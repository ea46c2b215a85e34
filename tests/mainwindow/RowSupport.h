// Builds and installed versions for the tests of the builds list.
#pragma once

#include "features/update/UpdateManager.h"
#include "harness/TestHarness.h"
#include "platform/Platform.h"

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

} // namespace stowport::test
