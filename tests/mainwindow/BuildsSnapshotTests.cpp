// Pictures of the builds list with a row in every state and of the progress view, in the Dark
// look, saved under the test artefacts to be looked at, with probes on their flat fills.

#include "BuildsHost.h"
#include "RowSupport.h"

#include "harness/AppUnderTest.h"
#include "tnapi/ApiClient.h"

#include <gtest/gtest.h>

using stowport::test::actionOf;
using stowport::test::BuildInfo;
using stowport::test::ClientId;
using stowport::test::makeBuild;
using stowport::test::pumpFor;
using stowport::test::setInstalledVersion;

namespace
{
class BuildsSnapshotTest : public ::testing::Test
{
protected:
    // Clears the refresh token and user id of the shared API client, so the application under test
    // sees nobody signed in. viewOverride sends the application's view calls to the host.
    BuildsSnapshotTest()
    {
        auto& api = pz::TNAPI::ApiClient::instance();
        api.SetRefreshToken({});
        api.SetUserId({});
        app->viewOverride = &host;
    }

    // Declared first, so it is constructed before and destroyed after the application and the
    // host.
    stowport::test::DarkDefaultLookAndFeel look;
    stowport::test::AppUnderTest app;
    stowport::test::BuildsHost host{550, 489};
};

TEST_F(BuildsSnapshotTest, ListWithARowInEveryState)
{
    setInstalledVersion(ClientId::Corvel, "3.1.4.22");
    setInstalledVersion(ClientId::Wqd, "2.9.4.12");
    setInstalledVersion(ClientId::Thrumwell, "2.3.0.0");

    // Sizes are in MiB, e.g. 412 * 1048576 = 432013312 bytes.
    auto notInstalled = makeBuild("1.8.0.210", ClientId::Pennic, 412 * 1048576);
    notInstalled.releaseDate = juce::Time(2026, 9, 22, 10, 0, 0, 0, false);
    auto update = makeBuild("3.2.1.40", ClientId::Corvel, 655 * 1048576);
    auto upToDate = makeBuild("3.1.4.22", ClientId::Corvel, 630 * 1048576);
    auto onDisk = makeBuild("1.7.2.180", ClientId::Pennic, 398 * 1048576);
    auto downloading = makeBuild("1.9.0.3", ClientId::Pennic, 420 * 1048576);
    auto waiting = makeBuild("2.9.4.13", ClientId::Wqd, 1210 * 1048576);
    auto addOn = makeBuild("4.0.2.11", ClientId::Pennic, 36 * 1048576);
    addOn.updateType = stowport::test::UpdateType::AddOns;
    addOn.itemKey = pz::Features::UpdateManager::getClientKey(ClientId::Ostinel);
    auto newer = makeBuild("2.2.0.5", ClientId::Pennic, 18 * 1048576);
    newer.updateType = stowport::test::UpdateType::AddOns;
    newer.itemKey = pz::Features::UpdateManager::getClientKey(ClientId::Thrumwell);

    // A complete installer already in the download folder keeps the caption Install but changes
    // the tooltip to Run Installer, as checked below.
    stowport::test::placeInstaller(app->getInstallerDownloadFolder(), onDisk, onDisk.downloadSize);
    // A queued entry pairs the build with its target file; its row shows Waiting....
    app->downloadQueue.emplace_back(
        waiting, app->getInstallerDownloadFolder().getChildFile(waiting.downloadUrl.getFileName()));

    // With nobody signed in, this shows the sign-in strip, which is checked below.
    host.builds.updateLoginStatus(false);
    pumpFor(50);
    host.builds.setBuildData({notInstalled, update, upToDate, onDisk, downloading, waiting, addOn, newer});
    // Started and then InProgress at 0.4 go through the host's routing. The row turns into its
    // cancel button and the progress view appears.
    host.updateDownloadStatus(downloading, DownloadStatus::Started, 0.0f, false);
    host.updateDownloadStatus(downloading, DownloadStatus::InProgress, 0.4f, false);
    pumpFor(100);

    ASSERT_EQ(host.rows().size(), 8u);
    std::vector<juce::String> shown;
    for (const auto& row : host.rows())
        shown.push_back(actionOf(*row));
    EXPECT_EQ(shown, (std::vector<juce::String>{"Install", "Update", "Up To Date", "Install", "<cancel>",
                                                "Waiting...", "Install", "Up To Date"}));
    EXPECT_EQ(host.row(onDisk.uuid)->actionButton.getTooltip(), "Run Installer");
    EXPECT_TRUE(host.builds.signInButton.isVisible());
    EXPECT_TRUE(host.progress.isVisible());

    // The list alone (the progress view closed) and the whole host with it.
    host.progress.setVisible(false);
    // Called by hand after hiding the progress view, so the list takes the full height before the
    // picture is taken.
    host.resized();
    const auto image = stowport::test::snapshotOf(host);
    stowport::test::saveArtifact(image, "builds-list.png");

    // Flat fills: the background between rows, a row's face, the sign-in strip.
    EXPECT_EQ(image.getPixelAt(4, 200).getARGB(), 0xff242424u);
    const auto firstRow = host.row(notInstalled.uuid);
    // The row-local point (40, 2) is mapped into host coordinates to find its pixel in the
    // snapshot. The expected face is the background overlaid with white at alpha 0x0d.
    const auto face = host.getLocalPoint(firstRow.get(), juce::Point<int>(40, 2));
    EXPECT_EQ(image.getPixelAt(face.x, face.y).getARGB(),
              juce::Colour(0xff242424)
                  .overlaidWith(juce::Colours::white.withAlpha(static_cast<juce::uint8>(0x0d)))
                  .getARGB());
    // Near the top-right corner, inside the sign-in strip, whose flat fill is probed.
    EXPECT_EQ(image.getPixelAt(540, 2).getARGB(), 0xffff8626u);

    // Fifty-two pixels below the first row's top lies the gap after its face, where the background
    // shows through.
    const auto gap = host.getLocalPoint(firstRow.get(), juce::Point<int>(40, 52));
    EXPECT_EQ(image.getPixelAt(gap.x, gap.y).getARGB(), 0xff242424u);
}

TEST_F(BuildsSnapshotTest, ProgressViewMidDownload)
{
    // The last argument names the installer file that the progress view's file label shows.
    auto build = makeBuild("1.8.0.210", ClientId::Pennic, 412 * 1048576, "Pennic-1.8.0.210-x64.sh");
    build.displayVersion = "1.8";
    host.builds.setBuildData({build});
    host.updateDownloadStatus(build, DownloadStatus::Started, 0.0f, false);
    host.updateDownloadStatus(build, DownloadStatus::InProgress, 0.42f, false);
    pumpFor(50);

    ASSERT_TRUE(host.progress.isVisible());
    EXPECT_EQ(host.progress.productLabel.getText(), "Brevant Pennic 1.8");
    EXPECT_EQ(host.progress.fileLabel.getText(), "Downloading Pennic-1.8.0.210-x64.sh");
    EXPECT_EQ(host.progress.percentLabel.getText(), "42%");

    // With the window's background and the list above it, as the main window shows it.
    const auto band = host.progress.getBounds();
    // The band is widened 60 pixels upward so the picture includes the bottom of the list.
    stowport::test::saveArtifact(stowport::test::snapshotOf(host, band.withTop(band.getY() - 60)),
                                 "progress-view.png");
    const auto image = stowport::test::snapshotOf(host, band);

    // The bar: white up to 42 % of the track, the track's faint white beyond.
    const auto filled = image.getPixelAt(17 + 50, 73).getBrightness();
    const auto track = image.getPixelAt(17 + 400, 73).getBrightness(); // 42 % of 516 ends at 234
    const auto background = image.getPixelAt(17 + 400, 60).getBrightness();
    EXPECT_GT(filled, track + 0.2f);
    EXPECT_GT(track, background);
}
} // namespace
