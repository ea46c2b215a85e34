// Settings that can never be saved where they belong: the user is told once, in plain words, where
// and why, and the program goes on as it is.

#include "harness/AppUnderTest.h"

#include "harness/ScopedMount.h"
#include "harness/ScriptedPresenter.h"
#include "harness/TestHarness.h"
#include "mainwindow/MainWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

using stowport::test::AppUnderTest;
using stowport::test::pumpFor;
using stowport::test::settingsFile;

namespace
{
// One way to make the settings unsaveable: prepare sets up the obstacle before the program starts,
// why gives the reason the notice must quote, and readOnlyDriveAt, when set, names a home folder
// to mount read-only first.
struct UnsaveableCase
{
    const char* name;
    std::function<void()> prepare;
    std::function<juce::String()> why;
    const char* readOnlyDriveAt = nullptr; // a folder of the home mounted read-only for the case
};

// The home folder that the read-only case mounts over, and whose path its reason quotes.
juce::File configFolder()
{
    return stowport::test::testHome().getChildFile(".config");
}

class UnsaveableSettings : public ::testing::TestWithParam<UnsaveableCase>
{
};

TEST_P(UnsaveableSettings, AreToldOnceWithWhereAndWhyAndNothingElseChanges)
{
    // The mount lasts for the whole test and is undone when the optional goes out of scope; where
    // mounting is not possible, the case is skipped, not failed.
    std::optional<stowport::test::ScopedMount> drive;
    if (const auto* folder = GetParam().readOnlyDriveAt)
    {
        drive.emplace(stowport::test::testHome().getChildFile(folder), "ro,size=1m");
        if (!drive->isMounted())
            GTEST_SKIP() << stowport::test::ScopedMount::cannotMount;
    }
    // The obstacle is in place before the program is initialised, so the program meets it on its
    // first attempt to save.
    GetParam().prepare();
    stowport::test::ScriptedPresenter presenter;

    AppUnderTest app;
    app.initialise();
    ASSERT_NE(app->mainWindow, nullptr);

    // The ASSERT stops the test unless there is exactly one such notice, which keeps the unchecked
    // dereference of the find_if result below in range.
    ASSERT_EQ(presenter.count("Settings Cannot Be Saved"), 1);
    const auto notice =
        *std::find_if(presenter.shown.begin(), presenter.shown.end(),
                      [](const auto& shown) { return shown.title == "Settings Cannot Be Saved"; });
    EXPECT_EQ(notice.title, "Settings Cannot Be Saved");
    // The settings file's full path, then the case's reason, then closing lines that are the same
    // for every case.
    EXPECT_EQ(notice.text, "Stowport cannot save its settings in \"" + settingsFile().getFullPathName() +
                               "\": " + GetParam().why() +
                               ".\n\nIt goes on as it is, but what you choose now is forgotten when it "
                               "ends, and you may have to sign in again at the next start.");
    EXPECT_EQ(notice.icon, pz::App::MessagePresenter::Icon::Warning);
    // The notice is shown with a parent window, not on its own.
    EXPECT_NE(notice.parent, nullptr);

    // Every later change and save fails the same way: nothing more is said.
    auto* settings = app->appSettings->getUserSettings();
    settings->setValue("ShowAddOns", false);
    // An explicit save fails; the change after it is left to the delayed save, pumped past its
    // delay, and that fails too without a second notice.
    EXPECT_FALSE(app->appSettings->saveIfNeeded());
    settings->setValue("ShowAddOns", true);
    pumpFor(pz::Settings::AppSettings::millisecondsBeforeSaving + 500);
    EXPECT_EQ(presenter.count("Settings Cannot Be Saved"), 1);

    // The program runs on with the values in memory.
    EXPECT_TRUE(settings->getBoolValue("ShowAddOns", false));
    EXPECT_TRUE(app->mainWindow->isVisible());
    // Shutting down still adds no notice.
    app.shutDown();
    EXPECT_EQ(presenter.count("Settings Cannot Be Saved"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnsaveableSettings,
    ::testing::Values(
        UnsaveableCase{
            "AFolderAtTheSettingsPath", [] { settingsFile().createDirectory(); },
            [] {
                return juce::String(
                    "there is a folder named \"Stowport.settings\" where the settings file belongs");
            }},
        UnsaveableCase{"AFileAtTheSettingsFolder",
                       []
                       {
                           // The settings folder's parent is made first, so that a file can take
                           // the settings folder's own name.
                           const auto folder = settingsFile().getParentDirectory();
                           folder.getParentDirectory().createDirectory();
                           folder.replaceWithText("not a folder");
                       },
                       []
                       { return juce::String("there is a file named \"Stowport\" where a folder belongs"); }},
        // A home, or the part of it that holds the settings, on a drive mounted read-only.
        UnsaveableCase{"AReadOnlyDrive", [] {},
                       [] {
                           // The reason names the mounted .config folder itself, not the settings
                           // folder beneath it.
                           return "the folder \"" + configFolder().getFullPathName() +
                                  "\" is on a drive that can only be read";
                       },
                       ".config"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// With nothing in the way, a save succeeds and no notice is shown.
TEST(SaveableSettings, SayNothing)
{
    stowport::test::ScriptedPresenter presenter;
    AppUnderTest app;
    app.initialise();
    app->appSettings->getUserSettings()->setValue("ShowAddOns", false);
    EXPECT_TRUE(app->appSettings->saveIfNeeded());
    EXPECT_EQ(presenter.count("Settings Cannot Be Saved"), 0);
}
} // namespace
