// Launching installers and watching for their result.

#include "OrchestrationFixture.h"
#include "harness/RecordingInstaller.h"
#include "harness/ScopedMount.h"

#include "app/InstallerFiles.h"
#include "platform/Platform.h"

#include <unistd.h>

using stowport::test::OrchestrationTest;
using stowport::test::pumpFor;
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

    /** Lists a build in the catalogue whose installer is this file, of its size, as the program
        would have downloaded it. */
    BuildInfo catalogue(const juce::File& installer, ClientId client = ClientId::Pennic)
    {
        BuildInfo build;
        build.clientId = client;
        build.version = "2.0.0.1";
        build.displayVersion = "2.0";
        build.downloadUrl = juce::URL("https://assets.brevant.example/builds/" + installer.getFileName());
        build.downloadSize = installer.getSize();
        if (client == ClientId::None || client == ClientId::Stowport)
            (*app)->latestOwnBuild = build;
        else
            (*app)->buildCache.getBuilds(client).push_back(build);
        return build;
    }

    /** Waits until no installer the program started runs any more. */
    bool installersEnded(int timeoutMs = 10000)
    {
        return pumpUntil([this] { return !(*app)->installerProcess.anyRunning(); }, timeoutMs);
    }

    juce::File folder;
};

/** Child processes of this one that have ended but were never waited for. */
int zombieChildren()
{
    int count = 0;
    const auto self = juce::String(::getpid());
    for (const auto& entry :
         juce::RangedDirectoryIterator(juce::File("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto stat = entry.getFile().getChildFile("stat").loadFileAsString();
        // pid (comm) state ppid ...: the name may hold blanks, so read after its closing bracket.
        const auto fields = juce::StringArray::fromTokens(stat.fromLastOccurrenceOf(")", false, false), true);
        if (fields.size() >= 2 && fields[0] == "Z" && fields[1] == self)
            ++count;
    }
    return count;
}

/** An executable file in the download folder with these contents. */
juce::File writeProgram(const juce::File& folder, const juce::String& name, const juce::String& text,
                        bool runnable = true)
{
    folder.createDirectory();
    const auto file = folder.getChildFile(name);
    file.replaceWithText(text, false, false, "\n");
    file.setExecutePermission(runnable);
    return file;
}

TEST_F(InstallerTest, TheDownloadFolderFollowsTheDesktop)
{
    EXPECT_EQ(folder, stowport::test::testHome().getChildFile("Downloads/Brevant"));
}

TEST_F(InstallerTest, AnInstallerWithBlanksInItsPathGetsItsSwitchesAsSeparateArguments)
{
    const auto record = stowport::test::testHome().getChildFile("argv.txt");
    const auto installer = writeRecordingInstaller(folder, "Pennic Setup 1.9.sh", record);
    catalogue(installer);

    // Not installed yet: the installer alone.
    ASSERT_TRUE((*app)->runInstaller(installer, ClientId::Pennic));
    EXPECT_EQ(recordedArguments(record), juce::StringArray{installer.getFullPathName()});
    ASSERT_TRUE(installersEnded());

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
    catalogue(installer, ClientId::Stowport);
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
    const auto plain = writeProgram(folder, "plain.sh", "#!/bin/sh\n", false);
    catalogue(plain);
    EXPECT_FALSE((*app)->startClientInstall(plain, ClientId::Pennic, ClientBuildCache::NotInstalled));
    EXPECT_FALSE((*app)->isTimerRunning(StowportApplication::installWatchTimerId(ClientId::Pennic)));
    EXPECT_TRUE((*app)->pendingInstalls.empty());
    EXPECT_FALSE(record.exists());
}

TEST_F(InstallerTest, AStartedInstallIsWatchedExceptForTheNoneProduct)
{
    const auto record = stowport::test::testHome().getChildFile("argv.txt");
    // Each product's own installer: one build's installer runs once at a time.
    const auto installer = writeRecordingInstaller(folder, "setup.sh", record);
    const auto pennic = writeRecordingInstaller(folder, "pennic-setup.sh", record);
    const auto corvel = writeRecordingInstaller(folder, "corvel-setup.sh", record);
    catalogue(installer, ClientId::Stowport);
    catalogue(pennic, ClientId::Pennic);
    catalogue(corvel, ClientId::Corvel);

    ASSERT_TRUE((*app)->startClientInstall(installer, ClientId::None, ClientBuildCache::NotInstalled));
    for (int id = 1; id <= StowportApplication::installWatchTimerId(ClientId::Corvel); ++id)
    {
        if (id == 2)
            continue; // the refresh timer
        EXPECT_FALSE((*app)->isTimerRunning(id)) << id;
    }

    ASSERT_TRUE((*app)->startClientInstall(pennic, ClientId::Pennic, ClientBuildCache::OlderInstalled));
    EXPECT_TRUE((*app)->isTimerRunning(3));
    EXPECT_EQ((*app)->pendingInstalls.at(ClientId::Pennic), ClientBuildCache::OlderInstalled);

    // Product 1's own timer id would be the refresh timer; its watch gets one of its own.
    ASSERT_TRUE((*app)->startClientInstall(corvel, ClientId::Corvel, ClientBuildCache::NotInstalled));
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
    // A file of that name with no size to check it by may be any older build's: never run as one
    // that was already there.
    const Case cases[] = {
        {"another size", installer.getSize() + 1, false},
        {"no size in the catalogue", 0, false},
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
        EXPECT_EQ(pz::App::InstallerFiles::isReusableInstaller(installer, c.catalogueSize), c.runs);
        ASSERT_TRUE(installersEnded());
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

TEST_F(InstallerTest, AFailedStartSaysWhyInPlainWordsAndNeverFallsBackToAShell)
{
    struct Case
    {
        const char* name;
        juce::String contents;
        bool runnable;
        const char* reason;
    };
    const Case cases[] = {
        {"no execute permission", "#!/bin/sh\ntouch \"$0.ran\"\n", false,
         "the file is not marked as a program that may be run"},
        // execvp would hand this to /bin/sh, which would run it as a script.
        {"in no format the system runs", "touch \"$0.ran\"\n", true,
         "the file is not a program this system can run"},
        {"its interpreter is missing", "#!/nonexistent/interpreter\ntouch \"$0.ran\"\n", true,
         "a program it needs to start is missing"},
    };

    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        presenter.shown.clear();
        const auto installer =
            writeProgram(folder, "setup-" + juce::String(index++) + ".bin", c.contents, c.runnable);
        catalogue(installer);

        EXPECT_FALSE((*app)->startClientInstall(installer, ClientId::Pennic, ClientBuildCache::NotInstalled));
        EXPECT_TRUE((*app)->pendingInstalls.empty());
        EXPECT_FALSE((*app)->isTimerRunning(StowportApplication::installWatchTimerId(ClientId::Pennic)));

        ASSERT_EQ(presenter.shown.size(), 1u);
        EXPECT_EQ(presenter.shown[0].title, "Installer Could Not Be Started");
        EXPECT_EQ(presenter.shown[0].text, "The installer of Brevant Pennic 2.0 (\"" +
                                               installer.getFileName() +
                                               "\") could not be started: " + c.reason + ".");

        pumpFor(200);
        EXPECT_FALSE(installer.getSiblingFile(installer.getFileName() + ".ran").exists());
        (*app)->buildCache.getBuilds(ClientId::Pennic).clear();
    }
}

TEST_F(InstallerTest, ADownloadFolderOnADriveThatRunsNoProgramsIsNamed)
{
    // The download folder becomes a drive mounted noexec, as some desktops mount a home or /tmp.
    const stowport::test::ScopedMount drive(folder, "noexec,size=4m");
    if (!drive.isMounted())
        GTEST_SKIP() << stowport::test::ScopedMount::cannotMount;

    const auto installer = writeProgram(folder, "setup-noexec.bin", "#!/bin/sh\ntouch \"$0.ran\"\n", true);
    catalogue(installer);

    EXPECT_FALSE((*app)->startClientInstall(installer, ClientId::Pennic, ClientBuildCache::NotInstalled));
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].title, "Installer Could Not Be Started");
    EXPECT_TRUE(
        presenter.shown[0].text.endsWith("could not be started: the folder \"" + folder.getFullPathName() +
                                         "\" is on a drive that does not allow programs to run from it."))
        << presenter.shown[0].text;
    pumpFor(200);
    EXPECT_FALSE(installer.getSiblingFile(installer.getFileName() + ".ran").exists());
}

TEST_F(InstallerTest, EveryInstallerIsCollectedAndAnErrorStatusIsTold)
{
    struct Case
    {
        const char* name;
        const char* script;
        const char* title; // empty: nothing is told
        const char* text;
    };
    const Case cases[] = {
        {"ends well", "#!/bin/sh\nsleep 0.3\n", "", ""},
        {"exits with an error", "#!/bin/sh\nsleep 0.3\nexit 3\n", "Installer Failed",
         "ended with an error (exit status 3). The build may not be installed."},
        {"is stopped by a signal", "#!/bin/sh\nsleep 0.3\nkill -KILL $$\n", "Installer Stopped",
         "was stopped before it finished (signal 9). The build may not be installed."},
    };

    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        presenter.shown.clear();
        const auto installer = writeProgram(folder, "run-" + juce::String(index++) + ".sh", c.script);
        catalogue(installer);

        ASSERT_TRUE((*app)->startClientInstall(installer, ClientId::Pennic, ClientBuildCache::NotInstalled));
        ASSERT_TRUE(installersEnded());
        if (juce::String(c.title).isEmpty())
        {
            pumpFor(1000);
            EXPECT_TRUE(presenter.shown.empty());
        }
        else
        {
            ASSERT_TRUE(pumpUntil([this] { return !presenter.shown.empty(); }, 5000));
            EXPECT_EQ(presenter.shown[0].title, c.title);
            EXPECT_EQ(presenter.shown[0].text,
                      "The installer of Brevant Pennic 2.0 (\"" + installer.getFileName() + "\") " + c.text);
        }

        // Nothing is left behind as a finished process that nobody waited for.
        EXPECT_EQ(zombieChildren(), 0);
        (*app)->buildCache.getBuilds(ClientId::Pennic).clear();
    }
}

TEST_F(InstallerTest, WhileABuildsInstallerRunsItIsNotStartedAgain)
{
    const auto runs = stowport::test::testHome().getChildFile("runs.txt");
    const auto installer = writeProgram(folder, "pennic-2.0.sh",
                                        "#!/bin/sh\necho run >> '" + runs.getFullPathName() + "'\nsleep 1\n");
    const auto other = writeProgram(folder, "wqd-1.0.sh", "#!/bin/sh\nsleep 1\n");
    catalogue(installer);
    catalogue(other, ClientId::Wqd);

    ASSERT_TRUE((*app)->startClientInstall(installer, ClientId::Pennic, ClientBuildCache::NotInstalled));

    // A second click on the row: nothing starts, and the user is told why.
    EXPECT_FALSE((*app)->startClientInstall(installer, ClientId::Pennic, ClientBuildCache::NotInstalled));
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].title, "Installer Already Running");
    EXPECT_EQ(presenter.shown[0].text,
              "The installer of Brevant Pennic 2.0 (\"pennic-2.0.sh\") is already running. "
              "Wait until it has finished.");

    // Another build's installer is another matter.
    EXPECT_TRUE((*app)->startClientInstall(other, ClientId::Wqd, ClientBuildCache::NotInstalled));

    // Once it has ended, the build's installer can run again.
    ASSERT_TRUE(installersEnded());
    EXPECT_TRUE((*app)->startClientInstall(installer, ClientId::Pennic, ClientBuildCache::NotInstalled));
    ASSERT_TRUE(installersEnded());
    EXPECT_EQ(juce::StringArray::fromLines(runs.loadFileAsString().trimEnd()).size(), 2);
    EXPECT_EQ(zombieChildren(), 0);
}

/** Signed in, so that builds can be downloaded from the demo service. */
class DownloadedInstallerTest : public OrchestrationTest
{
protected:
    void SetUp() override
    {
        OrchestrationTest::SetUp();
        signIn();
        start();
    }
};

TEST_F(DownloadedInstallerTest, ABuildWithoutASizeRunsStraightAfterItsDownloadButNeverAsAFileFoundThere)
{
    // The demo's stand-in installer, in a catalogue entry that gives no size.
    const std::string name = "pennic-2.0.0.1-x64.sh";
    BuildInfo build;
    build.clientId = ClientId::Pennic;
    build.version = "2.0.0.1";
    build.displayVersion = "2.0";
    build.versionStatus = 1;
    build.downloadSize = 0;
    build.downloadUrl = juce::URL(juce::String(service.assets().urlFor(name)));
    (*app)->buildCache.getBuilds(ClientId::Pennic) = {build};
    const auto target = targetFor(build);

    // An older build's installer of the same name lies in the download folder.
    const auto record = stowport::test::testHome().getChildFile("older-ran.txt");
    writeRecordingInstaller(target.getParentDirectory(), target.getFileName(), record);
    EXPECT_FALSE((*app)->startClientInstall(target, ClientId::Pennic, ClientBuildCache::NotInstalled));

    // So the build is downloaded, and what was downloaded runs.
    bool started = false;
    view.onDownload = [&](const BuildInfo& reported, DownloadStatus status, float, bool cancelled)
    {
        if (reported.uuid == build.uuid && status == DownloadStatus::Ended && !cancelled)
            started = (*app)->startClientInstall(target, ClientId::Pennic, ClientBuildCache::NotInstalled);
    };
    (*app)->queueDownload(build, target);
    ASSERT_TRUE(pumpUntil([&] { return view.endsOf(build.uuid) > 0; }, 20000));
    EXPECT_TRUE(started);
    EXPECT_EQ(service.assets().requestCount(name), 1);
    // The stand-in installer records the version it installed under its name's key.
    const auto installed =
        stowport::test::testHome().getChildFile(".local/share/Brevant/Versions/pennic.json");
    EXPECT_TRUE(pumpUntil([&] { return installed.loadFileAsString().contains("2.0.0.1"); }, 10000));
    EXPECT_FALSE(record.exists());

    // Run once as a download: from now on it is a file that was already there.
    ASSERT_TRUE(pumpUntil([this] { return !(*app)->installerProcess.anyRunning(); }, 10000));
    EXPECT_FALSE((*app)->startClientInstall(target, ClientId::Pennic, ClientBuildCache::NotInstalled));
}
} // namespace
