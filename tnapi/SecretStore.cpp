#include "tnapi/SecretStore.h"

#include <libsecret/secret.h>

#include <sys/stat.h>

namespace pz::TNAPI
{

namespace
{
constexpr const char* profileAttribute = "profile";

const SecretSchema* refreshTokenSchema()
{
    static const SecretSchema schema = []
    {
        SecretSchema s{};
        s.name = "com.brevant.stowport.RefreshToken";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0].name = profileAttribute;
        s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return s;
    }();
    return &schema;
}

// Without a session bus libsecret would try to auto-launch one; there is nothing to ask then.
bool sessionBusPresent()
{
    if (juce::SystemStats::getEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS", {}).isNotEmpty())
        return true;

    const auto runtime = juce::SystemStats::getEnvironmentVariable("XDG_RUNTIME_DIR", {});
    return runtime.isNotEmpty() && juce::File(runtime).getChildFile("bus").exists();
}

bool succeeded(GError* error)
{
    if (error == nullptr)
        return true;

    g_error_free(error);
    return false;
}
} // namespace

SecretStore::SecretStore(juce::PropertiesFile& settingsFile, Backend backend)
    : settings(settingsFile), profile(settingsFile.getFile().getFullPathName())
{
    if (backend == Backend::SecretServiceIfReachable && sessionBusPresent())
    {
        std::string ignored;
        secretService = lookUp(ignored);
    }
}

bool SecretStore::lookUp(std::string& token) const
{
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(refreshTokenSchema(), nullptr, &error, profileAttribute,
                                                profile.toRawUTF8(), nullptr);
    if (!succeeded(error))
        return false;

    token = secret != nullptr ? std::string(secret) : std::string();
    secret_password_free(secret);
    return true;
}

bool SecretStore::storeInSecretService(std::string const& token) const
{
    GError* error = nullptr;
    secret_password_store_sync(refreshTokenSchema(), SECRET_COLLECTION_DEFAULT, "Stowport account sign-in",
                               token.c_str(), nullptr, &error, profileAttribute, profile.toRawUTF8(),
                               nullptr);
    return succeeded(error);
}

bool SecretStore::removeFromSecretService() const
{
    GError* error = nullptr;
    secret_password_clear_sync(refreshTokenSchema(), nullptr, &error, profileAttribute, profile.toRawUTF8(),
                               nullptr);
    return succeeded(error);
}

std::string SecretStore::loadRefreshToken()
{
    const auto inSettings = settings.getValue(settingsKey).toStdString();
    if (!secretService)
        return inSettings;

    if (!inSettings.empty())
    {
        // Left in the settings file by a run without a secret store: move it over.
        if (storeInSecretService(inSettings))
        {
            settings.removeValue(settingsKey);
            saveSettings();
        }
        return inSettings;
    }

    std::string token;
    return lookUp(token) ? token : std::string();
}

juce::Result SecretStore::storeRefreshToken(std::string const& token)
{
    if (secretService)
    {
        const bool stored = token.empty() ? removeFromSecretService() : storeInSecretService(token);
        if (stored)
        {
            if (settings.containsKey(settingsKey))
            {
                settings.removeValue(settingsKey);
                return saveSettings();
            }
            return juce::Result::ok();
        }
    }

    if (token.empty())
        settings.removeValue(settingsKey);
    else
        settings.setValue(settingsKey, juce::String(token));

    return saveSettings();
}

juce::Result SecretStore::saveSettings()
{
    if (!settings.saveIfNeeded())
        return juce::Result::fail("The settings file could not be written");

    const auto file = settings.getFile();
    if (file.existsAsFile() && ::chmod(file.getFullPathName().toRawUTF8(), 0600) != 0)
        return juce::Result::fail("The settings file could not be made private");

    return juce::Result::ok();
}

} // namespace pz::TNAPI
