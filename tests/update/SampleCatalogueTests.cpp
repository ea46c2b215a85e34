/*
 * Checks the sample catalogue in the demo service's data folder against what the demo server and
 * the update code expect. It checks that every download URL in the catalogue is served with the
 * byte count the catalogue announces. It checks that the channels, add-ons and expiration blocks
 * the program reads are present, and that the Windows download choice yields distinct ARM64 and
 * x64 builds. It checks that running a downloaded installer script records the version from its
 * file name where UpdateManager looks for it. Each test re-reads and re-parses the catalogue
 * through sampleCatalogue(), so no parsed state is shared between tests.
 */
#include "features/update/UpdateManager.h"
#include "features/update/VersionsParser.h"
#include "harness/TestHarness.h"
#include "platform/windows/WindowsDownloadChoice.h"

#include <AssetRoutes.h>
#include <DemoService.h>
#include <gtest/gtest.h>

namespace
{
using pz::Features::UpdateManager;

// Turns the demo service's sample data path into a juce::File so the JUCE file and JSON helpers
// below can use it.
const juce::File dataFolder()
{
    return juce::File(stowport::demo::DemoService::sampleDataFolder().string());
}

juce::var sampleCatalogue()
{
    // If the file is missing or is not valid JSON, the result is a void var, collectDownloads then
    // finds nothing, and the size assertion in the first test fails.
    return juce::JSON::parse(dataFolder().getChildFile("catalogue.json"));
}

/** Every download URL of the catalogue with the size it announces. */
void collectDownloads(const juce::var& node, std::vector<std::pair<juce::String, juce::int64>>& found)
{
    // Arrays are recursed element by element and then left, so an array never contributes a URL
    // itself.
    if (auto* list = node.getArray())
    {
        for (const auto& element : *list)
            collectDownloads(element, found);
        return;
    }

    auto* object = node.getDynamicObject();
    // Strings, numbers and other scalars end the recursion here.
    if (object == nullptr)
        return;

    // Only string values are recorded; an object-valued "download" such as {"installer": …,
    // "updater": …} is skipped here and its inner installer and updater strings are found when the
    // loop below recurses into it.
    if (node.getProperty("installer", {}).isString())
        found.emplace_back(node["installer"].toString(), static_cast<juce::int64>(node["installerFileSize"]));
    if (node.getProperty("updater", {}).isString())
        found.emplace_back(node["updater"].toString(),
                           static_cast<juce::int64>(node["installerFileSizeUpdater"]));
    if (node.getProperty("download", {}).isString())
        found.emplace_back(node["download"].toString(), static_cast<juce::int64>(node["installerFileSize"]));

    // Recursion also visits the string properties just recorded, but a string has no dynamic
    // object and returns at the check above, so no URL is counted twice.
    for (const auto& property : object->getProperties())
        collectDownloads(property.value, found);
}

TEST(SampleCatalogue, EveryDownloadIsServedWithTheAnnouncedSize)
{
    std::vector<std::pair<juce::String, juce::int64>> downloads;
    collectDownloads(sampleCatalogue(), downloads);
    // Requiring more than 20 URLs catches a walk that silently finds nothing, which would
    // otherwise pass the loop below vacuously.
    ASSERT_GT(downloads.size(), 20u);

    stowport::demo::DemoService service;
    ASSERT_TRUE(service.start());
    httplib::Client client("127.0.0.1", service.port());

    for (const auto& [url, size] : downloads)
    {
        // Catalogue URLs carry a {{base}} placeholder; removing it, without including it, leaves a
        // path such as "/assets/…" that is requested from the local server.
        ASSERT_TRUE(url.startsWith("{{base}}/assets/")) << url;
        const auto reply = client.Get(url.fromFirstOccurrenceOf("{{base}}", false, false).toStdString());
        ASSERT_TRUE(reply) << url;
        EXPECT_EQ(reply->status, 200) << url;
        EXPECT_EQ(static_cast<juce::int64>(reply->body.size()), size) << url;
    }

    // An unknown asset must give 404, which shows the 200 replies above do not come from a
    // catch-all route.
    EXPECT_EQ(client.Get("/assets/not-an-installer.bin")->status, 404);
}

TEST(SampleCatalogue, HoldsTheChannelsAddOnsAndExpiryTheProgramReads)
{
    const auto updates = sampleCatalogue()["updates"];
    for (const char* product : {"brevant", "Corvel", "plix"})
        EXPECT_TRUE(updates[product]["production"].isObject()) << product;
    for (const char* channel : {"beta", "earlyAccess", "addOns"})
    {
        EXPECT_TRUE(updates["plix"][channel].isObject()) << channel;
        EXPECT_TRUE(updates["Corvel"][channel].isObject()) << channel;
    }

    const auto addOns = updates["plix"]["addOns"];
    EXPECT_TRUE(addOns["demoProjects"].isObject());
    EXPECT_TRUE(addOns["mysteryPack"].isObject());
    // The catalogue holds an add-on key that maps to no client id, so the program meets an add-on
    // it does not know.
    EXPECT_EQ(UpdateManager::getClientIdForKey("mysteryPack"), UpdateManager::ClientId::None);
    EXPECT_TRUE(updates["helpDocs"].isObject());

    // Expiry data lives under the "stowport" entry, as a minimum version string and an array of
    // terminal versions.
    const auto expiration = updates["stowport"]["expiration"];
    EXPECT_TRUE(expiration["minSupportedVersion"].isString());
    EXPECT_TRUE(expiration["terminalVersions"].isArray());

    // The ARM64 and x64 downloads of the flagship's newest production build.
    pz::Features::VersionsParser arm(UpdateManager::ClientId::Corvel,
                                     [](const juce::var& v, juce::String& name)
                                     { return pz::Platform::Windows::chooseDownload(v, 3, name); });
    // The second argument to chooseDownload selects the architecture; the assertions below show 3
    // yields the arm64 file and 0 the x64 one.
    pz::Features::VersionsParser x64(UpdateManager::ClientId::Corvel,
                                     [](const juce::var& v, juce::String& name)
                                     { return pz::Platform::Windows::chooseDownload(v, 0, name); });
    UpdateManager::BuildInfo onArm, onX64;
    // The requested update type is passed in through the BuildInfo that getLatestBuildInfo fills,
    // so it must be set before the call.
    onArm.updateType = onX64.updateType = UpdateManager::UpdateType::Production;
    arm.getLatestBuildInfo(sampleCatalogue(), onArm);
    x64.getLatestBuildInfo(sampleCatalogue(), onX64);
    EXPECT_TRUE(onArm.downloadUrl.toString(false).endsWith("-arm64.sh"));
    // The ARM64 choice also changes the display version by appending " (ARM64)".
    EXPECT_TRUE(onArm.displayVersion.endsWith(" (ARM64)"));
    EXPECT_TRUE(onX64.downloadUrl.toString(false).endsWith("-x64.sh"));
}

TEST(SampleCatalogue, AStandInInstallerRecordsTheVersionOfItsNameWhereTheProgramLooks)
{
    // Downloaded, the stand-in installer carries the installer's name.
    const auto script = stowport::test::testHome().getChildFile("Downloads/plix-1.8.0.210-x64.sh");
    // The Downloads folder may not exist yet in the test home, and the copy below would fail
    // without it.
    script.getParentDirectory().createDirectory();
    ASSERT_TRUE(dataFolder().getChildFile(stowport::demo::AssetRoutes::installerTemplate).copyFileTo(script));

    juce::ChildProcess process;
    // The script runs under /bin/sh with the same switches an installer is given; it must exit
    // with 0 within 10 s.
    ASSERT_TRUE(
        process.start(juce::StringArray{"/bin/sh", script.getFullPathName(), "/SILENT", "/AUTORUN"}, 0));
    ASSERT_TRUE(process.waitForProcessToFinish(10000));
    EXPECT_EQ(process.getExitCode(), 0u);

    EXPECT_EQ(UpdateManager::getInstalledProductVersion(UpdateManager::ClientId::Pennic), "1.8.0.210");
}
} // namespace
