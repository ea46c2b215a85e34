// A catalogue written to hurt: names that climb out of the download folder or carry shell syntax,
// foreign schemes, absurd sizes and members of the wrong types. The program stays up, writes
// nothing outside its download folder, runs no shell, and starts only installers it verified.

#include "OrchestrationFixture.h"

#include "app/InstallerFiles.h"

#include <algorithm>
#include <map>

using stowport::demo::VersionsRoutes;
using stowport::test::OrchestrationTest;
using stowport::test::pumpFor;
using stowport::test::pumpUntil;

namespace
{
/** Every file below the folder, with its size. */
std::map<juce::String, juce::int64> filesBelow(const juce::File& folder)
{
    std::map<juce::String, juce::int64> files;
    for (const auto& entry : juce::RangedDirectoryIterator(folder, true, "*", juce::File::findFiles))
        files[entry.getFile().getRelativePathFrom(folder)] = entry.getFile().getSize();
    return files;
}

bool isBelow(const juce::String& relativePath, const juce::String& folder)
{
    return relativePath == folder || relativePath.startsWith(folder + "/");
}

TEST_F(OrchestrationTest, AHostileCatalogueHarmsNothing)
{
    service.versions().setReply(VersionsRoutes::Reply::Hostile);
    signIn();
    start("-clientId=2");
    // The program's own check comes first and may offer its update; the product's builds are what counts.
    ASSERT_TRUE(
        pumpUntil([this] { return !(*app)->getBuildCache().getBuilds(ClientId::Pennic).empty(); }, 20000))
        << (presenter.shown.empty() ? juce::String() : presenter.shown.back().title);

    const auto home = stowport::test::testHome();
    const auto folder = (*app)->getInstallerDownloadFolder();
    const auto downloads = folder.getRelativePathFrom(home);
    const auto before = filesBelow(home);

    auto builds = (*app)->getBuildCache().getBuilds(ClientId::Pennic);
    const auto addOns = (*app)->getBuildCache().getAddOnBuilds(ClientId::Pennic);
    builds.insert(builds.end(), addOns.begin(), addOns.end());
    ASSERT_GT(builds.size(), 5u);

    // Each build as its row would have it: downloaded into the folder, then run once it ended well.
    std::map<juce::String, bool> started; // by file, whether the run was allowed
    std::vector<juce::Uuid> queued;
    view.onDownload = [&](const BuildInfo& reported, DownloadStatus status, float, bool cancelled)
    {
        if (status != DownloadStatus::Ended || cancelled)
            return;
        const auto target = pz::App::InstallerFiles::fileInFolder(folder, reported.downloadUrl);
        started[target.getFullPathName()] =
            (*app)->startClientInstall(target, ClientId::Pennic, ClientBuildCache::NotInstalled);
    };

    for (const auto& build : builds)
    {
        const auto target = pz::App::InstallerFiles::fileInFolder(folder, build.downloadUrl);
        if (target == juce::File())
            continue; // no usable name: nothing a row could download to
        EXPECT_EQ(target.getParentDirectory(), folder) << build.downloadUrl.toString(false);
        (*app)->queueDownload(build, target);
        queued.push_back(build.uuid);
    }

    ASSERT_FALSE(queued.empty());
    ASSERT_TRUE(pumpUntil(
        [&]
        {
            return std::all_of(queued.begin(), queued.end(),
                               [&](const juce::Uuid& id) { return view.endsOf(id) > 0; });
        },
        60000));
    pumpFor(2500); // the installers that were started run for a moment

    // Nothing new or changed outside the download folder, but the settings and what a verified
    // installer records of itself.
    const auto settings = juce::String(".config");
    const auto records = juce::String(".local/share/Brevant");
    for (const auto& [path, size] : filesBelow(home))
    {
        if (isBelow(path, downloads) || isBelow(path, settings) || isBelow(path, records))
            continue;
        const auto found = before.find(path);
        EXPECT_TRUE(found != before.end() && found->second == size) << path;
    }

    // No shell ran: the names' command substitutions never became commands.
    EXPECT_FALSE(juce::File::getCurrentWorkingDirectory().getChildFile("HOSTILE_MARKER").exists());
    EXPECT_FALSE(home.getChildFile("HOSTILE_MARKER").exists());
    EXPECT_FALSE(folder.getChildFile("HOSTILE_MARKER").exists());

    // Only installers of the catalogue's size were started; absurd sizes ended as failures.
    for (const auto& build : builds)
    {
        const auto target = pz::App::InstallerFiles::fileInFolder(folder, build.downloadUrl);
        const auto run = started.find(target.getFullPathName());
        if (run == started.end() || !run->second)
            continue;
        EXPECT_TRUE(pz::App::InstallerFiles::isInstallerOnDisk(target, build.downloadSize))
            << build.downloadUrl.toString(false);
    }
    for (const auto& build : builds)
    {
        if (build.itemKey != "hugeSize")
            continue;
        const auto target = pz::App::InstallerFiles::fileInFolder(folder, build.downloadUrl);
        EXPECT_EQ(started.count(target.getFullPathName()), 0u);
        EXPECT_FALSE(target.exists());
    }

    EXPECT_TRUE((*app)->downloadQueue.empty());
    EXPECT_FALSE(pz::TNAPI::ApiClient::instance().IsXferActive(true, juce::Uuid::null()));
}
} // namespace
