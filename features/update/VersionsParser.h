#pragma once

#include "features/update/UpdateManager.h"

#include <functional>
#include <vector>

namespace pz::Features
{

/** Turns one versions catalogue into entries and build records for one product.

    It holds the state one check accumulates while it walks the catalogue (the latest-version
    texts and the expiry data), so every check owns a parser of its own. Not thread-safe: one
    check's worker uses it. */
class VersionsParser
{
public:
    using ClientId = UpdateManager::ClientId;
    using UpdateType = UpdateManager::UpdateType;
    using BuildInfo = UpdateManager::BuildInfo;
    using DownloadableItemData = UpdateManager::DownloadableItemData;

    /** Picks the download object of a version object; may add a suffix to the short name. */
    using DownloadChooser = std::function<juce::var(const juce::var& version, juce::String& shortName)>;

    /** The running platform variant's download choice. */
    static DownloadChooser platformDownloadChooser();

    explicit VersionsParser(ClientId clientId, DownloadChooser chooser = platformDownloadChooser());

    /** Reads "expiration" of the product entry into minSupportedVersion and terminalVersions. */
    void readExpiration(const juce::var& reply);

    /** Appends one entry per channel object and per add-on of the product. */
    void getUpdateItems(const juce::var& reply, std::vector<DownloadableItemData>& items) const;

    /** The entry's channel or add-on object (the product entry for None); updates the
        latest-version texts. */
    juce::var extractPayloadOfType(juce::var reply, UpdateType type, juce::String itemKey);

    /** The "version" of the payload's latest version, or empty. */
    juce::String extractLatestVersionNumber(juce::var payload) const;

    /** The payload's latest version object by release date (ties keep the earlier one); the
        payload itself when it has no "versions" array; void when there is no choice. */
    static juce::var chooseLatestVersion(const juce::var& payload);

    void parseUpdateResponse(const juce::var& version, BuildInfo& build) const;
    void parseEarlyAccessResponse(const juce::var& version, BuildInfo& build) const;

    /** Extracts the entry of the build (its type, item key and installed version are set),
        chooses its latest version and parses it. */
    void getLatestBuildInfo(const juce::var& reply, BuildInfo& build);

    ClientId currentClientId;
    juce::String latestVersion;
    juce::String latestProductionVersion;
    juce::String minSupportedVersion;
    juce::StringArray terminalVersions;

private:
    juce::var productEntry(const juce::var& reply) const;

    DownloadChooser downloadChooser;
    juce::String productKey;
};

} // namespace pz::Features
