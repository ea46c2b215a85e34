/*
 * Exercises the demo account service's sign-in page, authorise step and token endpoint over real
 * HTTP. Each test starts the service in SetUp and stops it in TearDown. The fixture's client never
 * follows redirects, so the tests read the 302 status and Location header themselves.
 * `authoriseTarget` builds an authorise request with the fixed callback, state "st/ate" and an
 * S256 challenge from the fixture's verifier. `exchange` posts the code form to the token
 * endpoint, so a code can be issued and redeemed within one test.
 */
#include "AccountRoutes.h"
#include "DemoService.h"
#include "features/account/AuthorizationRequest.h"
#include "harness/TestHarness.h"

#include <gtest/gtest.h>

using pz::Features::Account::AuthorizationRequest;
using stowport::demo::AccountRoutes;
using stowport::demo::DemoService;

namespace stowport::test
{
namespace
{

class AccountPagesTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(service.start()); }
    void TearDown() override { service.stop(); }

    httplib::Result get(std::string const& target)
    {
        httplib::Client client("127.0.0.1", service.port());
        // Redirects must stay unfollowed, since the tests assert on the 302 itself and on its
        // Location header.
        client.set_follow_location(false);
        return client.Get(target.c_str());
    }

    // The default suffix declares S256; tests pass other suffixes to change the challenge method
    // or drop it.
    std::string authoriseTarget(std::string const& extra = "&code_challenge_method=S256")
    {
        return "/oauth/connect/"
               "authorize?redirect_uri=http%3A%2F%2Flocalhost%3A4342%2Fcallback&client_id=brevant_stowport"
               "&response_type=code&scope=openid%20offline_access&state=st%2Fate&code_challenge=" +
               AuthorizationRequest::challengeFor(verifier) + extra;
    }

    httplib::Result exchange(std::string const& code, std::string const& codeVerifier,
                             std::string const& redirectUri = "http://localhost:4342/callback")
    {
        httplib::Client client("127.0.0.1", service.port());
        httplib::Params form{{"client_id", "brevant_stowport"},
                             {"grant_type", "authorization_code"},
                             {"code", code},
                             {"redirect_uri", redirectUri}};
        // An empty verifier leaves the field out entirely, which lets a test send a request with
        // no PKCE.
        if (!codeVerifier.empty())
            form.emplace("code_verifier", codeVerifier);
        return client.Post("/oauth/connect/token", form);
    }

    static std::string decoded(std::string const& text) { return httplib::detail::decode_url(text, false); }

    // Takes the text between "code=" and the next "&". For example, "...?code=abc&state=x" gives
    // "abc". With no "&", the length overshoots and substr takes the rest of the string.
    static std::string codeOf(std::string const& location)
    {
        const auto start = location.find("code=");
        return start == std::string::npos ? std::string()
                                          : location.substr(start + 5, location.find('&', start) - start - 5);
    }

    DemoService service;
    // Each test gets a fresh verifier, and its challenge goes into every target built by
    // `authoriseTarget`.
    std::string verifier = AuthorizationRequest::create().codeVerifier;
};

TEST_F(AccountPagesTest, SignInPageLeadsOnlyToItsOwnAuthoriseStep)
{
    // A ReturnUrl on the service's own base URL is redirected to. The same path on a foreign host
    // is refused with 400.
    const auto own =
        get("/login?ReturnUrl=" + httplib::detail::encode_query_param(service.baseUrl() + authoriseTarget()));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->status, 302);
    // (httplib's client hands out the Location header decoded)
    EXPECT_EQ(own->get_header_value("Location"), decoded(service.baseUrl() + authoriseTarget()));

    const auto foreign = get("/login?ReturnUrl=" + httplib::detail::encode_query_param(
                                                       "https://elsewhere.example" + authoriseTarget()));
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->status, 400);
}

struct AuthoriseCase
{
    const char* name;
    AccountRoutes::AuthorizeMode mode;
    std::string extra;
    std::string expectedQuery; // "<code>" stands for a fresh code
};

// Each row sets the service's authorise mode and the challenge-method suffix, then checks the
// exact callback query that comes back.
TEST_F(AccountPagesTest, AuthoriseStepRedirectsBackWithCodeOrError)
{
    using M = AccountRoutes::AuthorizeMode;
    const AuthoriseCase cases[] = {
        {"approve", M::Approve, "&code_challenge_method=S256", "code=<code>&state=st%2Fate"},
        {"deny", M::Deny, "&code_challenge_method=S256", "error=access_denied&state=st%2Fate"},
        {"no code", M::NoCode, "&code_challenge_method=S256", "state=st%2Fate"},
        {"plain PKCE", M::Approve, "&code_challenge_method=plain", "error=invalid_request&state=st%2Fate"},
        {"no PKCE method", M::Approve, "", "error=invalid_request&state=st%2Fate"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        service.account().setAuthorizeMode(c.mode);
        const auto response = get(authoriseTarget(c.extra));
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, 302);

        const auto location = response->get_header_value("Location");
        auto expected = "http://localhost:4342/callback?" + c.expectedQuery;
        // For the approve row, the placeholder is replaced with the code actually issued, after
        // checking that one exists.
        if (const auto at = expected.find("<code>"); at != std::string::npos)
        {
            ASSERT_FALSE(codeOf(location).empty());
            expected.replace(at, 6, codeOf(location));
        }
        // The expected text is decoded before comparing because httplib hands out Location
        // decoded, so "st%2Fate" compares as "st/ate".
        EXPECT_EQ(location, decoded(expected));
    }
}

TEST_F(AccountPagesTest, AuthoriseStepNeverRedirectsElsewhere)
{
    // Neither a foreign redirect host nor a missing client_id may redirect: both must give 400
    // with no Location header.
    for (const auto* target :
         {"/oauth/connect/"
          "authorize?redirect_uri=https%3A%2F%2Fevil.example%2Fcb&client_id=x&response_type=code",
          "/oauth/connect/"
          "authorize?redirect_uri=http%3A%2F%2Flocalhost%3A4342%2Fcallback&response_type=code"})
    {
        SCOPED_TRACE(target);
        const auto response = get(target);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, 400);
        EXPECT_FALSE(response->has_header("Location"));
    }
}

TEST_F(AccountPagesTest, CodeIsExchangedOnceAndOnlyWithItsVerifier)
{
    // Each call runs the authorise step again and so yields a fresh code.
    const auto issue = [this] { return codeOf(get(authoriseTarget())->get_header_value("Location")); };

    const auto good = issue();
    const auto accepted = exchange(good, verifier);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->status, 200);
    EXPECT_NE(accepted->body.find("\"id_token\""), std::string::npos);
    // A second exchange of the same code is refused, even with the right verifier.
    EXPECT_EQ(exchange(good, verifier)->status, 400); // used up

    // A wrong verifier, a missing one, or a callback on another port is each refused for a fresh
    // code.
    EXPECT_EQ(exchange(issue(), verifier + "x")->status, 400);
    EXPECT_EQ(exchange(issue(), "")->status, 400);
    EXPECT_EQ(exchange(issue(), verifier, "http://localhost:4343/callback")->status, 400);

    // Codes handed out directly (no authorise step) keep working without a verifier.
    const auto direct = service.account().issueAuthorizationCode(AccountRoutes::demoUser().id);
    // This direct code is exchanged with both the verifier and the redirect_uri empty.
    EXPECT_EQ(exchange(direct, "", "")->status, 200);
}

} // namespace
} // namespace stowport::test
