/*
 * Checks where the service addresses and keys come from: built-in defaults, then values in the
 * user settings, then environment variables for the versions and account services. It also pins
 * shared constants: the release and test versions endpoints, the sign-in callback address and the
 * percent-encoded logo images.
 */
#include "app/AppSettings.h"
#include "app/Endpoints.h"
#include "app/SharedConstants.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using pz::App::Endpoints;

namespace
{
// Owns an AppSettings so that Endpoints::current sees the user values the test writes, and deletes
// it when the test ends.
struct SettingsStore
{
    // Deleted by the test itself: the framework's shutdown list is for the running program.
    std::unique_ptr<pz::Settings::AppSettings> store{new pz::Settings::AppSettings("Stowport", {})};
    juce::PropertiesFile& user() { return *store->getUserSettings(); }
};

// The two client secrets are checked only for their length, 36 characters each.
TEST(Endpoints, DefaultsNameTheProductionServices)
{
    const auto e = Endpoints::current();
    EXPECT_EQ(e.versionsService.toString(false), "https://versions.brevant.example");
    EXPECT_EQ(e.versionsApiKey, "Rk2wBh7UfMn9CeUn4Iu7Fh8Bi8Xt3Bi0Kd8Xe2Ip");
    EXPECT_EQ(e.clientSecret.length(), 36);
    EXPECT_EQ(e.testClientSecret.length(), 36);
}

// The order is defaults, then settings, then environment: the stored address loses its trailing
// slash, and STOWPORT_VERSIONS_URL wins over it. STOWPORT_ACCOUNT_URL sets both the account
// service and its test counterpart, while webRoot has no variable here and keeps its stored value.
// The variables are removed right after current() because the returned value already holds what
// was read.
TEST(Endpoints, SettingsThenEnvironmentOverrideTheDefaults)
{
    SettingsStore settings;
    settings.user().setValue(Endpoints::Keys::versionsService, "https://mirror.example/");
    settings.user().setValue(Endpoints::Keys::webRoot, "https://root.example");
    settings.user().setValue(Endpoints::Keys::versionsApiKey, "other-key");

    auto e = Endpoints::current();
    EXPECT_EQ(e.versionsService.toString(false), "https://mirror.example");
    EXPECT_EQ(e.webRoot.toString(false), "https://root.example");
    EXPECT_EQ(e.versionsApiKey, "other-key");

    ::setenv("STOWPORT_VERSIONS_URL", "http://127.0.0.1:9999", 1);
    ::setenv("STOWPORT_ACCOUNT_URL", "http://127.0.0.1:9998", 1);
    e = Endpoints::current();
    ::unsetenv("STOWPORT_VERSIONS_URL");
    ::unsetenv("STOWPORT_ACCOUNT_URL");

    EXPECT_EQ(e.versionsService.toString(false), "http://127.0.0.1:9999");
    EXPECT_EQ(e.accountService.toString(false), "http://127.0.0.1:9998");
    EXPECT_EQ(e.accountServiceTest.toString(false), "http://127.0.0.1:9998");
    EXPECT_EQ(e.webRoot.toString(false), "https://root.example");
}

TEST(SharedConstants, VersionsEndpointsDifferOnlyInTheirLastSegment)
{
    using namespace pz::Utils::AwsApiResources;
    EXPECT_EQ(URL_VERSIONS_ENDPOINT().toString(false),
              "https://versions.brevant.example/brevant-aws-api/versions/release");
    EXPECT_EQ(URL_VERSIONS_ENDPOINT_TEST().toString(false),
              "https://versions.brevant.example/brevant-aws-api/versions/test");
    EXPECT_EQ(pz::Features::Account::callbackUri.toString(false), "http://localhost:4342/callback");
    EXPECT_EQ(pz::PlixShared::s_appCmdMgr, nullptr);
}

// Each logo must be an SVG data URI that starts with the encoded opening tag, ends with an encoded
// newline and holds no raw '<'.
TEST(SharedConstants, SignInLogosAreDataUris)
{
    using namespace pz::Features::Account;
    for (const auto* logo :
         {&wqdSvgDataUri, &plixSvgDataUri, &corvelSvgDataUri, &plixSvgDataUriRed, &corvelSvgDataUriRed})
    {
        EXPECT_EQ(logo->rfind("data:image/svg+xml,%3Csvg", 0), 0u);
        EXPECT_EQ(logo->substr(logo->size() - 3), "%0A");
        EXPECT_EQ(logo->find('<'), std::string::npos);
    }
    EXPECT_NE(plixSvgDataUri.find("%2335E081"), std::string::npos);
    EXPECT_NE(corvelSvgDataUriRed.find("%23FE585D"), std::string::npos);
}
} // namespace
