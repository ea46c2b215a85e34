// Launching installers and watching for their result.

#include "OrchestrationFixture.h"
#include "harness/RecordingInstaller.h"

#include "app/InstallerFiles.h"
#include "platform/Platform.h"

using stowport::test::OrchestrationTest;
using stowport::test::pumpUntil;

namespace
{
using stowport::test::recordedArguments;
using stowport::test::writeRecordingInstaller;

class InstallerTest : public OrchestrationTest
{
protected:
    void SetUp() override
    {
        OrchestrationTest::SetUp();
        start();
        folder = (*app)->getInstallerDownloadFolder();
    }

    juce::File folder;
};

TEST_F(InstallerTest, TheDownloadFolderFollowsTheDesktop)
{
    EXPECT_EQ(folder, stowport::test::testHome().getChildFile("Downloads/Brevant"));
}

TEST_F(InstallerTest, AnInstallerWithBlanksInItsPathGetsItsSwitchesAsSeparateArguments)
{
    const auto record = stowport::test::testHome().getChildFile("argv.txt");
    const auto installer = writeRecordingInstaller(folder, "Pennic Setup 1.9.sh", record);

    // Not installed yet: the installer alone.
    ASSERT_TRUE((*app)->runInstaller(installer, ClientId::Pennic));
    EXPECT_EQ(recordedArguments(record), juce::StringArray{installer.getFullPathName()});

    // Installed already: the switches follow, each its own argument.
    record.deleteFile();
    (*app)->buildCache.installationStates[ClientId::Pennic] = ClientBuildCache::OlderInstalled;
    ASSERT_TRUE((*app)->runInstaller(installer, ClientId::Pennic));
    EXPECT_EQ(recordedArguments(record),
              (juce::StringArray{installer.getFullPathName(), "/SILENT", "/AUTORUN"}));
}

TEST_F(InstallerTest, TheProgramsOwnInstallerGetsItsSwitchesAndEndsTheProgram)
{
    const auto record = stowport::test::testHome().getChildFile("argv.txt");
    const auto installer = writeRecordingInstaller(folder, "StowportSetup.sh", record);
    (*app)->ownInstallerFile = installer;

    ASSERT_TRUE((*app)->runInstaller(installer, ClientId::None));
    // The quit waits a moment; checked before the wait for the installer's record, which on a slow
    // machine (or under a sanitizer) can take longer than that moment.
    EXPECT_EQ(app->quitRequests, 0);
    EXPECT_EQ(recordedArguments(record),
              (juce::StringArray{installer.getFullPathName(), "/SILENT", "/AUTORUN"}));
    EXPECT_TRUE(pumpUntil([this] { return app->quitRequests == 1; }, 5000));
}

TEST_F(InstallerTest, OnlyRunnableFilesInsideTheDownloadFolderAreStarted)
{
    const auto record = stowport::test::testHome().getChildFile("argv.txt");
    const auto outside = writeRecordingInstaller(stowport::test::testHome(), "setup.sh", record);
    EXPECT_FALSE((*app)->runInstaller(outside, ClientId::Pennic));
    EXPECT_FALSE((*app)->runInstaller(folder.getChildFile("missing.sh"), ClientId::Pennic));

    // A file that is not executable (no verified download made it so) cannot be started.
    const auto plain = folder.getChildFile("plain.sh");
    plain.replaceWithText("#!/bin/sh\n", false, false, "\n");
    EXPECT_FALSE((*app)->startClientInstall(plain, ClientId::Pennic, ClientBuildCache::NotInstalled));
    EXPECT_FALSE((*app)->isTimerRunning(StowportApplication::installWatchTimerId(ClientId::Pennic)));
    EXPECT_TRUE((*app)->pendingInstalls.empty());
    EXPECT_FALSE(record.exists());
}

TEST_F(InstallerTest, AStartedInstallIsWatchedExceptForTheNoneProduct)
{
    const auto record = stowport::test::testHome().getChildFile("argv.txt");
    const auto installer = writeRecordingInstaller(folder, "setup.sh", record);

    ASSERT_TRUE((*app)->startClientInstall(installer, ClientId::None, ClientBuildCache::NotInstalled));
    for (int id = 1; id <= StowportApplication::installWatchTimerId(ClientId::Corvel); ++id)
    {
        if (id == 2)
            continue; // the refresh timer
        EXPECT_FALSE((*app)->isTimerRunning(id)) << id;
    }

    ASSERT_TRUE((*app)->startClientInstall(installer, ClientId::Pennic, ClientBuildCache::OlderInstalled));
    EXPECT_TRUE((*app)->isTimerRunning(3));
    EXPECT_EQ((*app)->pendingInstalls.at(ClientId::Pennic), ClientBuildCache::OlderInstalled);

    // Product 1's own timer id would be the refresh timer; its watch gets one of its own.
    ASSERT_TRUE((*app)->startClientInstall(installer, ClientId::Corvel, ClientBuildCache::NotInstalled));
    EXPECT_TRUE((*app)->isTimerRunning(StowportApplication::installWatchTimerId(ClientId::Corvel)));
    EXPECT_NE(StowportApplication::installWatchTimerId(ClientId::Corvel), 2);
    EXPECT_EQ((*app)->getTimerInterval(2), 5000);
}

TEST_F(InstallerTest, TheWatchSetsTheStateBackWhenTheProductHasNoBuildsAnyMore)
{
    auto& application = **app;
    const int watch = StowportApplication::installWatchTimerId(ClientId::Pennic);
    ASSERT_TRUE(application.buildCache.getBuilds(ClientId::Pennic).empty());
    application.startTimer(watch, 5000);

    // Nothing known of the product: nothing listed is what the cache says already.
    const auto before = model.models.size();
    application.timerCallback(watch);
    EXPECT_TRUE(application.isTimerRunning(watch));
    EXPECT_EQ(model.models.size(), before);
    EXPECT_EQ(application.buildCache.installationStates.count(ClientId::Pennic), 0u);

    // Known as installed in an older version, but no build listed any more: back to not installed,
    // the watch ends and the views get the product's (empty) list.
    application.buildCache.installationStates[ClientId::Pennic] = ClientBuildCache::OlderInstalled;
    application.timerCallback(watch);
    EXPECT_EQ(application.getInstallationState(ClientId::Pennic), ClientBuildCache::NotInstalled);
    EXPECT_FALSE(application.isTimerRunning(watch));
    ASSERT_GT(model.models.size(), before);
    EXPECT_EQ(model.models[before].first, ClientId::Pennic);
    EXPECT_TRUE(model.models[before].second.empty());
}

TEST_F(InstallerTest, AnInstallerOnDiskRunsOnlyWithTheCataloguesSize)
{
    const auto record = stowport::test::testHome().getChildFile("argv.txt");
    const auto installer = writeRecordingInstaller(folder, "pennic-2.0.sh", record);

    BuildInfo build;
    build.clientId = ClientId::Pennic;
    build.downloadUrl = juce::URL("https://assets.brevant.example/pennic-2.0.sh");

    struct Case
    {
        const char* name;
        std::int64_t catalogueSize;
        bool runs;
    };
    const Case cases[] = {
        {"another size", installer.getSize() + 1, false},
        {"no size in the catalogue", 0, true},
        {"the catalogue's size", installer.getSize(), true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        record.deleteFile();
        build.downloadSize = c.catalogueSize;
        (*app)->buildCache.getBuilds(ClientId::Pennic) = {build};

        EXPECT_EQ((*app)->startClientInstall(installer, ClientId::Pennic, ClientBuildCache::NotInstalled),
                  c.runs);
        if (c.runs)
            EXPECT_FALSE(recordedArguments(record).isEmpty());
        else
            EXPECT_FALSE(record.exists());
        EXPECT_EQ(pz::App::InstallerFiles::isInstallerOnDisk(installer, c.catalogueSize), c.runs);
    }

    // The program's own installer is held to its newest build's size too.
    record.deleteFile();
    (*app)->buildCache.getBuilds(ClientId::Pennic).clear();
    build.downloadSize = installer.getSize() + 1;
    (*app)->latestOwnBuild = build;
    (*app)->ownInstallerFile = installer;
    EXPECT_FALSE((*app)->runInstaller(installer, ClientId::None));
    EXPECT_EQ(app->quitRequests, 0);
}
} // namespace
