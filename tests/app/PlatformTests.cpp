/*
 * Tests the platform layer: folder lookups that follow HOME and the XDG conventions on the host,
 * FactsSnapshot, and the choice of build variant. A FactsSnapshot is a scoped object that freezes
 * the platform facts, folder listings and remembered reads for its own thread until it ends;
 * snapshots nest, the innermost one answers, and a thread without one reads the machine live. The
 * per-variant functions take a Facts value instead, so the folder rules of both builds can be
 * checked on one host.
 */
#include "platform/Platform.h"
#include "platform/VariantChoice.h"
#include "platform/mac/MacVariant.h"
#include "platform/windows/WindowsVariant.h"

#include "harness/TestHarness.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include <unistd.h>

using stowport::test::testHome;

namespace
{
// With no user-dirs.dirs the defaults are .config, .local/share and Downloads under HOME; a
// download entry with $HOME expanded replaces the last one, and comment lines are skipped.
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
    // XDG_DATA_HOME replaces the shared data folder while it is set.
    EXPECT_EQ(pz::Platform::sharedDataFolder(), testHome().getChildFile("data"));
    ::unsetenv("XDG_DATA_HOME");

    EXPECT_TRUE(pz::Platform::nativeArchitecture().isNotEmpty());
}

// Each snapshot captures the facts when it is constructed: the outer one keeps First after the
// file changes, and the inner one, made after Second was written, keeps Second and ignores both
// the later file and XDG_DATA_HOME. When the inner ends the outer answers again; when both end,
// reads are live and give Third and the data folder.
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
            // The plain downloadsFolder call also answers from the snapshot, not only
            // currentFacts.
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

TEST(PlatformFiles, ASnapshotListsAFolderOnceAndAnswersFromThatListing)
{
    const auto folder = testHome().getChildFile("Listed");
    folder.deleteRecursively();
    folder.createDirectory();
    folder.getChildFile("setup.sh").replaceWithText("12345");
    folder.getChildFile(".hidden").replaceWithText("1");
    folder.getChildFile("sub").createDirectory();
    ASSERT_EQ(::symlink("setup.sh", folder.getChildFile("link.sh").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ(::symlink("nowhere", folder.getChildFile("dangling").getFullPathName().toRawUTF8()), 0);

    using pz::Platform::FileState;
    struct Case
    {
        const char* name;
        FileState state;
    };
    const Case cases[] = {
        {"setup.sh", {true, 5}}, {".hidden", {true, 1}}, {"link.sh", {true, 5}}, {"sub", {}},
        {"dangling", {}},        {"missing", {}},
    };

    // Without a snapshot and within one, the same answers.
    for (const bool inSnapshot : {false, true})
    {
        // An empty optional runs the first pass without a snapshot; emplace opens one for the
        // second pass, closed when the optional leaves scope.
        std::optional<pz::Platform::FactsSnapshot> snapshot;
        if (inSnapshot)
            snapshot.emplace();
        for (const auto& c : cases)
            EXPECT_EQ(pz::Platform::fileState(folder.getChildFile(c.name)), c.state)
                << c.name << (inSnapshot ? " in a snapshot" : "");
    }

    {
        const pz::Platform::FactsSnapshot snapshot;
        EXPECT_EQ(pz::Platform::fileState(folder.getChildFile("setup.sh")), (FileState{true, 5}));
        // The folder was listed on the first question, so the file grown to seven bytes still
        // reads as five and the new file as absent until the snapshot ends.
        folder.getChildFile("setup.sh").replaceWithText("1234567");
        folder.getChildFile("later.sh").replaceWithText("1");
        EXPECT_EQ(pz::Platform::fileState(folder.getChildFile("setup.sh")), (FileState{true, 5}));
        EXPECT_EQ(pz::Platform::fileState(folder.getChildFile("later.sh")), FileState{});

        // A folder not asked about before is listed as it is now; an empty path names nothing.
        EXPECT_EQ(pz::Platform::fileState(folder.getChildFile("sub/none")), FileState{});
        EXPECT_EQ(pz::Platform::fileState(juce::File()), FileState{});
    }
    // With the snapshot gone the live state shows: seven bytes, and the new file present.
    EXPECT_EQ(pz::Platform::fileState(folder.getChildFile("setup.sh")), (FileState{true, 7}));
    EXPECT_EQ(pz::Platform::fileState(folder.getChildFile("later.sh")), (FileState{true, 1}));
}

// remembered calls the read function only for a key not yet seen in that snapshot: a gives 1
// twice, b gives 2, and the inner snapshot keeps its own memory, so a is read again as 3.
// current() points at the innermost snapshot and falls back as each one ends.
TEST(PlatformFiles, ASnapshotRemembersAReadUntilItEnds)
{
    int reads = 0;
    const auto read = [&reads] { return juce::String(++reads); };

    EXPECT_EQ(pz::Platform::FactsSnapshot::current(), nullptr);
    {
        const pz::Platform::FactsSnapshot outer;
        EXPECT_EQ(pz::Platform::FactsSnapshot::current(), &outer);
        EXPECT_EQ(outer.remembered("a", read), "1");
        EXPECT_EQ(outer.remembered("a", read), "1");
        EXPECT_EQ(outer.remembered("b", read), "2");
        {
            const pz::Platform::FactsSnapshot inner;
            EXPECT_EQ(pz::Platform::FactsSnapshot::current(), &inner);
            EXPECT_EQ(inner.remembered("a", read), "3");
        }
        EXPECT_EQ(pz::Platform::FactsSnapshot::current(), &outer);
    }
    EXPECT_EQ(pz::Platform::FactsSnapshot::current(), nullptr);
}

// The build under test picks the Windows variant, so the free functions give its defaults: product
// 1 and the order 2, 1, 0. The per-user data folder is the vendor and application folders under
// .config, created by the call.
TEST(PlatformFolders, TheRunningBuildUsesTheWindowsVariant)
{
    EXPECT_EQ(pz::Platform::currentVariant, pz::Platform::Variant::Windows);
    EXPECT_EQ(pz::Platform::defaultClientId(), 1);
    EXPECT_EQ(pz::Platform::productOrder(), (std::vector<int>{2, 1, 0}));

    const auto folder = pz::Platform::applicationDataFolder(true, {}, "Stowport");
    EXPECT_EQ(folder, testHome().getChildFile(".config/Brevant/Stowport"));
    EXPECT_TRUE(folder.isDirectory());
}

// Both variants' rules with injected bases: the Windows one nests an optional subfolder between
// vendor and application, while the Mac one puts the per-user folder under Application Support;
// every folder is created.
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
    // A file already at the folder's path is returned as it is and left untouched, so the result
    // is not a folder.
    blocked.replaceWithText("not a folder");
    const auto result = pz::Platform::Windows::GetApplicationDataFolder(facts, true, "", "Blocked");
    EXPECT_EQ(result, blocked);
    EXPECT_FALSE(result.isDirectory());
    EXPECT_EQ(blocked.loadFileAsString(), "not a folder");

    // The Mac variant defaults to product 2 and lists only that product in its order.
    EXPECT_EQ(pz::Platform::Mac::defaultClientId, 2);
    EXPECT_EQ(pz::Platform::Mac::productOrder, std::vector<int>{2});
}
} // namespace
