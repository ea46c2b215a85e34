#include "platform/Platform.h"
#include "platform/VariantChoice.h"
#include "platform/mac/MacVariant.h"
#include "platform/windows/WindowsVariant.h"

#include "harness/TestHarness.h"

#include <gtest/gtest.h>

#include <thread>

using stowport::test::testHome;

namespace
{
TEST(PlatformFolders, FollowHomeAndTheDesktopsConventions)
{
    EXPECT_EQ(pz::Platform::userDataFolder(), testHome().getChildFile(".config"));
    EXPECT_EQ(pz::Platform::sharedDataFolder(), testHome().getChildFile(".local/share"));
    EXPECT_EQ(pz::Platform::downloadsFolder(), testHome().getChildFile("Downloads"));

    const auto elsewhere = testHome().getChildFile("Fetched");
    elsewhere.createDirectory();
    testHome().getChildFile(".config").createDirectory();
    testHome()
        .getChildFile(".config/user-dirs.dirs")
        .replaceWithText("# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n");
    EXPECT_EQ(pz::Platform::downloadsFolder(), elsewhere);

    // A desktop that turned its downloads folder off points it at HOME itself.
    testHome().getChildFile(".config/user-dirs.dirs").replaceWithText("XDG_DOWNLOAD_DIR=\"$HOME/\"\n");
    EXPECT_EQ(pz::Platform::downloadsFolder(), testHome().getChildFile("Downloads"));

    ::setenv("XDG_DATA_HOME", testHome().getChildFile("data").getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ(pz::Platform::sharedDataFolder(), testHome().getChildFile("data"));
    ::unsetenv("XDG_DATA_HOME");

    EXPECT_TRUE(pz::Platform::nativeArchitecture().isNotEmpty());
}

TEST(PlatformFolders, ASnapshotHoldsTheFactsForItsThreadUntilItEnds)
{
    const auto config = testHome().getChildFile(".config");
    config.createDirectory();
    const auto pointDownloadsAt = [&config](const char* folder)
    {
        config.getChildFile("user-dirs.dirs")
            .replaceWithText(juce::String("XDG_DOWNLOAD_DIR=\"$HOME/") + folder + "\"\n");
    };

    pointDownloadsAt("First");
    {
        const pz::Platform::FactsSnapshot outer;
        pointDownloadsAt("Second");
        EXPECT_EQ(pz::Platform::currentFacts().downloadsFolder, testHome().getChildFile("First"));

        // Another thread reads the machine as it is now.
        juce::File seenElsewhere;
        std::thread([&seenElsewhere] { seenElsewhere = pz::Platform::currentFacts().downloadsFolder; })
            .join();
        EXPECT_EQ(seenElsewhere, testHome().getChildFile("Second"));

        {
            const pz::Platform::FactsSnapshot inner;
            pointDownloadsAt("Third");
            ::setenv("XDG_DATA_HOME", testHome().getChildFile("data").getFullPathName().toRawUTF8(), 1);
            EXPECT_EQ(pz::Platform::currentFacts().downloadsFolder, testHome().getChildFile("Second"));
            EXPECT_EQ(pz::Platform::downloadsFolder(), testHome().getChildFile("Second"));
            EXPECT_EQ(pz::Platform::sharedDataFolder(), testHome().getChildFile(".local/share"));
        }
        EXPECT_EQ(pz::Platform::sharedDataFolder(), testHome().getChildFile(".local/share"));
        EXPECT_EQ(pz::Platform::currentFacts().downloadsFolder, testHome().getChildFile("First"));
    }
    EXPECT_EQ(pz::Platform::currentFacts().downloadsFolder, testHome().getChildFile("Third"));
    EXPECT_EQ(pz::Platform::sharedDataFolder(), testHome().getChildFile("data"));
    ::unsetenv("XDG_DATA_HOME");
}

TEST(PlatformFolders, TheRunningBuildUsesTheWindowsVariant)
{
    EXPECT_EQ(pz::Platform::currentVariant, pz::Platform::Variant::Windows);
    EXPECT_EQ(pz::Platform::defaultClientId(), 1);
    EXPECT_EQ(pz::Platform::productOrder(), (std::vector<int>{2, 1, 0}));

    const auto folder = pz::Platform::applicationDataFolder(true, {}, "Stowport");
    EXPECT_EQ(folder, testHome().getChildFile(".config/Brevant/Stowport"));
    EXPECT_TRUE(folder.isDirectory());
}

TEST(PlatformVariants, DataFoldersOfBothBuilds)
{
    pz::Platform::Facts facts;
    facts.userDataBase = testHome().getChildFile("user");
    facts.sharedDataBase = testHome().getChildFile("shared");

    struct Case
    {
        bool mac;
        bool perUser;
        const char* subFolder;
        const char* expected;
    };

    for (const auto& c :
         {Case{false, true, "", "user/Brevant/App"}, Case{false, false, "", "shared/Brevant/App"},
          Case{false, true, "Sub", "user/Brevant/Sub/App"},
          Case{true, true, "", "user/Application Support/Brevant/App"},
          Case{true, false, "", "shared/Brevant/App"}})
    {
        const auto folder =
            c.mac ? pz::Platform::Mac::GetApplicationDataFolder(facts, c.perUser, c.subFolder, "App")
                  : pz::Platform::Windows::GetApplicationDataFolder(facts, c.perUser, c.subFolder, "App");
        EXPECT_EQ(folder, testHome().getChildFile(c.expected)) << c.expected;
        EXPECT_TRUE(folder.isDirectory()) << c.expected;
    }

    // A file where the folder should be is no data folder; nothing is overwritten.
    const auto blocked = testHome().getChildFile("user/Brevant/Blocked");
    blocked.replaceWithText("not a folder");
    const auto result = pz::Platform::Windows::GetApplicationDataFolder(facts, true, "", "Blocked");
    EXPECT_EQ(result, blocked);
    EXPECT_FALSE(result.isDirectory());
    EXPECT_EQ(blocked.loadFileAsString(), "not a folder");

    EXPECT_EQ(pz::Platform::Mac::defaultClientId, 2);
    EXPECT_EQ(pz::Platform::Mac::productOrder, std::vector<int>{2});
}
} // namespace
