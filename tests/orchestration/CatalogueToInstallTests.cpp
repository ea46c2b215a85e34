// From the catalogue to an installed product, as a user goes through it: the start-up checks fetch
// the catalogue, a build is downloaded with progress, the installer runs with its command line and
// records its version, and the install watch sees the change and refreshes the product.

#include "OrchestrationFixture.h"

#include "app/InstallerFiles.h"
#include "features/update/UpdateManager.h"

using stowport::test::OrchestrationTest;
using stowport::test::pumpUntil;

namespace
{
TEST_F(OrchestrationTest, FromTheCatalogueToAnInstalledProduct)
{
    signIn();
    start("-clientId=2");
    ASSERT_TRUE(waitForTabs());
    ASSERT_EQ((*app)->clientId, ClientId::Pennic);

    const auto builds = (*app)->getBuildCache().getBuilds(ClientId::Pennic);
    ASSERT_FALSE(builds.empty());
    const auto build = builds.front();
    EXPECT_EQ((*app)->getInstallationState(ClientId::Pennic), ClientBuildCache::NotInstalled);
    EXPECT_TRUE(pz::Features::UpdateManager::getInstalledProductVersion(ClientId::Pennic).isEmpty());

    // The version row's part: when the download has ended well, start the install.
    const auto target = targetFor(build);
    view.onDownload = [&](const BuildInfo& reported, DownloadStatus status, float, bool cancelled)
    {
        if (reported.uuid == build.uuid && status == DownloadStatus::Ended && !cancelled)
            (*app)->startClientInstall(target, ClientId::Pennic,
                                       (*app)->getInstallationState(ClientId::Pennic));
    };

    const auto modelsBefore = model.models.size();
    (*app)->queueDownload(build, target);

    // The installer writes its version file; the watch (every 5 s) sees it and refreshes the product.
    ASSERT_TRUE(pumpUntil(
        [&] { return (*app)->getInstallationState(ClientId::Pennic) != ClientBuildCache::NotInstalled; },
        30000));

    EXPECT_EQ(pz::Features::UpdateManager::getInstalledProductVersion(ClientId::Pennic), build.version);
    EXPECT_EQ((*app)->getInstallationState(ClientId::Pennic), ClientBuildCache::SameInstalled);
    EXPECT_FALSE((*app)->isTimerRunning(StowportApplication::installWatchTimerId(ClientId::Pennic)));
    ASSERT_GT(model.models.size(), modelsBefore);
    EXPECT_EQ(model.models.back().first, ClientId::Pennic);

    EXPECT_EQ(view.startOrder(), std::vector<juce::Uuid>{build.uuid});
    EXPECT_EQ(target.getSize(), build.downloadSize);
    EXPECT_EQ(service.assets().requestCount(
                  pz::App::InstallerFiles::fileNameForUrl(build.downloadUrl).toStdString()),
              1);
}
} // namespace
