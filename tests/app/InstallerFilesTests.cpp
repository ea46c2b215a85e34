/*
 * Covers what happens to a downloaded installer: fileNameForUrl takes the URL's last path segment
 * as written, fileInFolder joins it to the download folder, and isInstallerInFolder accepts only a
 * direct child of that folder. Each variant's installerCommand builds the argument list, and
 * InstallerProcess::checkCommand is the rule start applies before spawning, so every command a
 * variant builds must pass it. Download folders and file comparison are checked for both variants
 * through an injected Facts value.
 */
#include "app/InstallerFiles.h"
#include "platform/InstallerProcess.h"
#include "platform/mac/MacInstaller.h"
#include "platform/windows/WindowsInstaller.h"

#include "harness/TestHarness.h"

#include <gtest/gtest.h>

using pz::App::InstallerFiles;

namespace
{
// Traced from the rows: query and fragment are dropped even when they hold a slash; an empty
// segment, "." and ".." give no name; ':' and '*' written plainly are removed, so x:y*.exe becomes
// xy.exe, while their escapes stay as text; an empty URL gives no name.
TEST(InstallerFiles, NameIsTheUrlsLastSegmentAsWrittenAndStaysInsideTheFolder)
{
    struct Case
    {
        const char* url;
        const char* name; // "" when the URL gives no usable name
    };

    // No percent-decoding: an escape is part of the name, so an escaped separator or dot never
    // becomes a path step.
    for (const auto& c : {Case{"https://cdn.example/a/b/Setup.exe", "Setup.exe"},
                          Case{"https://cdn.example/a/Foo%20Setup.pkg", "Foo%20Setup.pkg"},
                          Case{"https://cdn.example/a/Setup.exe?sig=1/2#x", "Setup.exe"},
                          Case{"https://cdn.example/a/..%2F..%2Fevil.sh", "..%2F..%2Fevil.sh"},
                          Case{"https://cdn.example/a/..%5C..%5Cevil.sh", "..%5C..%5Cevil.sh"},
                          Case{"https://cdn.example/a/%2E%2E", "%2E%2E"}, Case{"https://cdn.example/a/", ""},
                          Case{"https://cdn.example/a/.", ""}, Case{"https://cdn.example/a/..", ""},
                          Case{"https://cdn.example/a/x:y*.exe", "xy.exe"},
                          Case{"https://cdn.example/a/x%3Ay%2A.exe", "x%3Ay%2A.exe"}, Case{"", ""}})
    {
        EXPECT_EQ(InstallerFiles::fileNameForUrl(juce::URL(c.url)), c.name) << c.url;
    }

    const auto folder = stowport::test::testHome().getChildFile("Downloads/Brevant");
    // The escaped separator stays inside the name, so the file lands directly in the folder and
    // still counts as one of its installers.
    const auto file = InstallerFiles::fileInFolder(folder, juce::URL("https://cdn.example/a/..%2Fx.sh"));
    EXPECT_EQ(file.getParentDirectory(), folder);
    EXPECT_EQ(file.getFileName(), "..%2Fx.sh");
    EXPECT_TRUE(InstallerFiles::isInstallerInFolder(file, folder));
    // With no usable name, fileInFolder returns a default File, not the folder itself.
    EXPECT_EQ(InstallerFiles::fileInFolder(folder, juce::URL("https://cdn.example/")), juce::File());

    // Only a direct child counts: a sibling of the folder, a file one folder deeper and an empty
    // File are all refused.
    EXPECT_FALSE(InstallerFiles::isInstallerInFolder(folder.getSiblingFile("x.sh"), folder));
    EXPECT_FALSE(InstallerFiles::isInstallerInFolder(folder.getChildFile("sub/x.sh"), folder));
    EXPECT_FALSE(InstallerFiles::isInstallerInFolder(juce::File(), folder));
}

TEST(InstallerLaunch, EachVariantsCommandIsOneTheLauncherStarts)
{
    // The space in the file name shows that the path stays a single argument in every command.
    const juce::File installer("/home/me/Downloads/Brevant/Pennic Setup.exe");
    const auto path = installer.getFullPathName();

    struct Case
    {
        const char* name;
        juce::StringArray command;
        juce::StringArray expected;
    };

    using pz::Platform::Mac::installerCommand;
    // Either flag set adds /SILENT and /AUTORUN after the path; with both clear the installer is
    // started with no arguments.
    const auto windows = [&installer](bool installed, bool own)
    { return pz::Platform::Windows::installerCommand(installer, installed, own); };

    for (const auto& c :
         {Case{"windows, not installed", windows(false, false), {path}},
          Case{"windows, installed", windows(true, false), {path, "/SILENT", "/AUTORUN"}},
          Case{"windows, own installer", windows(false, true), {path, "/SILENT", "/AUTORUN"}},
          Case{"windows, own and installed", windows(true, true), {path, "/SILENT", "/AUTORUN"}},
          Case{"mac", installerCommand(installer), {"/usr/bin/open", path}}})
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.command, c.expected);
        // The launcher's own rule, applied before it spawns anything: a command that fails it
        // never starts, whatever its shape.
        EXPECT_TRUE(pz::Platform::InstallerProcess::checkCommand(c.command).wasOk())
            << pz::Platform::InstallerProcess::checkCommand(c.command).getErrorMessage();
    }
}

// checkCommand gives an empty error message for an accepted command and a fixed refusal text
// otherwise: the first entry must be an absolute path, so a bare name, a relative path and a tilde
// path are refused, and an empty first entry or an empty list is reported as no program at all.
TEST(InstallerLaunch, TheLauncherTakesOnlyAProgramGivenByItsFullPath)
{
    struct Case
    {
        juce::StringArray command;
        const char* refusal; // empty when it is taken
    };

    for (const auto& c :
         {Case{{"/usr/bin/open", "/tmp/a b.pkg"}, ""}, Case{{"/tmp/Setup.sh", "/SILENT", "/AUTORUN"}, ""},
          Case{{"open", "/tmp/a.pkg"}, "the program \"open\" is not given by its full path"},
          Case{{"Downloads/Setup.sh"}, "the program \"Downloads/Setup.sh\" is not given by its full path"},
          Case{{"~/Downloads/Setup.sh"},
               "the program \"~/Downloads/Setup.sh\" is not given by its full path"},
          Case{{"", "/tmp/a.pkg"}, "no program was given to start"},
          Case{{}, "no program was given to start"}})
    {
        SCOPED_TRACE(c.command.joinIntoString(" | ").toStdString());
        const auto result = pz::Platform::InstallerProcess::checkCommand(c.command);
        EXPECT_EQ(result.getErrorMessage(), c.refusal);

        // start applies the same rule: a refused command is never spawned.
        if (result.failed())
        {
            // A fresh process object is used, so anyRunning reflects only this refused start.
            pz::Platform::InstallerProcess process;
            EXPECT_EQ(process.start(c.command).getErrorMessage(), c.refusal);
            EXPECT_FALSE(process.anyRunning());
        }
    }
}

// On Windows the installer folder is a vendor subfolder of the platform's downloads folder, while
// the Mac build always uses Downloads under the home folder.
TEST(InstallerLaunch, DownloadFoldersOfBothBuilds)
{
    pz::Platform::Facts facts;
    facts.homeFolder = juce::File("/home/me");
    facts.downloadsFolder = juce::File("/home/me/Fetched");

    EXPECT_EQ(pz::Platform::Windows::installerDownloadFolder(facts), juce::File("/home/me/Fetched/Brevant"));
    EXPECT_EQ(pz::Platform::Mac::installerDownloadFolder(facts), juce::File("/home/me/Downloads/Brevant"));

    // No downloads folder from the platform: the home folder's, never one at the root.
    facts.downloadsFolder = juce::File();
    EXPECT_EQ(pz::Platform::Windows::installerDownloadFolder(facts),
              juce::File("/home/me/Downloads/Brevant"));
}

// sameFile ignores letter case over the whole path, folders included, in both variants.
TEST(InstallerLaunch, OwnInstallerIgnoresLetterCase)
{
    const juce::File own("/home/me/Downloads/Brevant/StowportSetup.exe");
    EXPECT_TRUE(
        pz::Platform::Windows::sameFile(own, juce::File("/home/me/Downloads/Brevant/stowportsetup.EXE")));
    EXPECT_TRUE(pz::Platform::Mac::sameFile(own, juce::File("/HOME/me/Downloads/Brevant/StowportSetup.exe")));
    EXPECT_FALSE(pz::Platform::Windows::sameFile(own, juce::File("/home/me/Downloads/Brevant/Other.exe")));
}
} // namespace
