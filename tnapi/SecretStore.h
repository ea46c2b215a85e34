#pragma once

#include "app/JuceIncludes.h"

#include <string>

namespace pz::TNAPI
{

/** Keeps the account's refresh token out of the settings file where the desktop offers a secret
    store (the Secret Service, through libsecret). Where none answers, the token stays in the
    settings file, which is then kept owner-only (0600).

    A token found in the settings file (written before a secret store was reachable) moves into
    the secret store the first time it is read. Secrets are keyed by the settings file's path, so
    separate profiles never share a token.
*/
class SecretStore
{
public:
    enum class Backend
    {
        SecretServiceIfReachable,
        SettingsFileOnly
    };

    /** The settings key that holds the token when the settings file is the store. */
    static constexpr const char* settingsKey = "ApiRefreshToken";

    explicit SecretStore(juce::PropertiesFile& settings, Backend backend = Backend::SecretServiceIfReachable);

    /** The stored token, or an empty string. */
    std::string loadRefreshToken();

    /** Stores the token; an empty token removes it. */
    juce::Result storeRefreshToken(std::string const& token);

    /** True when the token lives in the Secret Service rather than in the settings file. */
    bool usesSecretService() const { return secretService; }

private:
    bool lookUp(std::string& token) const;
    bool storeInSecretService(std::string const& token) const;
    bool removeFromSecretService() const;
    juce::Result saveSettings();

    juce::PropertiesFile& settings;
    juce::String profile;
    bool secretService = false;

    JUCE_DECLARE_NON_COPYABLE(SecretStore)
};

} // namespace pz::TNAPI
