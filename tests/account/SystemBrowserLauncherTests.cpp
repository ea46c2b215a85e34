/*
 * Checks that SystemBrowserLauncher runs xdg-open with the address as a single argument, and that
 * it reports a failed launch. SetUp puts a per-test bin directory at the front of PATH.
 * installXdgOpen writes a script there that records its arguments in a file and exits with a
 * chosen code, and TearDown restores the saved PATH.
 */
#include "features/account/SystemBrowserLauncher.h"
#include "harness/TestHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>

using pz::Features::Account::SystemBrowserLauncher;

namespace stowport::test
{
namespace
{

/** Puts a stand-in `xdg-open` first on the PATH: it writes its arguments to a file and exits with
    the given code. */
class SystemBrowserLauncherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedPath = juce::SystemStats::getEnvironmentVariable("PATH", {});
        const auto bin = testHome().getChildFile("bin");
        ASSERT_TRUE(bin.createDirectory());
        ::setenv("PATH", (bin.getFullPathName() + ":" + savedPath).toRawUTF8(), 1);
        script = bin.getChildFile("xdg-open");
    }

    void TearDown() override { ::setenv("PATH", savedPath.toRawUTF8(), 1); }

    void installXdgOpen(int exitCode)
    {
        // The script prints $# first and then each argument on its own line, so the file reads
        // "1\n<url>\n" only when exactly one argument arrived.
        ASSERT_TRUE(script.replaceWithText("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" +
                                               arguments().getFullPathName() + "\"\nexit " +
                                               juce::String(exitCode) + "\n",
                                           false, false, "\n"));
        ASSERT_TRUE(script.setExecutePermission(true));
    }

    juce::File arguments() const { return testHome().getChildFile("xdg-open-arguments"); }

    juce::String savedPath;
    juce::File script;
};

TEST_F(SystemBrowserLauncherTest, AddressReachesTheBrowserAsOneArgument)
{
    installXdgOpen(0);
    // The parameter holds shell metacharacters. If any shell ran the $(touch x), a file named x
    // would appear in the working directory, which the last check rules out.
    const auto url = juce::URL("http://127.0.0.1:1/login").withParameter("ReturnUrl", "a b;$(touch x)'\"`|&");

    SystemBrowserLauncher launcher;
    EXPECT_TRUE(launcher.openInBrowser(url));
    EXPECT_EQ(arguments().loadFileAsString(), "1\n" + url.toString(true) + "\n");
    EXPECT_FALSE(juce::File::getCurrentWorkingDirectory().getChildFile("x").exists());
}

TEST_F(SystemBrowserLauncherTest, BrowserThatCannotStartIsAFailedLaunch)
{
    installXdgOpen(3);
    SystemBrowserLauncher launcher;
    EXPECT_FALSE(launcher.openInBrowser(juce::URL("http://127.0.0.1:1/login")));

    // With the script deleted and PATH holding only its directory, xdg-open cannot be found, and
    // that must also count as a failure.
    ASSERT_TRUE(script.deleteFile());
    ::setenv("PATH", script.getParentDirectory().getFullPathName().toRawUTF8(), 1);
    EXPECT_FALSE(launcher.openInBrowser(juce::URL("http://127.0.0.1:1/login")));
}

} // namespace
} // namespace stowport::test
