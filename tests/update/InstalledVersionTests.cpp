/*
 * Tests how installed product versions are found. For each product key, a JSON file in a shared
 * data folder holds a member named after the key, and that member carries the version. The tests
 * write such files under the test home and read them back through the platform function and
 * through UpdateManager. They also check that a FactsSnapshot held in scope keeps each product's
 * first answer. The Mac variant reads the same files, except for ids 2 and 5, whose version comes
 * from an application bundle's Info.plist.
 */
#include "features/update/UpdateManager.h"
#include "harness/TestHarness.h"
#include "platform/Platform.h"
#include "platform/mac/MacInstalledVersion.h"
#include "platform/windows/WindowsInstalledVersion.h"

#include <gtest/gtest.h>

namespace
{
using pz::Features::UpdateManager;

void writeVersionFile(const juce::File& shared, const juce::String& key, const juce::String& content)
{
    // Files go in the Versions folder under the shared folder, one per key.
    const auto file = shared.getChildFile("Brevant/Versions").getChildFile(key + ".json");
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE(file.replaceWithText(content));
}

struct FileCase
{
    const char* key;
    const char* content; // null: no file; "<dir>": a folder in its place
    const char* expected;
};

TEST(WindowsInstalledVersion, ReadsTheMemberNamedAfterTheKey)
{
    const auto shared = stowport::test::testHome().getChildFile("programdata");
    // A version comes back only from an object whose key-named member holds a version, and a
    // numeric version is returned as its text. A top-level version, text that is not JSON, an
    // array, a missing version field, a folder in the file's place and a missing file all give
    // empty.
    const FileCase table[] = {
        {"plix", R"({"plix": {"version": "1.0.4.7"}, "other": 1})", "1.0.4.7"},
        {"pennicMembership", R"({"pennicMembership": {"version": "2.0.0.1"}})", "2.0.0.1"},
        {"ostinel", R"({"ostinel": {"version": 5}})", "5"},
        {"thrumwell", R"({"version": "1.0.0.0"})", ""},
        {"velisto", "not json", ""},
        {"qxr", R"([{"qxr": {"version": "1"}}])", ""},
        {"kadrenne", R"({"kadrenne": {"build": "1"}})", ""},
        {"trellane", "<dir>", ""},
        {"corePlugins", nullptr, ""},
    };

    for (const auto& row : table)
    {
        if (row.content != nullptr && juce::String(row.content) == "<dir>")
            shared.getChildFile("Brevant/Versions")
                .getChildFile(juce::String(row.key) + ".json")
                .createDirectory();
        else if (row.content != nullptr)
            writeVersionFile(shared, row.key, row.content);

        // The third argument is called once for each row where something exists at the path, a
        // folder included, and never when nothing is there.
        int delays = 0;
        EXPECT_EQ(pz::Platform::Windows::getInstalledProductVersion(shared, row.key, [&] { ++delays; }),
                  row.expected)
            << row.key;
        EXPECT_EQ(delays, row.content != nullptr ? 1 : 0) << row.key;
    }

    // An empty key gives an empty version, and the callback can be left out.
    EXPECT_TRUE(pz::Platform::Windows::getInstalledProductVersion(shared, {}).isEmpty());
}

TEST(WindowsInstalledVersion, TheRunningProgramReadsTheSharedDataFolder)
{
    // UpdateManager reads from .local/share under the test home here. Pennic's file uses the key
    // plix, and Corvel's uses Corvel.
    const auto shared = stowport::test::testHome().getChildFile(".local/share");
    writeVersionFile(shared, "plix", R"({"plix": {"version": "1.8.0.210"}})");
    writeVersionFile(shared, "Corvel", R"({"Corvel": {"version": "3.2.1.40"}})");

    EXPECT_EQ(UpdateManager::getInstalledProductVersion(UpdateManager::ClientId::Pennic), "1.8.0.210");
    EXPECT_EQ(UpdateManager::getInstalledProductVersion(UpdateManager::ClientId::Corvel), "3.2.1.40");
    // Wqd has no file. None and 19 come back empty as well.
    EXPECT_TRUE(UpdateManager::getInstalledProductVersion(UpdateManager::ClientId::Wqd).isEmpty());
    EXPECT_TRUE(UpdateManager::getInstalledProductVersion(UpdateManager::ClientId::None).isEmpty());
    EXPECT_TRUE(
        UpdateManager::getInstalledProductVersion(static_cast<UpdateManager::ClientId>(19)).isEmpty());
}

TEST(WindowsInstalledVersion, WithinASnapshotEachProductsFileIsReadOnce)
{
    const auto shared = stowport::test::testHome().getChildFile(".local/share");
    writeVersionFile(shared, "plix", R"({"plix": {"version": "1.8.0.210"}})");
    writeVersionFile(shared, "Corvel", R"({"Corvel": {"version": "3.2.1.40"}})");

    {
        // While the snapshot lives, each product's first read is kept. Rewriting plix's file does
        // not change Pennic's answer until the snapshot ends.
        const pz::Platform::FactsSnapshot snapshot;
        EXPECT_EQ(UpdateManager::getInstalledProductVersion(UpdateManager::ClientId::Pennic), "1.8.0.210");
        writeVersionFile(shared, "plix", R"({"plix": {"version": "1.9.0.1"}})");
        EXPECT_EQ(UpdateManager::getInstalledProductVersion(UpdateManager::ClientId::Pennic), "1.8.0.210");
        // Another product has a file, and a memory, of its own.
        EXPECT_EQ(UpdateManager::getInstalledProductVersion(UpdateManager::ClientId::Corvel), "3.2.1.40");
    }
    EXPECT_EQ(UpdateManager::getInstalledProductVersion(UpdateManager::ClientId::Pennic), "1.9.0.1");
}

void writeBundle(const juce::File& applications, const char* version)
{
    // The short version string is written only when a version is given, while CFBundleVersion is
    // always present. The last check below shows that 9999 is not used in its place.
    const auto plist = applications.getChildFile("Brevant Pennic.app/Contents/Info.plist");
    plist.getParentDirectory().createDirectory();
    juce::String text = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>CFBundleName</key>
    <string>Brevant Pennic</string>
)";
    if (version != nullptr)
        text << "    <key>CFBundleShortVersionString</key>\n    <string>" << version << "</string>\n";
    text << "    <key>CFBundleVersion</key>\n    <string>9999</string>\n</dict>\n</plist>\n";
    ASSERT_TRUE(plist.replaceWithText(text));
}

TEST(MacInstalledVersion, SecondWorkstationComesFromItsBundle)
{
    const auto shared = stowport::test::testHome().getChildFile("Shared");
    const auto applications = stowport::test::testHome().getChildFile("Applications");
    writeVersionFile(shared, "plix", R"({"plix": {"version": "1.0.0.0"}})");
    writeVersionFile(shared, "pennicMembership", R"({"pennicMembership": {"version": "1.0.0.0"}})");
    writeVersionFile(shared, "Corvel", R"({"Corvel": {"version": "3.0.0.1"}})");

    using pz::Platform::Mac::getInstalledProductVersion;
    // Ids 2 and 5 read the bundle even though version files exist for their keys, so they are
    // empty with no bundle. Id 1 still reads its file.
    EXPECT_TRUE(getInstalledProductVersion(shared, applications, 2, "plix").isEmpty());
    EXPECT_TRUE(getInstalledProductVersion(shared, applications, 5, "pennicMembership").isEmpty());
    EXPECT_EQ(getInstalledProductVersion(shared, applications, 1, "Corvel"), "3.0.0.1");

    writeBundle(applications, "1.8.2");
    EXPECT_EQ(getInstalledProductVersion(shared, applications, 2, "plix"), "1.8.2");
    EXPECT_EQ(getInstalledProductVersion(shared, applications, 5, "pennicMembership"), "1.8.2");

    writeBundle(applications, nullptr);
    EXPECT_TRUE(getInstalledProductVersion(shared, applications, 2, "plix").isEmpty());
}
} // namespace
