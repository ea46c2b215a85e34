/*
 * Tests the settings store against a real settings file in the test home. Every test opens a store
 * through openStore, works through its user settings, and some read the file back as XML through
 * readXml to see what reached the disk. Values are saved either by an explicit saveIfNeeded or by
 * the store's own delayed save, so those tests pump the message loop until the file appears.
 * Destroying a store writes the clean-exit marker, and opening one removes it, which is how a
 * crash is told apart from a normal end.
 */
#include "app/AppSettings.h"
#include "tnapi/SecretStore.h"

#include "harness/AppUnderTest.h"
#include "harness/TestHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>

using pz::Settings::AppSettings;
using stowport::test::settingsFile;

namespace
{
// Opens a store and checks that it has user settings; the check does not stop the test, so the
// store is returned either way.
std::unique_ptr<AppSettings> openStore()
{
    auto store = std::make_unique<AppSettings>("Stowport", juce::String());
    EXPECT_NE(store->getUserSettings(), nullptr);
    return store;
}

// Parses the file as it stands on disk, not the store's memory; gives null when the file is
// missing or is not well-formed XML.
std::unique_ptr<juce::XmlElement> readXml()
{
    return juce::parseXML(settingsFile());
}

TEST(Settings, FirstStartCreatesTheFolderAtOnceAndTheFileOnSave)
{
    auto store = openStore();
    EXPECT_TRUE(settingsFile().getParentDirectory().isDirectory());
    EXPECT_FALSE(settingsFile().exists());
    EXPECT_EQ(store->getSettingsFile(), settingsFile());
    // The presets live beside the settings file; nothing makes the folder before it is needed.
    EXPECT_EQ(store->getPresetsFolder(), settingsFile().getSiblingFile("Presets"));
    EXPECT_FALSE(store->getPresetsFolder().exists());

    // An int, a bool and a string; below they come back as text, with true saved as "1".
    store->getUserSettings()->setValue("ClientId", 2);
    store->getUserSettings()->setValue("ShowAddOns", true);
    store->getUserSettings()->setValue("UserName", "someone");

    // The store saves by itself a while after the last change.
    EXPECT_TRUE(stowport::test::pumpUntil([] { return settingsFile().existsAsFile(); },
                                          AppSettings::millisecondsBeforeSaving + 3000));

    const auto xml = readXml();
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->hasTagName("PROPERTIES"));

    std::map<juce::String, juce::String> values;
    // Each saved value is a VALUE element whose name and val attributes hold the key and its text.
    for (auto* value : xml->getChildWithTagNameIterator("VALUE"))
        values[value->getStringAttribute("name")] = value->getStringAttribute("val");

    EXPECT_EQ(values["ClientId"], "2");
    EXPECT_EQ(values["ShowAddOns"], "1");
    EXPECT_EQ(values["UserName"], "someone");
    // 0600 and 0700: both the file and its folder are open to their owner only.
    EXPECT_EQ(stowport::test::fileMode(settingsFile()), 0600);
    EXPECT_EQ(stowport::test::fileMode(settingsFile().getParentDirectory()), 0700);
}

TEST(Settings, CleanExitIsMarkedAtTheEndAndRemovedAtTheNextStart)
{
    openStore().reset(); // a normal run: the store's destructor marks the clean exit

    auto xml = readXml();
    ASSERT_NE(xml, nullptr);
    auto* normalExit = xml->getChildByAttribute("name", "NormalExit");
    ASSERT_NE(normalExit, nullptr);
    EXPECT_EQ(normalExit->getStringAttribute("val"), "1");

    auto* closeTime = xml->getChildByAttribute("name", "LastCloseTime");
    ASSERT_NE(closeTime, nullptr);
    // The close time is read back as ISO 8601 and must lie within a minute of now, either side, as
    // the difference is taken absolute.
    const auto parsed = juce::Time::fromISO8601(closeTime->getStringAttribute("val"));
    EXPECT_LT(std::abs((juce::Time::getCurrentTime() - parsed).inSeconds()), 60.0);
    // The basic form: no dividers in the date and time; the zone's offset may carry a sign.
    EXPECT_TRUE(std::regex_match(closeTime->getStringAttribute("val").toStdString(),
                                 std::regex(R"(\d{8}T\d{6}\.\d{3}(Z|[+-]\d{4}))")))
        << closeTime->getStringAttribute("val");

    // The next run removes the marker; if it then crashes, the saved file no longer claims a clean exit.
    auto store = openStore();
    // Opening drops the marker from memory at once; saveIfNeeded then writes that removal to disk
    // before the simulated crash.
    EXPECT_FALSE(store->getUserSettings()->containsKey("NormalExit"));
    store->saveIfNeeded();
    store.release(); // a crash: no destructor runs

    xml = readXml();
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getChildByAttribute("name", "NormalExit"), nullptr);
}

TEST(Settings, KeysAreCaseSensitive)
{
    settingsFile().getParentDirectory().createDirectory();
    // Two keys that differ only in case, holding 7 under the lower-case spelling and 2 under the
    // mixed-case one.
    settingsFile().replaceWithText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                   "<PROPERTIES><VALUE name=\"clientid\" val=\"7\"/><VALUE name=\"ClientId\" "
                                   "val=\"2\"/></PROPERTIES>\n");

    auto store = openStore();
    // A default of 1 would show if a key were not found; getting 2 and 7 shows each key is looked
    // up exactly, and an all-caps spelling matches neither.
    EXPECT_EQ(store->getUserSettings()->getIntValue("ClientId", 1), 2);
    EXPECT_EQ(store->getUserSettings()->getIntValue("clientid", 1), 7);
    EXPECT_FALSE(store->getUserSettings()->containsKey("CLIENTID"));
}

TEST(Settings, AnUnreadableFileIsMovedAsideAndDefaultsAreUsed)
{
    settingsFile().getParentDirectory().createDirectory();
    // An earlier .bad file is already there, so moving the newly damaged file aside must push it
    // on to .bad.1 rather than overwrite it.
    settingsFile().getSiblingFile("Stowport.settings.bad").replaceWithText("older damage");
    settingsFile().replaceWithText("<PROPERTIES><VALUE name=\"ClientId\" val=\"2\"");

    auto store = openStore();
    // 1 is the default passed in, so the damaged file's 2 was not used.
    EXPECT_EQ(store->getUserSettings()->getIntValue("ClientId", 1), 1);

    EXPECT_EQ(settingsFile().getSiblingFile("Stowport.settings.bad").loadFileAsString(),
              "<PROPERTIES><VALUE name=\"ClientId\" val=\"2\"");
    EXPECT_EQ(settingsFile().getSiblingFile("Stowport.settings.bad.1").loadFileAsString(), "older damage");

    // Destroying the store writes a fresh file, at least with the clean-exit marker, in place of
    // the one moved aside.
    store.reset();
    const auto xml = readXml();
    ASSERT_NE(xml, nullptr); // a fresh, readable file replaced the damaged one
}

TEST(Settings, TypedAccessorsUseTheirDefaultsWhenKeysAreMissing)
{
    auto store = openStore();
    // With no keys stored, the accessors give 0 and an empty string.
    EXPECT_EQ(store->GetUseTestEndpoints(), 0);
    EXPECT_EQ(store->GetUserId(), "");

    store->getUserSettings()->setValue("UseTestEndpoints", 1);
    store->getUserSettings()->setValue("UserId", "u-42");
    store->SetApiRefreshToken("token");

    EXPECT_EQ(store->GetUseTestEndpoints(), 1);
    EXPECT_EQ(store->GetUserId(), "u-42");
    // Kept in the desktop's secret store where there is one, else in the owner-only file.
    ASSERT_NE(store->getRefreshTokenStore(), nullptr);
    // The token is written in the background; waiting for the store to go idle keeps the reader
    // below from racing that write.
    ASSERT_TRUE(
        stowport::test::pumpUntil([&store] { return store->getRefreshTokenStore()->isIdle(); }, 15000));
    std::string stored;
    // A separate secret store over the same user settings reads the token back; loadRefreshToken
    // answers through its callback, and wait(0) is polled until it has.
    pz::TNAPI::SecretStore reader(*store->getUserSettings());
    const auto loaded = reader.loadRefreshToken([&stored](std::string const& token) { stored = token; });
    ASSERT_TRUE(stowport::test::pumpUntil([&loaded] { return loaded->wait(0); }, 15000));
    EXPECT_EQ(stored, "token");
}

TEST(Settings, AFileInPlaceOfTheFolderLeavesTheValuesInMemory)
{
    settingsFile().getParentDirectory().getParentDirectory().createDirectory();
    // A plain file takes the name the settings folder needs, so neither the folder nor the file
    // inside it can be made.
    settingsFile().getParentDirectory().replaceWithText("in the way");

    auto store = openStore();
    store->getUserSettings()->setValue("ClientId", 2);
    EXPECT_EQ(store->getUserSettings()->getIntValue("ClientId"), 2);
    // The save fails, the blocking file keeps its text, and the value is still read back from
    // memory.
    EXPECT_FALSE(store->saveIfNeeded());
    EXPECT_EQ(settingsFile().getParentDirectory().loadFileAsString(), "in the way");
}

TEST(Settings, OnlyOneStoreIsLiveAtATime)
{
    // With no store there is no instance, while one lives getInstance points at it, and once it is
    // destroyed the instance is null again.
    EXPECT_EQ(AppSettings::getInstance(), nullptr);
    {
        auto store = openStore();
        EXPECT_EQ(AppSettings::getInstance(), store.get());
    }
    EXPECT_EQ(AppSettings::getInstance(), nullptr);
}
} // namespace
