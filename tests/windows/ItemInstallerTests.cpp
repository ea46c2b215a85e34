// The update service's per-item installer tasks: finding, starting, starting after a download,
// and downloading an item's installer by itself.

#include "features/update/UpdateManager.h"
#include "harness/ApiClientTestSupport.h"
#include "harness/RecordingInstaller.h"

#include <sys/resource.h>

using pz::Features::UpdateManager;
using stowport::demo::AssetRoutes;

namespace stowport::test
{
namespace
{
using stowport::test::recordedArguments;
using stowport::test::writeRecordingInstaller;

// 512 × 1024 + 17 = 524305 bytes. The size checks below compare the downloaded file against this
// exact count.
constexpr juce::int64 assetSize = 512 * 1024 + 17;

/** CPU time the calling thread has used so far. */
double threadCpuSeconds()
{
    // RUSAGE_THREAD counts only the calling thread. The result adds user and system time, each as
    // seconds plus microseconds divided by 1e6.
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Builds on ApiClientTest's service and transfer recording. Each test gets a fresh UpdateManager
// and a path where the recording installer writes the arguments it was started with.
class ItemTaskTest : public ApiClientTest
{
protected:
    void SetUp() override
    {
        ApiClientTest::SetUp();
        // Every test can download "setup.exe" of exactly assetSize bytes from the service.
        service.assets().addGeneratedAsset("setup.exe", assetSize);
        // The record file is only named here, not created. Tests check record.exists() to tell
        // whether an installer ran.
        record = testHome().getChildFile("arguments.txt");
    }

    /** An item whose download URL names the file. */
    UpdateManager::BuildInfo item(const juce::String& url) const
    {
        // Only downloadUrl is set. The other fields keep their defaults, such as the itemStatus of
        // 0 that the tests expect before an install.
        UpdateManager::BuildInfo info;
        info.downloadUrl = juce::URL(url);
        return info;
    }

    juce::File record;
    UpdateManager manager;
};

TEST_F(ItemTaskTest, TheInstallerIsNamedAfterTheUrlsLastSegmentInsideTheFolder)
{
    struct Case
    {
        const char* url;
        const char* folder;   // relative to HOME; empty for the download folder
        const char* expected; // relative to HOME; empty for no file
    };
    // The cases cover four rules. The last path segment is kept percent-encoded, and query and
    // fragment are dropped. An encoded "../" sequence stays one file name inside the folder. A URL
    // without a path, or whose last segment is "..", yields no file.
    const Case cases[] = {
        {"https://cdn.example/builds/3.1/setup.exe", "", "Downloads/Brevant/setup.exe"},
        {"https://cdn.example/builds/setup.exe", "items", "items/setup.exe"},
        {"https://cdn.example/builds/Pennic%20Setup%201.9.exe?sig=abc#top", "",
         "Downloads/Brevant/Pennic%20Setup%201.9.exe"},
        {"https://cdn.example/a/..%2F..%2F.config%2Fautostart.sh", "items",
         "items/..%2F..%2F.config%2Fautostart.sh"},
        {"https://cdn.example", "items", ""},
        {"https://cdn.example/builds/..", "items", ""},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        manager.items = {item(c.url)};
        // An empty folder becomes an empty string, so the manager falls back to its default
        // download folder under HOME.
        manager.itemDownloadFolder = juce::String(c.folder).isEmpty()
                                         ? std::string()
                                         : testHome().getChildFile(c.folder).getFullPathName().toStdString();

        // The installer URL is the item's download URL unchanged.
        EXPECT_EQ(manager.getItemInstallerUrl(0).toString(true), juce::URL(c.url).toString(true));
        const juce::String expected(c.expected);
        EXPECT_EQ(manager.getItemInstallerFile(0),
                  expected.isEmpty() ? juce::File() : testHome().getChildFile(expected));
    }

    // Beyond the list: no URL, no file.
    EXPECT_TRUE(manager.getItemInstallerUrl(1).toString(false).isEmpty());
    EXPECT_EQ(manager.getItemInstallerFile(1), juce::File());
    EXPECT_EQ(manager.getItemInstallerFile(1000), juce::File());
}

TEST_F(ItemTaskTest, AnItemsInstallerRunsUnattended)
{
    const auto folder = testHome().getChildFile("Downloads/Brevant");
    // The file name is written with the literal "%20", matching the rule that the URL segment is
    // used undecoded.
    const auto installer = writeRecordingInstaller(folder, "Corvel%20Setup.sh", record);
    manager.items = {item("https://cdn.example/builds/Corvel%20Setup.sh"),
                     item("https://cdn.example/builds/missing.sh")};

    // The installer is found in the default folder. Starting it moves itemStatus from 0 to 4, and
    // the script records its own path followed by /SILENT and /AUTORUN.
    ASSERT_TRUE(manager.runItemInstaller(0));
    EXPECT_EQ(manager.items[0].itemStatus, 4);
    EXPECT_EQ(recordedArguments(record),
              (juce::StringArray{installer.getFullPathName(), "/SILENT", "/AUTORUN"}));

    // A missing installer and an index beyond the list start nothing and change nothing.
    EXPECT_FALSE(manager.runItemInstaller(1));
    EXPECT_EQ(manager.items[1].itemStatus, 0);
    EXPECT_FALSE(manager.runItemInstaller(2));
}

TEST_F(ItemTaskTest, WithoutARunningDownloadTheInstallerStartsAtOnce)
{
    writeRecordingInstaller(testHome().getChildFile("Downloads/Brevant"), "setup.sh", record);
    manager.items = {item("https://cdn.example/setup.sh"), item("https://cdn.example/none.sh")};

    int done = 0;
    // With no transfer running, the installer and the callback both run inside this call, so done
    // is already 1 when it returns.
    manager.installItemWhenDownloaded(0, [&] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_EQ(manager.items[0].itemStatus, 4);
    EXPECT_EQ(recordedArguments(record).size(), 3);

    // Nothing started: no call.
    manager.installItemWhenDownloaded(1, [&] { ++done; });
    manager.installItemWhenDownloaded(7, [&] { ++done; });
    pumpFor(300);
    EXPECT_EQ(done, 1);
}

TEST_F(ItemTaskTest, TheInstallerWaitsForItsDownloadWithoutKeepingTheProgramBusy)
{
    writeRecordingInstaller(testHome().getChildFile("Downloads/Brevant"), "setup.sh", record);
    manager.items = {item("https://cdn.example/setup.sh")};
    // Giving the item the id of the running transfer is what makes installItemWhenDownloaded wait
    // for it.
    manager.items[0].uuid = transferId;

    AssetRoutes::Behaviour behaviour;
    // The transfer pauses at half its size, so it stays active through the measurement below.
    behaviour.pauseAtFraction = 0.5;
    service.assets().setBehaviour("setup.exe", behaviour);
    // The download goes to a different path, so the recording installer in the default folder is
    // left in place.
    startDownload("setup.exe", testHome().getChildFile("other/setup.exe"));
    ASSERT_TRUE(pumpUntil([this] { return service.assets().isPaused(); }, 10000));

    int done = 0;
    manager.installItemWhenDownloaded(0, [&] { ++done; });

    // While the download runs, the end is looked for now and then, not over and over: the
    // message thread stays mostly idle.
    const auto cpuBefore = threadCpuSeconds();
    const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
    pumpFor(1000);
    const auto cpu = threadCpuSeconds() - cpuBefore;
    const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallBefore) / 1000.0;
    EXPECT_LT(cpu, 0.3 * wall) << cpu << " s of CPU in " << wall << " s";
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(record.exists());
    EXPECT_EQ(manager.items[0].itemStatus, 0);

    // Only after the transfer ends does the callback run, exactly once, and the installer start
    // with its three arguments.
    service.assets().resume();
    ASSERT_TRUE(runToEnd());
    ASSERT_TRUE(pumpUntil([&] { return done == 1; }, 5000));
    EXPECT_EQ(manager.items[0].itemStatus, 4);
    EXPECT_EQ(recordedArguments(record).size(), 3);
}

TEST_F(ItemTaskTest, AWaitEndsWithTheService)
{
    writeRecordingInstaller(testHome().getChildFile("Downloads/Brevant"), "setup.sh", record);

    AssetRoutes::Behaviour behaviour;
    behaviour.pauseAtFraction = 0.5;
    service.assets().setBehaviour("setup.exe", behaviour);
    startDownload("setup.exe", testHome().getChildFile("other/setup.exe"));
    ASSERT_TRUE(pumpUntil([this] { return service.assets().isPaused(); }, 10000));

    int done = 0;
    {
        // The manager is destroyed while it still waits. After the transfer ends, neither the
        // callback nor the installer may run.
        UpdateManager shortLived;
        shortLived.items = {item("https://cdn.example/setup.sh")};
        shortLived.items[0].uuid = transferId;
        shortLived.installItemWhenDownloaded(0, [&] { ++done; });
        // Lets the wait get under way before the block ends and the manager is destroyed.
        pumpFor(200);
    }

    service.assets().resume();
    ASSERT_TRUE(runToEnd());
    pumpFor(500);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(record.exists());
}

TEST_F(ItemTaskTest, AnItemsInstallerIsDownloaded)
{
    // The request holds an id, the source URL and the target file. The target's parent folder is
    // created beforehand.
    UpdateManager::ItemDownloadRequest request{juce::Uuid(), juce::URL(service.assets().urlFor("setup.exe")),
                                               testHome().getChildFile("Downloads/Brevant/setup.exe")};
    request.target.getParentDirectory().createDirectory();

    // The size is checked right after this call, so downloadItem has finished the transfer by the
    // time it returns.
    const auto result = UpdateManager::downloadItem(request);
    EXPECT_TRUE(result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ(request.target.getSize(), assetSize);
    // 0100 is the owner-execute permission bit.
    EXPECT_NE(fileMode(request.target) & 0100, 0); // a verified download may be started

    // The end of the transfer is reported through the message loop, so the test pumps for it.
    // Exactly one begin is expected, and one end carrying the request's id.
    ASSERT_TRUE(pumpUntil([this] { return transfers.ends.size() == 1; }, 5000));
    EXPECT_EQ(transfers.begins, 1);
    EXPECT_EQ(transfers.ends[0].id, request.id);
    EXPECT_FALSE(transfers.ends[0].cancelled);
}

TEST_F(ItemTaskTest, AFailedDownloadIsReportedAndLeavesNothing)
{
    AssetRoutes::Behaviour behaviour;
    behaviour.failure = AssetRoutes::Failure::NotFound;
    service.assets().setBehaviour("setup.exe", behaviour);

    UpdateManager::ItemDownloadRequest request{juce::Uuid(), juce::URL(service.assets().urlFor("setup.exe")),
                                               testHome().getChildFile("Downloads/Brevant/setup.exe")};
    request.target.getParentDirectory().createDirectory();

    const auto result = UpdateManager::downloadItem(request);
    // A failed download leaves no target file, and its end is reported with a non-success result.
    EXPECT_TRUE(result.failed());
    EXPECT_FALSE(request.target.exists());
    ASSERT_TRUE(pumpUntil([this] { return transfers.ends.size() == 1; }, 5000));
    EXPECT_FALSE(pz::TNAPI::Results::isSuccess(transfers.ends[0].result));
}

TEST_F(ItemTaskTest, ANewItemDownloadIsRefusedWhileATransferRuns)
{
    AssetRoutes::Behaviour behaviour;
    behaviour.pauseAtFraction = 0.5;
    service.assets().setBehaviour("setup.exe", behaviour);
    const auto running = testHome().getChildFile("Downloads/Brevant/setup.exe");
    startDownload("setup.exe", running);
    ASSERT_TRUE(pumpUntil([this] { return service.assets().isPaused(); }, 10000));

    service.assets().addGeneratedAsset("other.exe", 1000);
    UpdateManager::ItemDownloadRequest request{juce::Uuid(), juce::URL(service.assets().urlFor("other.exe")),
                                               testHome().getChildFile("Downloads/Brevant/other.exe")};
    // The refusal happens before any request reaches the service, as the request count of 0 for
    // "other.exe" shows.
    const auto result = UpdateManager::downloadItem(request);
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(result.getErrorMessage(), "Another download is in progress.");
    EXPECT_EQ(service.assets().requestCount("other.exe"), 0);
    EXPECT_FALSE(request.target.exists());

    // The running transfer was left as it was and ends with its own outcome.
    EXPECT_TRUE(api().IsXferActive(false, transferId));
    service.assets().resume();
    // The running transfer ends normally with its own id, and its file has the full assetSize.
    ASSERT_TRUE(runToEnd());
    ASSERT_EQ(transfers.ends.size(), 1u);
    EXPECT_EQ(transfers.ends[0].id, transferId);
    EXPECT_FALSE(transfers.ends[0].cancelled);
    EXPECT_EQ(running.getSize(), assetSize);
}

} // namespace
} // namespace stowport::test
