// The per-user instance lock: who holds it, where it lives, and what does not keep it.

#include "app/InstanceLock.h"

#include "harness/TestHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using pz::App::InstanceLock;

namespace
{
// Where the lock is expected when no runtime folder is usable: under the test home's .config, in
// the vendor and application folders.
juce::File dataFolderLock()
{
    return stowport::test::testHome().getChildFile(".config/Brevant/Stowport/Stowport.lock");
}

/** Sets XDG_RUNTIME_DIR for one test and takes it away again. */
class RuntimeFolder
{
public:
    explicit RuntimeFolder(const juce::String& path) { ::setenv("XDG_RUNTIME_DIR", path.toRawUTF8(), 1); }
    ~RuntimeFolder() { ::unsetenv("XDG_RUNTIME_DIR"); }
};

// Creates the folder under the test home and sets its permission bits, which decide whether
// fileForCurrentUser accepts it; the mode is applied even when the folder already exists.
juce::File makeFolder(const juce::String& name, int mode)
{
    auto folder = stowport::test::testHome().getChildFile(name);
    folder.createDirectory();
    ::chmod(folder.getFullPathName().toRawUTF8(), static_cast<mode_t>(mode));
    return folder;
}
} // namespace

// The lock belongs to the InstanceLock object, not to the process: a second object on the same
// file in this process is turned away, and the file is free again once the first is destroyed. The
// file is created readable and writable by its owner only (0600).
TEST(InstanceLock, OnlyOneHolderAtATimeAndFreeAgainWhenTheHolderIsGone)
{
    const auto file = stowport::test::testHome().getChildFile("one.lock");

    auto first = std::make_unique<InstanceLock>(file);
    EXPECT_EQ(first->getStatus(), InstanceLock::Status::held);
    EXPECT_EQ(stowport::test::fileMode(file), 0600);

    {
        const InstanceLock second(file);
        EXPECT_EQ(second.getStatus(), InstanceLock::Status::heldByAnotherInstance);
    }

    first.reset();
    const InstanceLock third(file);
    EXPECT_EQ(third.getStatus(), InstanceLock::Status::held);
}

// The lock does not create missing parent folders; a path it cannot open reports unavailable.
TEST(InstanceLock, AFolderThatCannotHoldTheFileIsReportedAsUnavailable)
{
    const InstanceLock lock(stowport::test::testHome().getChildFile("missing/folder/x.lock"));
    EXPECT_EQ(lock.getStatus(), InstanceLock::Status::unavailable);
}

TEST(InstanceLock, AProgramStartedByTheHolderDoesNotKeepTheLock)
{
    const auto file = stowport::test::testHome().getChildFile("child.lock");
    auto holder = std::make_unique<InstanceLock>(file);
    ASSERT_EQ(holder->getStatus(), InstanceLock::Status::held);

    // As an installer the program launched: it outlives the holder's lock.
    juce::ChildProcess child;
    // Stream flags of 0 start the child without capturing its output.
    ASSERT_TRUE(child.start(juce::StringArray{"sleep", "60"}, 0));
    holder.reset();

    // Until the child has replaced itself with the launched program it shares the holder's files;
    // from then on it must hold nothing.
    EXPECT_TRUE(stowport::test::pumpUntil(
        [&] { return InstanceLock(file).getStatus() == InstanceLock::Status::held; }, 10000));

    // Killing and waiting keeps the sleeping child from outliving the test.
    child.kill();
    child.waitForProcessToFinish(5000);
}

// A runtime folder owned by the user with mode 0700 is used, and the lock is a single file
// directly inside it.
TEST(InstanceLock, LivesInTheRuntimeFolderWhenItIsTheUsersOwn)
{
    const auto runtime = makeFolder("run", 0700);
    const RuntimeFolder given(runtime.getFullPathName());

    EXPECT_EQ(InstanceLock::fileForCurrentUser(), runtime.getChildFile("Brevant-Stowport.lock"));
}

// With no XDG_RUNTIME_DIR the lock goes to the data folder, and fileForCurrentUser creates that
// folder so the lock can be opened there.
TEST(InstanceLock, WithoutARuntimeFolderLivesInTheUsersDataFolder)
{
    EXPECT_EQ(InstanceLock::fileForCurrentUser(), dataFolderLock());
    EXPECT_TRUE(dataFolderLock().getParentDirectory().isDirectory());
}

// One way to spoil the runtime folder: a name for the instance's suffix and a function, run inside
// the test body, that builds the case and returns the path to put in XDG_RUNTIME_DIR.
struct UnusableRuntimeFolder
{
    const char* name;
    std::function<juce::String()> make;
};

class InstanceLockRuntimeFolder : public ::testing::TestWithParam<UnusableRuntimeFolder>
{
};

TEST_P(InstanceLockRuntimeFolder, AFolderThatIsNotTheUsersOwnIsPassedOver)
{
    const RuntimeFolder given(GetParam().make());
    EXPECT_EQ(InstanceLock::fileForCurrentUser(), dataFolderLock());
}

// Each case must fall back to the data folder: no value, a relative path, a missing path, a
// regular file, and folders writable by others (0777) or by the group (0770).
INSTANTIATE_TEST_SUITE_P(
    Cases, InstanceLockRuntimeFolder,
    ::testing::Values(UnusableRuntimeFolder{"Empty", [] { return juce::String(); }},
                      UnusableRuntimeFolder{"Relative", [] { return juce::String("run"); }},
                      UnusableRuntimeFolder{
                          "Missing",
                          [] { return stowport::test::testHome().getChildFile("gone").getFullPathName(); }},
                      UnusableRuntimeFolder{"AFile",
                                            []
                                            {
                                                auto file =
                                                    stowport::test::testHome().getChildFile("run-file");
                                                file.create();
                                                return file.getFullPathName();
                                            }},
                      UnusableRuntimeFolder{"WritableByOthers",
                                            [] { return makeFolder("shared", 0777).getFullPathName(); }},
                      UnusableRuntimeFolder{"WritableByTheGroup",
                                            [] { return makeFolder("group", 0770).getFullPathName(); }}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Ownership is checked as well as permission bits: a 0700 folder handed to another user id is
// passed over. Changing the owner needs root, so the test is skipped otherwise.
TEST(InstanceLock, ARuntimeFolderOfAnotherUserIsPassedOver)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "handing a folder to another user needs root";

    const auto foreign = makeFolder("foreign", 0700);
    ASSERT_EQ(::chown(foreign.getFullPathName().toRawUTF8(), 54321, 54321), 0);
    const RuntimeFolder given(foreign.getFullPathName());

    EXPECT_EQ(InstanceLock::fileForCurrentUser(), dataFolderLock());
}
