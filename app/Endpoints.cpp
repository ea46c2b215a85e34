/*
 * Builds the addresses and credentials the program uses to reach outside services, in layers where
 * each later layer wins. defaults() gives the built-in values. current() starts from those, then
 * applies the user settings store, then the process environment. A blank value at any layer leaves
 * the earlier value in place. The environment can replace only the base addresses, never the keys
 * or secrets.
 */
#include "app/Endpoints.h"

#include "app/AppSettings.h"

namespace pz::App
{

Endpoints Endpoints::defaults()
{
    Endpoints e;
    e.accountService = juce::URL("https://account.tonmere.example");
    e.accountServiceTest = juce::URL("https://account-test.tonmere.example");
    e.webApiHost = juce::URL("https://webapi.tonmere.example");
    e.webApiHostTest = juce::URL("https://webapi-test.tonmere.example");
    e.webRoot = juce::URL("https://www.tonmere.example");
    e.versionsService = juce::URL("https://versions.brevant.example");
    e.makerSite = juce::URL("https://www.brevant.example");
    e.versionsApiKey = "Rk2wBh7UfMn9CeUn4Iu7Fh8Bi8Xt3Bi0Kd8Xe2Ip";
    e.clientSecret = "2d7f9a46-c3e1-4b08-85fa-61b9e0d3c724";
    e.testClientSecret = "b5c81e39-7a64-4f2d-9e07-d3a2f6c15b80";
    return e;
}

namespace
{
void overrideUrl(juce::URL& target, const juce::String& value)
{
    const auto trimmed = value.trim();
    if (trimmed.isNotEmpty())
        target = juce::URL(trimmed.trimCharactersAtEnd("/"));
}

// Unlike addresses, text is not trimmed: only an empty value keeps the default, and a value with
// spaces is taken exactly as stored.
void overrideText(juce::String& target, const juce::String& value)
{
    if (value.isNotEmpty())
        target = value;
}

// An unset variable yields an empty string, which the override helpers treat as "no override".
juce::String environment(const char* name)
{
    return juce::SystemStats::getEnvironmentVariable(name, {});
}
} // namespace

Endpoints Endpoints::current()
{
    auto e = defaults();

    // With no store or no user settings the settings layer is skipped, but the environment below
    // still applies.
    if (auto* store = pz::Settings::AppSettings::getInstance())
    {
        if (auto* user = store->getUserSettings())
        {
            overrideUrl(e.accountService, user->getValue(Keys::accountService));
            overrideUrl(e.accountServiceTest, user->getValue(Keys::accountServiceTest));
            overrideUrl(e.webApiHost, user->getValue(Keys::webApiHost));
            overrideUrl(e.webApiHostTest, user->getValue(Keys::webApiHostTest));
            overrideUrl(e.webRoot, user->getValue(Keys::webRoot));
            overrideUrl(e.versionsService, user->getValue(Keys::versionsService));
            overrideUrl(e.makerSite, user->getValue(Keys::makerSite));
            overrideText(e.versionsApiKey, user->getValue(Keys::versionsApiKey));
            overrideText(e.clientSecret, user->getValue(Keys::clientSecret));
            overrideText(e.testClientSecret, user->getValue(Keys::testClientSecret));
        }
    }

    // One variable per service replaces both its production and its test address, so a test run
    // can never reach the real deployment.
    const auto account = environment("STOWPORT_ACCOUNT_URL");
    overrideUrl(e.accountService, account);
    overrideUrl(e.accountServiceTest, account);

    const auto api = environment("STOWPORT_API_URL");
    overrideUrl(e.webApiHost, api);
    overrideUrl(e.webApiHostTest, api);

    // These two services have no test address, and the maker site and all keys have no environment
    // override.
    overrideUrl(e.webRoot, environment("STOWPORT_WEB_ROOT"));
    overrideUrl(e.versionsService, environment("STOWPORT_VERSIONS_URL"));
    return e;
}

} // namespace pz::App
