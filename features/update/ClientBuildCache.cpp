/*
 * Files parsed builds into per-product lists for products 0, 1 and 2 that the cache keeps, after
 * dropping builds with no live version or a hidden channel. Add-ons go to lists of their own. The
 * first build filed for a product fixes that product's installation state until reset, and each
 * non-add-on build also copies the update service's expiry data into the record of the service's
 * current product.
 */
#include "features/update/ClientBuildCache.h"

#include "features/update/AppVersion.h"
#include "platform/Variant.h"
#include "platform/mac/MacInstalledVersion.h"
#include "platform/windows/WindowsInstalledVersion.h"

#include <algorithm>

using pz::Features::UpdateManager;

namespace
{
std::vector<int> variantKeptProducts()
{
    if constexpr (pz::Platform::currentVariant == pz::Platform::Variant::Mac)
        return pz::Platform::Mac::keptProducts;
    else
        return pz::Platform::Windows::keptProducts;
}
} // namespace

ClientBuildCache::ClientBuildCache() : ClientBuildCache(variantKeptProducts()) {}

ClientBuildCache::ClientBuildCache(std::vector<int> keptProducts) : kept(std::move(keptProducts)) {}

int ClientBuildCache::slotOf(ClientId id)
{
    const auto value = static_cast<int>(id);
    // Products 0, 1 and 2 get a slot; every other value, negative ones included, maps to -1.
    return value >= 0 && value <= 2 ? value : -1;
}

bool ClientBuildCache::keeps(ClientId id) const
{
    // A product needs both a slot and a place in the kept list, so a kept list naming 5 still
    // files nothing for product 5.
    return slotOf(id) >= 0 && std::find(kept.begin(), kept.end(), static_cast<int>(id)) != kept.end();
}

ClientBuildCache::BuildList& ClientBuildCache::getBuilds(ClientId id)
{
    const auto slot = slotOf(id);
    return slot >= 0 ? clientBuilds[static_cast<std::size_t>(slot)] : otherBuilds;
}

const ClientBuildCache::BuildList& ClientBuildCache::getBuilds(ClientId id) const
{
    const auto slot = slotOf(id);
    return slot >= 0 ? clientBuilds[static_cast<std::size_t>(slot)] : otherBuilds;
}

const ClientBuildCache::BuildList& ClientBuildCache::getAddOnBuilds(ClientId id) const
{
    // Products without a slot get this shared empty list, so the returned reference is always
    // valid.
    static const BuildList none;
    const auto slot = slotOf(id);
    return slot >= 0 ? clientAddOns[static_cast<std::size_t>(slot)] : none;
}

ClientBuildCache::InstallationState ClientBuildCache::getInstallationState(ClientId id) const
{
    const auto found = installationStates.find(id);
    return found != installationStates.end() ? found->second : NotInstalled;
}

ClientBuildCache::InstallationState ClientBuildCache::compareInstalled(const juce::String& installed,
                                                                       const juce::String& buildVersion)
{
    if (installed.isEmpty() || buildVersion.isEmpty())
        return NotInstalled;
    if (installed == buildVersion)
        return SameInstalled;

    const AppVersion installedVersion(installed);
    if (installedVersion < AppVersion(buildVersion))
        return OlderInstalled;

    return installedVersion.greaterThan(buildVersion) ? NewerInstalled : NotInstalled;
}

ClientBuildCache::InstallationState ClientBuildCache::computeInstallationState(ClientId product,
                                                                               BuildInfo const& build)
{
    return compareInstalled(UpdateManager::getInstalledProductVersion(product), build.version);
}

void ClientBuildCache::cacheBuild(BuildInfo const& build, bool showBeta, bool showEA)
{
    using Type = UpdateManager::UpdateType;

    // A build with status 0, no display version or no update type is never filed, nor is a beta or
    // early-access build whose channel the caller hides.
    if (build.versionStatus == 0 || build.displayVersion.isEmpty() || build.updateType == Type::None)
        return;
    if ((build.updateType == Type::Beta && !showBeta) || (build.updateType == Type::EarlyAccess && !showEA))
        return;
    if (!keeps(build.clientId))
        return;

    const auto slot = static_cast<std::size_t>(slotOf(build.clientId));
    const bool isAddOn = build.updateType == Type::AddOns;
    (isAddOn ? clientAddOns : clientBuilds)[slot].push_back(build);

    // An add-on's installation state belongs to the product named by its item key, not to the
    // checked product.
    const auto product = isAddOn ? UpdateManager::getClientIdForKey(build.itemKey) : build.clientId;

    if (!isAddOn)
    {
        if (const auto* service = UpdateManager::GetInstance())
        {
            // The record is chosen by the service's current product, not by the build's; a current
            // product without a slot updates no record.
            const auto expirySlot = slotOf(service->currentClientId);
            if (expirySlot >= 0)
            {
                auto& record = expirations[static_cast<std::size_t>(expirySlot)];
                record.minSupportedVersion = service->minSupportedVersion.toWideCharPointer();
                record.terminalVersions = service->terminalVersions;
            }
        }
    }

    // Only the first build filed for a product computes its state; later ones leave it alone until
    // reset.
    if (installationStates.find(product) == installationStates.end())
        installationStates.emplace(product, computeInstallationState(product, build));
}

void ClientBuildCache::reset()
{
    // The expiration records are not cleared and keep the data of the last check.
    for (auto* lists : {&clientBuilds, &clientAddOns, &clientBuildsWithAddOns})
        for (auto& list : *lists)
            list.clear();

    otherBuilds.clear();
    installationStates.clear();
}
