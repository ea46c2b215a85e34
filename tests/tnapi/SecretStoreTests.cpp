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
    options.millisecondsBeforeSaving = -1;
    const auto file = testHome().getChildFile(".config/Brevant/Stowport/Stowport.settings");
    file.getParentDirectory().createDirectory();
    return std::make_unique<juce::PropertiesFile>(file, options);
}

juce::String tokenInSettingsFile(const juce::File& file)
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return juce::PropertiesFile(file, options).getValue(SecretStore::settingsKey);
}

// What the Secret Service itself holds for this settings file, read around the store.
std::string tokenInKeyring(const juce::File& settingsFile)
{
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
    gchar* secret = secret_password_lookup_sync(&schema, nullptr, &error, "profile",
                                                settingsFile.getFullPathName().toRawUTF8(), nullptr);
    if (error != nullptr)
    {
        ADD_FAILURE() << error->message;
        g_error_free(error);
        return {};
    }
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

TEST(SecretStore, WithoutASecretServiceTheTokenStaysInAnOwnerOnlySettingsFile)
{
    auto settings = openSettings();
    SecretStore store(*settings, SecretStore::Backend::SettingsFileOnly);
    EXPECT_FALSE(store.usesSecretService());
    EXPECT_EQ(store.loadRefreshToken(), "");

    ASSERT_TRUE(store.storeRefreshToken("rt-123").wasOk());
    EXPECT_EQ(tokenInSettingsFile(settings->getFile()), "rt-123");
    EXPECT_EQ(fileMode(settings->getFile()), 0600);
    EXPECT_EQ(SecretStore(*settings, SecretStore::Backend::SettingsFileOnly).loadRefreshToken(), "rt-123");

    ASSERT_TRUE(store.storeRefreshToken("").wasOk());
    EXPECT_EQ(tokenInSettingsFile(settings->getFile()), "");
    EXPECT_EQ(store.loadRefreshToken(), "");
}

TEST(SecretStore, TheTokenRoundTripsThroughTheKeyring)
{
    if (!keyringExpected())
        GTEST_SKIP() << "no session bus";

    auto settings = openSettings();
    SecretStore store(*settings);
    ASSERT_TRUE(store.usesSecretService());

    ASSERT_TRUE(store.storeRefreshToken("rt-keyring").wasOk());
    EXPECT_EQ(tokenInKeyring(settings->getFile()), "rt-keyring");
    EXPECT_FALSE(settings->containsKey(SecretStore::settingsKey));
    EXPECT_EQ(tokenInSettingsFile(settings->getFile()), "");
    EXPECT_EQ(SecretStore(*settings).loadRefreshToken(), "rt-keyring");

    ASSERT_TRUE(store.storeRefreshToken("").wasOk());
    EXPECT_EQ(tokenInKeyring(settings->getFile()), "");
    EXPECT_EQ(SecretStore(*settings).loadRefreshToken(), "");
}

TEST(SecretStore, ATokenInTheSettingsFileMovesIntoTheKeyringOnFirstRead)
{
    auto settings = openSettings();
    settings->setValue(SecretStore::settingsKey, "rt-legacy");
    ASSERT_TRUE(settings->saveIfNeeded());

    // Without a secret store it stays where it is.
    EXPECT_EQ(SecretStore(*settings, SecretStore::Backend::SettingsFileOnly).loadRefreshToken(), "rt-legacy");
    EXPECT_EQ(tokenInSettingsFile(settings->getFile()), "rt-legacy");

    if (!keyringExpected())
        GTEST_SKIP() << "no session bus";

    SecretStore store(*settings);
    ASSERT_TRUE(store.usesSecretService());
    EXPECT_EQ(store.loadRefreshToken(), "rt-legacy");
    EXPECT_EQ(tokenInKeyring(settings->getFile()), "rt-legacy");
    EXPECT_EQ(tokenInSettingsFile(settings->getFile()), "");
    EXPECT_EQ(store.loadRefreshToken(), "rt-legacy");

    store.storeRefreshToken("");
}

} // namespace
} // namespace stowport::test
