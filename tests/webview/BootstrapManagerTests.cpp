// The web-view runtime's installer is started once its download has ended, and only when the file
// is the installer that was asked for.

#include "AssetRoutes.h"
#include "DemoService.h"
#include "harness/ScriptedPresenter.h"
#include "harness/TestHarness.h"
#include "platform/windows/WinBootstrapManager.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace stowport::test
{
namespace
{

using pz::Features::Account::WinBootstrapManager;

// The two box titles the manager posts; tests compare the presenter's titles against these exact
// strings, so any change to the manager's wording has to be made here too.
const juce::String downloadFailed = "Download Task Failed";
const juce::String cannotStart = "Cannot Start Microsoft Edge WebView2 Runtime Installer";

/** A download task as the download thread hands it over when it ends. */
class StandInTask : public juce::URL::DownloadTask
{
public:
    // Writes the protected fields of juce::URL::DownloadTask directly, so the manager can be
    // handed a task in a chosen end state with no network at all; the status defaults to 200, a
    // success code.
    StandInTask(juce::File target, bool done, int status = 200)
    {
        targetLocation = std::move(target);
        finished = done;
        httpCode = status;
    }
};

// Each test starts from a fresh installer file in the test home's Downloads folder, with the
// expected size and hash pinned to exactly that file, so any later edit to the file makes it
// unexpected.
class BootstrapManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installer = testHome().getChildFile("Downloads").getChildFile(WinBootstrapManager::installerFileName);
        writeInstaller(standInBytes());
        // The hash is pinned as upper-case hex; the test at 375 shows a lower-case hash is
        // accepted as well.
        expected = {installer.getSize(), juce::SHA256(installer).toHexString().toUpperCase()};
    }

    // The fixed seed gives the same 70000 bytes on every call, so a test can rebuild the genuine
    // file and change a copy of it by one byte; the first two bytes are set to 'M' and 'Z', as an
    // executable begins.
    static juce::MemoryBlock standInBytes()
    {
        juce::MemoryBlock bytes(70000);
        juce::Random(42).fillBitsRandomly(bytes.getData(), bytes.getSize());
        bytes[0] = 'M';
        bytes[1] = 'Z';
        return bytes;
    }

    void writeInstaller(juce::MemoryBlock const& bytes)
    {
        installer.getParentDirectory().createDirectory();
        // An ASSERT in a void helper returns only from the helper: a failed write is reported, but
        // the calling test carries on.
        ASSERT_TRUE(installer.replaceWithData(bytes.getData(), bytes.getSize()));
    }

    // The launcher records each file and whether it ran on the message thread, under the lock
    // because it is called from the download thread; launchSucceeds is what the manager is told,
    // so false exercises the cannot-start box while the launch is still counted.
    std::unique_ptr<WinBootstrapManager> makeManager(bool launchSucceeds = true)
    {
        return std::make_unique<WinBootstrapManager>(expected,
                                                     [this, launchSucceeds](juce::File const& file)
                                                     {
                                                         const std::lock_guard<std::mutex> guard(lock);
                                                         launched.push_back(file);
                                                         launchedOnMessageThread =
                                                             juce::MessageManager::existsAndIsCurrentThread();
                                                         return launchSucceeds;
                                                     });
    }

    /** Ends a stand-in download on a thread of its own, as a download task does, and collects the
        boxes that reach the message thread. */
    std::vector<juce::String> finish(WinBootstrapManager& manager, juce::URL::DownloadTask& task,
                                     bool success)
    {
        // finished() runs on another thread and is joined before any pumping, so whatever the
        // manager does synchronously, such as the launch, has happened, and whatever it posts to
        // the message thread, such as boxes, has not.
        std::thread downloadThread([&] { manager.finished(&task, success); });
        downloadThread.join();

        // Boxes are posted: none has been shown yet.
        EXPECT_TRUE(presenter.shown.empty());
        // 100 ms of message loop gives the posted boxes time to arrive before the titles are read.
        pumpFor(100);
        return presenter.titles();
    }

    size_t launches() const
    {
        const std::lock_guard<std::mutex> guard(lock);
        return launched.size();
    }

    ScriptedPresenter presenter;
    juce::File installer;
    WinBootstrapManager::ExpectedInstaller expected;
    mutable std::mutex lock;
    std::vector<juce::File> launched;
    // It starts true, so seeing it false proves that the launcher ran, and ran off the message
    // thread.
    std::atomic<bool> launchedOnMessageThread{true};
};

TEST_F(BootstrapManagerTest, AVerifiedInstallerIsStartedOnTheDownloadThreadWithoutABox)
{
    auto manager = makeManager();
    StandInTask task(installer, true);

    EXPECT_TRUE(finish(*manager, task, true).empty());
    ASSERT_EQ(launches(), 1u);
    // Reading launched without the lock is fine here, because the download thread was joined
    // inside finish().
    EXPECT_EQ(launched.front(), installer);
    EXPECT_FALSE(launchedOnMessageThread.load());
}

TEST_F(BootstrapManagerTest, WhatIsNotTheExpectedInstallerIsNeverStarted)
{
    // One fixed copy of the bytes; each case first rewrites the genuine file and then changes it,
    // so the changes of earlier cases never add up.
    auto bytes = standInBytes();
    const struct
    {
        const char* what;
        std::function<void()> change;
        int status;
        juce::String box;
    } cases[] = {
        {"one byte more", [&] { installer.appendData("x", 1); }, 200, downloadFailed},
        {"one byte less", [&] { writeInstaller(juce::MemoryBlock(bytes.getData(), bytes.getSize() - 1)); },
         200, downloadFailed},
        {"same size, other bytes",
         [&]
         {
             auto changed = bytes;
             // XOR with 1 flips the lowest bit of byte 1000: the size stays 70000 but the hash no
             // longer matches.
             changed[1000] = static_cast<char>(changed[1000] ^ 1);
             writeInstaller(changed);
         },
         200, downloadFailed},
        {"an error page", [] {}, 404, downloadFailed},
        {"no file at all", [&] { installer.deleteFile(); }, 200, cannotStart},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        writeInstaller(bytes);
        c.change();
        // Cleared before each case, so the titles compared belong to this case alone.
        presenter.shown.clear();

        auto manager = makeManager();
        StandInTask task(installer, true, c.status);
        EXPECT_EQ(finish(*manager, task, true), std::vector<juce::String>{c.box});
        EXPECT_EQ(launches(), 0u);
    }
}

TEST_F(BootstrapManagerTest, WithoutAPinnedHashOrSizeNothingIsStarted)
{
    // A size of -1 or an empty hash counts as not pinned; either one alone makes even the genuine
    // file fail the check.
    for (auto incomplete : {WinBootstrapManager::ExpectedInstaller{expected.size, {}},
                            WinBootstrapManager::ExpectedInstaller{-1, expected.sha256}})
        EXPECT_FALSE(WinBootstrapManager::isExpectedInstaller(installer, incomplete));

    EXPECT_TRUE(WinBootstrapManager::isExpectedInstaller(installer, expected));
    EXPECT_TRUE(
        WinBootstrapManager::isExpectedInstaller(installer, {expected.size, expected.sha256.toLowerCase()}));
}

TEST_F(BootstrapManagerTest, FailedAndUnfinishedDownloadsAndFailedStarts)
{
    {
        auto manager = makeManager();
        StandInTask task(installer, true);
        EXPECT_EQ(finish(*manager, task, false), std::vector<juce::String>{downloadFailed});
    }
    presenter.shown.clear();
    {
        // A task that has not ended says nothing yet, unless it failed.
        auto manager = makeManager();
        // An unfinished task reported as successful yields nothing; the same unfinished task
        // reported as failed yields the download-failed box.
        StandInTask running(installer, false);
        EXPECT_TRUE(finish(*manager, running, true).empty());
        EXPECT_EQ(finish(*manager, running, false), std::vector<juce::String>{downloadFailed});
    }
    EXPECT_EQ(launches(), 0u);
    presenter.shown.clear();
    {
        // A launch that fails still counts once and turns into the cannot-start box.
        auto manager = makeManager(false);
        StandInTask task(installer, true);
        EXPECT_EQ(finish(*manager, task, true), std::vector<juce::String>{cannotStart});
        EXPECT_EQ(launches(), 1u);
    }

    // Every box from the three blocks has no parent window and the info icon.
    for (const auto& message : presenter.shown)
    {
        EXPECT_EQ(message.parent, nullptr);
        EXPECT_EQ(message.icon, pz::App::MessagePresenter::Icon::Info);
    }
}

// Built without a launcher, the manager uses its own; off Windows that launch cannot start, and on
// Windows the test is skipped so no installer really runs.
TEST_F(BootstrapManagerTest, WithoutALauncherOfItsOwnOnlyWindowsStartsTheRuntime)
{
    WinBootstrapManager manager(expected);
    StandInTask task(installer, true);
#if JUCE_WINDOWS
    GTEST_SKIP() << "would start the installer";
#else
    EXPECT_EQ(finish(manager, task, true), std::vector<juce::String>{cannotStart});
#endif
}

class BootstrapDownloadTest : public BootstrapManagerTest
{
protected:
    void SetUp() override
    {
        BootstrapManagerTest::SetUp();
        ASSERT_TRUE(service.start());
        // The service generates a 300000-byte file under the installer's name; its bytes are
        // fetched once so the pins match what a download will receive.
        service.assets().addGeneratedAsset(WinBootstrapManager::installerFileName, 300000);

        // The pinned values are those of the file the service hands out.
        httplib::Client client("127.0.0.1", service.port());
        const auto reply =
            client.Get(("/assets/" + std::string(WinBootstrapManager::installerFileName)).c_str());
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->status, 200);
        // The hash is not upper-cased here; this relies on the case-insensitive comparison shown
        // at 375.
        expected = {static_cast<juce::int64>(reply->body.size()),
                    juce::SHA256(reply->body.data(), reply->body.size()).toHexString()};
        // Removing the file SetUp wrote means only the download itself can produce an installer to
        // check.
        installer.deleteFile();
    }

    void TearDown() override { service.stop(); }

    /** Downloads from the service with the manager as the task's listener, as the runtime's
        bootstrap installer would be fetched. */
    void download(WinBootstrapManager& manager)
    {
        juce::URL url(service.assets().urlFor(WinBootstrapManager::installerFileName));
        // With the manager as listener, JUCE calls its finished() from the download thread, as
        // finish() imitates in the fixture above.
        auto task = url.downloadToFile(installer, juce::URL::DownloadTaskOptions().withListener(&manager));
        ASSERT_NE(task, nullptr);
        // Up to 20 s for the task to end, then 200 ms more for any posted box.
        ASSERT_TRUE(pumpUntil([&] { return task->isFinished(); }, 20000));
        pumpFor(200);
    }

    stowport::demo::DemoService service;
};

TEST_F(BootstrapDownloadTest, ACompleteDownloadIsStarted)
{
    auto manager = makeManager();
    download(*manager);
    EXPECT_EQ(launches(), 1u);
    EXPECT_TRUE(presenter.titles().empty());
}

TEST_F(BootstrapDownloadTest, AShortOrMissingDownloadIsNotStarted)
{
    using Failure = stowport::demo::AssetRoutes::Failure;
    // truncateBytes is set for every mode; each mode has to end with no launch and exactly the
    // download-failed box.
    for (auto failure : {Failure::Truncate, Failure::NotFound, Failure::CloseEarly})
    {
        SCOPED_TRACE(static_cast<int>(failure));
        stowport::demo::AssetRoutes::Behaviour behaviour;
        behaviour.failure = failure;
        behaviour.truncateBytes = 1000;
        service.assets().setBehaviour(WinBootstrapManager::installerFileName, behaviour);
        presenter.shown.clear();

        auto manager = makeManager();
        download(*manager);
        EXPECT_EQ(launches(), 0u);
        EXPECT_EQ(presenter.titles(), std::vector<juce::String>{downloadFailed});
    }
}

} // namespace
} // namespace stowport::test
