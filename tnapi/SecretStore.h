#pragma once

#include "app/JuceIncludes.h"
#include "app/Workers.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pz::TNAPI
{

/** Where the account's refresh token is kept: the desktop's secret store (the Secret Service)
    where one answers, else the settings file, which is then kept owner-only (0600).

    It lives on the message thread, which alone touches the settings file; the Secret Service is
    only ever asked by jobs of the store's own workers, each call bounded in time and free of
    prompts, so a locked, missing or silent keyring never holds anything up: the token then stays
    in (or goes to) the settings file. A token found in the settings file (written while no secret
    store took it) moves into the secret store in the background. Secrets are keyed by the
    settings file's path, so separate profiles never share a token. The log says which store holds
    the token, never the token. */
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

    explicit SecretStore(juce::PropertiesFile& settings, Backend backend = Backend::SecretServiceIfReachable,
                         int secretServiceTimeoutMs = defaultTimeoutMs);
    /** Finishes first (see finish). */
    ~SecretStore();

    /** Signalled once a load has handed its token over; any thread may wait on it. */
    using Loaded = std::shared_ptr<juce::WaitableEvent>;

    /** Hands the stored token to `deliver`: at once the settings file's, or, where that is empty and
        the secret store may hold one, the secret store's, from a worker (an empty token when it
        gave none in time). Message thread. */
    Loaded loadRefreshToken(std::function<void(std::string const&)> deliver);

    /** Keeps the token; an empty token removes it. Returns at once (message thread): the secret
        store is written on a worker, and where it does not take the token in time the settings
        file gets it. Later calls win over earlier ones still under way. */
    void storeRefreshToken(std::string const& token);

    /** True when no load or store is under way and no outcome waits for the message thread. */
    bool isIdle() const;

    /** At shutdown (message thread): gives a store under way a bounded moment to end, then stops
        it and writes into the settings file whatever the secret store has not confirmed. Nothing
        is stored afterwards. */
    void finish();

    /** True when the token (or its absence) was last settled in the secret store rather than in
        the settings file. Message thread. */
    bool usesSecretService() const { return inSecretService; }

    /** Whether a secret store is asked at all. */
    bool triesSecretService() const { return trySecretService; }

    static constexpr int defaultTimeoutMs = 5000;

    // What the message thread and the store's job share (defined in the source file).
    struct Pending;

private:
    void startStoring();
    void settle(std::string const& token, bool inSecretStore);
    void writeToSettings(std::string const& token);
    juce::Result saveSettings();

    juce::PropertiesFile& settings;
    const juce::String profile;
    const int timeoutMs;
    bool trySecretService = false;
    bool inSecretService = false;
    bool finished = false;
    std::shared_ptr<Pending> pending;
    pz::App::Workers workers;

    JUCE_DECLARE_NON_COPYABLE(SecretStore)
};

} // namespace pz::TNAPI
