/*
 * Exercises the refresh-token store against a settings file and, when a session bus exists,
 * against the desktop Secret Service through libsecret. Each test opens an XML settings file under
 * the test home, builds a SecretStore on it, and checks both places the token can live.
 * tokenInSettingsFile reads the file from disk, and tokenInKeyring looks the secret up with its
 * own schema, bypassing the store. A load hands its result to a callback, and a store settles on
 * the message thread, so the helpers pump the loop until the load's handle reports done or the
 * store is idle.
 */
#include "tnapi/SecretStore.h"

#include "harness/TestHarness.h"

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <memory>

using pz::TNAPI::SecretStore;

namespace stowport::test
{
namespace
{

std::unique_ptr<juce::PropertiesFile> openSettings()
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // A negative delay turns off automatic saving, so the file on disk changes only through an
    // explicit save.
    options.millisecondsBeforeSaving = -1;
    const auto file = testHome().getChildFile(".config/Brevant/Stowport/Stowport.settings");
    file.getParentDirectory().createDirectory();
    return std::make_unique<juce::PropertiesFile>(file, options);
}

juce::String tokenInSettingsFile(const juce::File& file)
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // A fresh PropertiesFile reads the file from disk, so this sees what was saved rather than the
    // store's in-memory settings. A missing key gives an empty string.
    return juce::PropertiesFile(file, options).getValue(SecretStore::settingsKey);
}

// What the Secret Service itself holds for this settings file, read around the store.
std::string tokenInKeyring(const juce::File& settingsFile)
{
    // Built once, with one string attribute. The lookup finds the store's entry only if this name
    // and attribute match what the store writes.
    static const SecretSchema schema = []
    {
        SecretSchema s{};
        s.name = "com.brevant.stowport.RefreshToken";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0].name = "profile";
        s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return s;
    }();

    GError* error = nullptr;
    // The attribute arguments are name/value pairs ending in nullptr. The value is the settings
    // file's full path, so each settings file has a secret of its own.
    gchar* secret = secret_password_lookup_sync(&schema, nullptr, &error, "profile",
                                                settingsFile.getFullPathName().toRawUTF8(), nullptr);
    // A lookup error fails the test, frees the error and returns an empty token.
    if (error != nullptr)
    {
        ADD_FAILURE() << error->message;
        g_error_free(error);
        return {};
    }
    // A missing secret comes back as null and is reported as an empty string.
    std::string token = secret != nullptr ? secret : "";
    secret_password_free(secret);
    return token;
}

// The test command runs the tests on a private session bus with an unlocked keyring; there the
// real store must answer. Without any session bus there is nothing to test against.
bool keyringExpected()
{
    return juce::SystemStats::getEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS", {}).isNotEmpty();
}

// What a load hands over, once it has.
std::string load(SecretStore& store)
{
    std::string token;
    // The callback may run on a later pump, so wait(0) is polled without blocking. The token is
    // returned once the handle reports done, or after 15 seconds, which fails the expectation.
    const auto loaded = store.loadRefreshToken([&token](std::string const& stored) { token = stored; });
    EXPECT_TRUE(pumpUntil([&loaded] { return loaded->wait(0); }, 15000));
    return token;
}

// Stores, and lets the store settle (its outcome reaches the settings file on the message thread).
void storeAndSettle(SecretStore& store, std::string const& token)
{
    store.storeRefreshToken(token);
    EXPECT_TRUE(pumpUntil([&store] { return store.isIdle(); }, 15000));
}

TEST(SecretStore, WithoutASecretServiceTheTokenStaysInAnOwnerOnlySettingsFile)
{
    auto settings = openSettings();
    // The settings-file-only backend does not touch the keyring, so this test needs no session
    // bus.
    SecretStore store(*settings, SecretStore::Backend::SettingsFileOnly);
    EXPECT_FALSE(store.usesSecretService());
    EXPECT_EQ(load(store), "");

    store.storeRefreshToken("rt-123");
    EXPECT_EQ(tokenInSettingsFile(settings->getFile()), "rt-123");
    // 0600 means the owner can read and write, and nobody else has any access.
    EXPECT_EQ(fileMode(settings->getFile()), 0600);
    // A second store on the same settings reads what the first one saved.
    SecretStore again(*settings, SecretStore::Backend::SettingsFileOnly);
    EXPECT_EQ(load(again), "rt-123");

    // Storing an empty token clears the saved value.
    store.storeRefreshToken("");
    EXPECT_EQ(tokenInSettingsFile(settings->getFile()), "");
    EXPECT_EQ(load(store), "");
}

TEST(SecretStore, TheTokenRoundTripsThroughTheKeyring)
{
    if (!keyringExpected())
        GTEST_SKIP() << "no session bus";

    auto settings = openSettings();
    SecretStore store(*settings);
    // triesSecretService is checked before any store. usesSecretService is checked only after a
    // store has settled.
    ASSERT_TRUE(store.triesSecretService());

    storeAndSettle(store, "rt-keyring");
    EXPECT_TRUE(store.usesSecretService());
    EXPECT_EQ(tokenInKeyring(settings->getFile()), "rt-keyring");
    // With the token in the keyring, the settings key is removed rather than kept empty.
    EXPECT_FALSE(settings->containsKey(SecretStore::settingsKey));
    EXPECT_EQ(tokenInSettingsFile(settings->getFile()), "");
    SecretStore reader(*settings);
    EXPECT_EQ(load(reader), "rt-keyring");

    // An empty store clears the keyring entry, so a new reader gets nothing.
    storeAndSettle(store, "");
    EXPECT_EQ(tokenInKeyring(settings->getFile()), "");
    SecretStore emptyReader(*settings);
    EXPECT_EQ(load(emptyReader), "");
}

TEST(SecretStore, ATokenInTheSettingsFileMovesIntoTheKeyringOnFirstRead)
{
    auto settings = openSettings();
    // A token written directly into the settings file, as a file-only store leaves it.
    settings->setValue(SecretStore::settingsKey, "rt-legacy");
    ASSERT_TRUE(settings->saveIfNeeded());

    // Without a secret store it stays where it is.
    {
        SecretStore fileOnly(*settings, SecretStore::Backend::SettingsFileOnly);
        EXPECT_EQ(load(fileOnly), "rt-legacy");
    }
    EXPECT_EQ(tokenInSettingsFile(settings->getFile()), "rt-legacy");

    if (!keyringExpected())
        GTEST_SKIP() << "no session bus";

    SecretStore store(*settings);
    EXPECT_EQ(load(store), "rt-legacy");
    // The move into the keyring finishes after the load has answered, so wait for the store to go
    // idle before looking in either place.
    ASSERT_TRUE(pumpUntil([&store] { return store.isIdle(); }, 15000));
    EXPECT_EQ(tokenInKeyring(settings->getFile()), "rt-legacy");
    EXPECT_EQ(tokenInSettingsFile(settings->getFile()), "");
    SecretStore reader(*settings);
    EXPECT_EQ(load(reader), "rt-legacy");

    // Clears the keyring entry so it does not outlive the test.
    storeAndSettle(store, "");
}

TEST(SecretStore, TheLastOfSeveralQuickStoresWins)
{
    if (!keyringExpected())
        GTEST_SKIP() << "no session bus";

    auto settings = openSettings();
    SecretStore store(*settings);
    // The first two stores are not awaited. Only the last value may remain, and none of the
    // earlier ones may end up in the settings file.
    store.storeRefreshToken("rt-first");
    store.storeRefreshToken("rt-second");
    storeAndSettle(store, "rt-third");

    EXPECT_EQ(tokenInKeyring(settings->getFile()), "rt-third");
    EXPECT_EQ(tokenInSettingsFile(settings->getFile()), "");

    // An empty store issued right after a pending one must still be the one that remains.
    store.storeRefreshToken("rt-fourth");
    storeAndSettle(store, "");
    EXPECT_EQ(tokenInKeyring(settings->getFile()), "");
    EXPECT_EQ(tokenInSettingsFile(settings->getFile()), "");
}

TEST(SecretStore, AStoreStillUnderWayAtTheEndIsSettledBeforeTheStoreGoes)
{
    if (!keyringExpected())
        GTEST_SKIP() << "no session bus";

    auto settings = openSettings();
    {
        SecretStore store(*settings);
        store.storeRefreshToken("rt-at-exit");
        // No message loop runs: the outcome cannot arrive the usual way.
    }

    // The keyring took it, or, had it not answered, the settings file would hold it.
    EXPECT_EQ(tokenInKeyring(settings->getFile()), "rt-at-exit");
    EXPECT_EQ(tokenInSettingsFile(settings->getFile()), "");

    // Clears the keyring entry left by the store above.
    SecretStore cleanUp(*settings);
    storeAndSettle(cleanUp, "");
}

} // namespace
} // namespace stowport::test
