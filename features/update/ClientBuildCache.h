#pragma once

#include "features/update/UpdateManager.h"

#include <array>
#include <map>
#include <string>
#include <vector>

/** The application's store of the builds of the last update checks: per workstation product its
    builds and add-ons, the expiry data of its last check, and per product the installation state
    of this machine. A plain value, copied freely; used on the message thread only. */
class ClientBuildCache
{
public:
    using ClientId = pz::Features::UpdateManager::ClientId;
    using BuildInfo = pz::Features::UpdateManager::BuildInfo;
    using BuildList = std::vector<BuildInfo>;

    enum InstallationState : int
    {
        NotInstalled = 0,
        OlderInstalled = 1,
        SameInstalled = 2,
        NewerInstalled = 3
    };

    struct Expiration
    {
        std::wstring minSupportedVersion;
        juce::StringArray terminalVersions;
    };

    /** Keeps the builds of the running platform variant's products. */
    ClientBuildCache();
    /** Keeps the builds of the given products (a subset of 0, 1 and 2). */
    explicit ClientBuildCache(std::vector<int> keptProducts);

    /** Files one parsed build; the expiry data comes from the update service's last reported
        check, which is the one being delivered while this runs. */
    void cacheBuild(BuildInfo const& build, bool showBeta, bool showEA);

    /** Empties every build list and the installation states; the expiry records stay. */
    void reset();

    /** The product's builds (0, 1, 2), or the always empty list of every other product. */
    BuildList& getBuilds(ClientId id);
    const BuildList& getBuilds(ClientId id) const;

    /** The add-on builds of product 0, 1 or 2; other products have none. */
    const BuildList& getAddOnBuilds(ClientId id) const;

    /** The cached state of a product; NotInstalled when there is none. */
    InstallationState getInstallationState(ClientId id) const;

    /** The state of a product against a build, from the product's installed version. */
    static InstallationState computeInstallationState(ClientId product, BuildInfo const& build);
    /** The same rule for a known installed version text. */
    static InstallationState compareInstalled(const juce::String& installed,
                                              const juce::String& buildVersion);

    std::array<BuildList, 3> clientBuilds;
    std::array<BuildList, 3> clientAddOns;
    std::array<BuildList, 3> clientBuildsWithAddOns;
    std::array<Expiration, 4> expirations;
    BuildList otherBuilds;
    std::map<ClientId, InstallationState> installationStates;

private:
    static int slotOf(ClientId id);
    bool keeps(ClientId id) const;

    std::vector<int> kept;
};
