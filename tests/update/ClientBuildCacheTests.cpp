/*
 * Tests how ClientBuildCache files parsed builds. It checks which builds are dropped, which
 * per-product list each one joins, the installation state recorded from installed version files,
 * and what reset keeps. parsedBuild fills the fields the cache checks. install writes the
 * per-product version file under the test home that the cache reads. filedCount sums the three
 * per-product slots and the other list, to show when nothing was filed.
 */
#include "features/update/ClientBuildCache.h"
#include "harness/TestHarness.h"
#include "platform/mac/MacInstalledVersion.h"

#include <gtest/gtest.h>

namespace
{
using pz::Features::UpdateManager;
using ClientId = UpdateManager::ClientId;
using UpdateType = UpdateManager::UpdateType;

UpdateManager::BuildInfo parsedBuild(ClientId id, UpdateType type, const char* version,
                                     const char* itemKey = "")
{
    UpdateManager::BuildInfo build;
    build.clientId = id;
    build.updateType = type;
    build.version = version;
    build.displayVersion = version;
    // A non-zero status marks the build as parsed. The first test sets it to 0 to see the build
    // dropped.
    build.versionStatus = 1;
    build.itemKey = itemKey;
    return build;
}

void install(const char* key, const char* version)
{
    const auto file = stowport::test::testHome()
                          .getChildFile(".local/share/Brevant/Versions")
                          .getChildFile(juce::String(key) + ".json");
    file.getParentDirectory().createDirectory();
    // The file holds one member named after the key, which contains a version string.
    ASSERT_TRUE(file.replaceWithText("{\"" + juce::String(key) + "\": {\"version\": \"" + version + "\"}}"));
}

std::size_t filedCount(const ClientBuildCache& cache)
{
    std::size_t count = cache.otherBuilds.size();
    for (std::size_t i = 0; i < 3; ++i)
        count += cache.clientBuilds[i].size() + cache.clientAddOns[i].size();
    return count;
}

TEST(ClientBuildCache, IgnoresUnparsedHiddenAndForeignBuilds)
{
    auto unparsed = parsedBuild(ClientId::Pennic, UpdateType::Production, "1.0");
    unparsed.versionStatus = 0;
    auto noDisplay = parsedBuild(ClientId::Pennic, UpdateType::Production, "1.0");
    noDisplay.displayVersion = {};

    const std::pair<UpdateManager::BuildInfo, const char*> ignored[] = {
        {unparsed, "unparsed"},
        {noDisplay, "no display version"},
        {parsedBuild(ClientId::Pennic, UpdateType::None, "1.0"), "type None"},
        {parsedBuild(ClientId::Pennic, UpdateType::Beta, "1.0"), "beta hidden"},
        {parsedBuild(ClientId::Pennic, UpdateType::EarlyAccess, "1.0"), "early access hidden"},
        {parsedBuild(ClientId::Stowport, UpdateType::Production, "1.0"), "product not kept"},
        {parsedBuild(ClientId::Ostinel, UpdateType::Production, "1.0"), "product not kept"},
    };

    for (const auto& [build, why] : ignored)
    {
        ClientBuildCache cache;
        // The two flags show betas and early-access builds, as their use below shows. With both
        // false, those rows must be dropped.
        cache.cacheBuild(build, false, false);
        EXPECT_EQ(filedCount(cache), 0u) << why;
        EXPECT_TRUE(cache.installationStates.empty()) << why;
    }
}

TEST(ClientBuildCache, FilesKeptProductsByVariant)
{
    ClientBuildCache windows;
    windows.cacheBuild(parsedBuild(ClientId::Corvel, UpdateType::Production, "3.0"), false, false);
    windows.cacheBuild(parsedBuild(ClientId::Wqd, UpdateType::Beta, "2.0"), true, false);
    windows.cacheBuild(parsedBuild(ClientId::Pennic, UpdateType::EarlyAccess, "2.0"), false, true);
    EXPECT_EQ(windows.getBuilds(ClientId::Corvel).size(), 1u);
    EXPECT_EQ(windows.getBuilds(ClientId::Wqd).size(), 1u);
    EXPECT_EQ(windows.getBuilds(ClientId::Pennic).size(), 1u);
    EXPECT_TRUE(windows.getBuilds(ClientId::Ostinel).empty());

    // A cache given the Mac kept-products list drops Corvel but files Pennic.
    ClientBuildCache mac(pz::Platform::Mac::keptProducts);
    mac.cacheBuild(parsedBuild(ClientId::Corvel, UpdateType::Production, "3.0"), false, false);
    EXPECT_EQ(filedCount(mac), 0u);
    mac.cacheBuild(parsedBuild(ClientId::Pennic, UpdateType::Production, "1.0"), false, false);
    EXPECT_EQ(mac.getBuilds(ClientId::Pennic).size(), 1u);
}

TEST(ClientBuildCache, AddOnsRecordTheStateOfTheirOwnProduct)
{
    install("ostinel", "4.0.0.0");
    ClientBuildCache cache;
    cache.cacheBuild(parsedBuild(ClientId::Pennic, UpdateType::AddOns, "4.0.2.11", "ostinel"), false, false);

    ASSERT_EQ(cache.getAddOnBuilds(ClientId::Pennic).size(), 1u);
    EXPECT_TRUE(cache.getBuilds(ClientId::Pennic).empty());
    EXPECT_EQ(cache.getInstallationState(ClientId::Ostinel), ClientBuildCache::OlderInstalled);
    EXPECT_EQ(cache.getInstallationState(ClientId::Pennic), ClientBuildCache::NotInstalled);
    EXPECT_TRUE(cache.getAddOnBuilds(ClientId::Ostinel).empty());
}

TEST(ClientBuildCache, TheFirstBuildOfAProductDecidesItsState)
{
    install("plix", "1.0.0.0");
    ClientBuildCache cache;
    cache.cacheBuild(parsedBuild(ClientId::Pennic, UpdateType::Production, "1.0.0.0"), false, false);
    cache.cacheBuild(parsedBuild(ClientId::Pennic, UpdateType::Beta, "2.0.0.0"), true, false);
    EXPECT_EQ(cache.getBuilds(ClientId::Pennic).size(), 2u);
    EXPECT_EQ(cache.getInstallationState(ClientId::Pennic), ClientBuildCache::SameInstalled);
}

TEST(ClientBuildCache, FilesTheExpiryOfTheReportedCheckAndKeepsItOverReset)
{
    // The singleton's current product and expiry fields are what the cache records here. They are
    // reset at the end because the singleton outlives the test.
    auto* service = UpdateManager::GetInstance();
    ASSERT_NE(service, nullptr);
    service->currentClientId = ClientId::Corvel;
    service->minSupportedVersion = "3.0.0.0";
    service->terminalVersions = juce::StringArray({"2.0.0.1"});

    ClientBuildCache cache;
    cache.cacheBuild(parsedBuild(ClientId::Corvel, UpdateType::Production, "3.2"), false, false);
    cache.cacheBuild(parsedBuild(ClientId::Corvel, UpdateType::AddOns, "1.0", "corePlugins"), false, false);
    EXPECT_EQ(cache.expirations[1].minSupportedVersion, L"3.0.0.0");
    EXPECT_EQ(cache.expirations[1].terminalVersions, juce::StringArray({"2.0.0.1"}));

    // Filled by hand so the test can see that reset empties it too.
    cache.clientBuildsWithAddOns[1] = cache.clientBuilds[1];
    cache.reset();
    EXPECT_EQ(filedCount(cache), 0u);
    EXPECT_TRUE(cache.clientBuildsWithAddOns[1].empty());
    EXPECT_TRUE(cache.installationStates.empty());
    // The expiry stays after reset while every list and state is cleared.
    EXPECT_EQ(cache.expirations[1].minSupportedVersion, L"3.0.0.0");

    service->currentClientId = ClientId::None;
    service->minSupportedVersion = {};
    service->terminalVersions.clear();
}

TEST(ClientBuildCache, InstallationStateTable)
{
    const std::tuple<const char*, const char*, ClientBuildCache::InstallationState> table[] = {
        {"", "1.0.0.0", ClientBuildCache::NotInstalled},
        {"1.0.0.0", "", ClientBuildCache::NotInstalled},
        {"1.0.0.5", "1.0.0.5", ClientBuildCache::SameInstalled},
        {"1.0.0.5", "1.0.1.0", ClientBuildCache::OlderInstalled},
        {"1.2", "1.2.0.0", ClientBuildCache::NewerInstalled},
        {"2.0.0.0", "1.9.9.9", ClientBuildCache::NewerInstalled},
    };
    for (const auto& [installed, build, expected] : table)
        EXPECT_EQ(ClientBuildCache::compareInstalled(installed, build), expected)
            << installed << " vs " << build;
}
} // namespace
