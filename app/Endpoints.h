#pragma once

#include "app/JuceIncludes.h"

namespace pz::App
{

/** Where the outside services live, and the keys the program presents to them.

    The compiled-in defaults are placeholders under the reserved ".example" domain. Each value can be replaced
   in the settings file (keys below), and the base addresses also per process through the environment
    (STOWPORT_ACCOUNT_URL, STOWPORT_API_URL, STOWPORT_WEB_ROOT, STOWPORT_VERSIONS_URL), which is how
    the tests and the demo point the program at the local demo service. Nothing else builds a host.
*/
struct Endpoints
{
    juce::URL accountService; // OAuth and sign-in pages
    juce::URL accountServiceTest;
    juce::URL webApiHost; // the web API; the client appends "api" and a version
    juce::URL webApiHostTest;
    juce::URL webRoot;         // only probed for reachability
    juce::URL versionsService; // the versions catalogue; "brevant-aws-api/versions/..." follows
    juce::URL makerSite;       // links on the sign-in result page

    juce::String versionsApiKey; // sent as "x-api-key"; never logged
    juce::String clientSecret;   // the program's OAuth credential (production)
    juce::String testClientSecret;

    /** The built-in values. */
    static Endpoints defaults();

    /** Defaults, then the settings file, then the environment. Message thread: the settings store
        belongs there, so work on other threads is given a copy taken there. */
    static Endpoints current();

    /** Settings keys that override the defaults. */
    struct Keys
    {
        static constexpr const char* accountService = "AccountServiceUrl";
        static constexpr const char* accountServiceTest = "AccountServiceTestUrl";
        static constexpr const char* webApiHost = "WebApiUrl";
        static constexpr const char* webApiHostTest = "WebApiTestUrl";
        static constexpr const char* webRoot = "WebRootUrl";
        static constexpr const char* versionsService = "VersionsServiceUrl";
        static constexpr const char* makerSite = "MakerSiteUrl";
        static constexpr const char* versionsApiKey = "VersionsApiKey";
        static constexpr const char* clientSecret = "ClientSecret";
        static constexpr const char* testClientSecret = "TestClientSecret";
    };
};

} // namespace pz::App
