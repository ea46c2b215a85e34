/*
 * Unit tests for the sign-in building blocks: how AuthorizationRequest builds its PKCE values and
 * addresses, how CallbackRequest reads the head of the HTTP request that reaches the local
 * redirect, and how SignInResultPage builds the HTML reply. Each part is called directly with
 * fixed inputs, and no server or browser runs. The result-page tests set a web root environment
 * variable around each test, so the expected product links have a known host.
 */
#include "app/Endpoints.h"
#include "app/SharedConstants.h"
#include "features/account/AuthorizationRequest.h"
#include "features/account/CallbackRequest.h"
#include "features/account/SignInResultPage.h"
#include "harness/TestHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>

using pz::Features::Account::AuthorizationRequest;
using pz::Features::Account::CallbackRequest;
using pz::Features::Account::SignInResultPage;

namespace stowport::test
{
namespace
{

TEST(AuthorizationRequestTest, ChallengeIsTheS256OfTheVerifier)
{
    // The example pair of the PKCE standard.
    EXPECT_EQ(AuthorizationRequest::challengeFor("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

// create() is called twice so that values can be compared across attempts as well as within one
// attempt.
TEST(AuthorizationRequestTest, EveryAttemptHasItsOwnUnguessableValues)
{
    const auto first = AuthorizationRequest::create();
    const auto second = AuthorizationRequest::create();

    for (const auto& text : {first.state, first.codeVerifier, second.state})
    {
        EXPECT_EQ(text.size(), 43u); // 256 bits in base64url
        // The alphabet has no '=', so the encoded 32 bytes must carry no padding: 256 / 6 is about
        // 42.7, which rounds up to the 43 characters checked above.
        EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos);
    }
    EXPECT_NE(first.state, second.state);
    EXPECT_NE(first.state, first.codeVerifier);
    EXPECT_NE(first.codeVerifier, second.codeVerifier);
}

// toString(false) drops the query, so it compares only the base address, while toString(true)
// includes the encoded parameters.
TEST(AuthorizationRequestTest, SignInPageCarriesTheWholeAuthoriseAddress)
{
    const auto request = AuthorizationRequest::create();
    const juce::URL service("https://accounts.example");
    const auto login = request.loginUrl(service, "brevant_stowport");

    EXPECT_EQ(login.toString(false), "https://accounts.example/login");
    ASSERT_EQ(login.getParameterNames(), juce::StringArray{"ReturnUrl"});

    const auto authorise = request.authorizeUrl(service, "brevant_stowport");
    // The single ReturnUrl value is the complete authorise address, query included.
    EXPECT_EQ(login.getParameterValues()[0], authorise.toString(true));
    EXPECT_EQ(authorise.toString(false), "https://accounts.example/oauth/connect/authorize");
    // StringArray equality is element by element, so this also fixes the order of the parameters.
    EXPECT_EQ(authorise.getParameterNames(),
              (juce::StringArray{"redirect_uri", "client_id", "response_type", "scope", "state",
                                 "code_challenge", "code_challenge_method"}));
    // The challenge is recomputed from this request's own verifier, so this ties the sent
    // challenge to the stored verifier and checks the fixed localhost redirect.
    EXPECT_EQ(
        authorise.getParameterValues(),
        (juce::StringArray{"http://localhost:4342/callback", "brevant_stowport", "code",
                           "openid offline_access", juce::String(request.state),
                           juce::String(AuthorizationRequest::challengeFor(request.codeVerifier)), "S256"}));
    // The address reaches the launcher as one argument; still, nothing in it is special to a shell.
    EXPECT_FALSE(login.toString(true).containsAnyOf(" \"'$`;|<>\\"));
}

// One row of the request-line table: the raw head, then the expected method, path, code and state.
// An empty string means the line was rejected or the parameter is absent.
struct RequestCase
{
    const char* head;
    const char* method;
    const char* path;
    const char* code;
    const char* state;
};

TEST(CallbackRequestTest, OnlyTheRequestLineIsRead)
{
    // Headers after the first line are ignored, as the Cookie row shows. The first of two
    // duplicate parameters wins. Only the first '=' splits a name from its value. Escapes are
    // decoded. Extra path segments are kept and a fragment is cut off. A line with no HTTP
    // version, with a doubled space, or with no text at all gives empty results everywhere.
    const RequestCase cases[] = {
        {"GET /callback?code=abc&state=xyz HTTP/1.1\r\nHost: localhost\r\n\r\n", "GET", "/callback", "abc",
         "xyz"},
        {"GET /callback?state=s&code=a%2Fb%20c&x=1 HTTP/1.1\r\n\r\n", "GET", "/callback", "a/b c", "s"},
        {"GET /callback?code=first&code=second&state=s HTTP/1.1\r\n\r\n", "GET", "/callback", "first", "s"},
        {"GET /callback?code=a=b&state= HTTP/1.1\r\n\r\n", "GET", "/callback", "a=b", ""},
        {"GET /callback HTTP/1.1\r\nCookie: code=abc\r\n\r\n", "GET", "/callback", "", ""},
        {"POST /callback?code=abc HTTP/1.1\r\n\r\n", "POST", "/callback", "abc", ""},
        {"GET /callback/x?code=abc HTTP/1.1\r\n\r\n", "GET", "/callback/x", "abc", ""},
        {"GET /callback?code=abc#frag HTTP/1.1\r\n\r\n", "GET", "/callback", "abc", ""},
        {"GET /callback?code=abc\r\n\r\n", "", "", "", ""},
        {"GET  /callback?code=abc HTTP/1.1\r\n\r\n", "", "", "", ""},
        {"", "", "", "", ""},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.head);
        const auto request = CallbackRequest::parse(c.head);
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.path, c.path);
        EXPECT_EQ(request.param("code"), c.code);
        EXPECT_EQ(request.param("state"), c.state);
    }
}

TEST(CallbackRequestTest, DecodedParametersKeepEveryByteAndControlCharactersAreFlagged)
{
    struct Case
    {
        const char* head;
        std::string state;
        bool controlCharacters;
    };
    // The NUL case is built with an explicit length of 12 because a plain literal would stop at
    // the \0. The DEL case splits its literal because "\x7fb" would be read as one hex escape. CR,
    // LF, NUL, DEL and a tab in a parameter name are all flagged. A '+' becomes a space, the
    // malformed escapes %zz and a trailing %4 stay literal, and UTF-8 bytes pass through without
    // being flagged.
    const Case cases[] = {
        {"GET /callback?state=abc%00anything&code=c HTTP/1.1\r\n\r\n", std::string("abc\0anything", 12),
         true},
        {"GET /callback?state=abc&code=c%0d%0aSet-Cookie HTTP/1.1\r\n\r\n", "abc", true},
        {"GET /callback?state=abc&x%09=1 HTTP/1.1\r\n\r\n", "abc", true},
        {"GET /callback?state=a%7Fb HTTP/1.1\r\n\r\n",
         "a\x7f"
         "b",
         true},
        {"GET /callback?state=a+b%20c%zz%4 HTTP/1.1\r\n\r\n", "a b c%zz%4", false},
        {"GET /callback?state=%C3%A9t%C3%A9 HTTP/1.1\r\n\r\n", "\xc3\xa9t\xc3\xa9", false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.head);
        const auto request = CallbackRequest::parse(c.head);
        EXPECT_EQ(request.param("state"), c.state);
        EXPECT_EQ(request.controlCharacters, c.controlCharacters);
    }
}

TEST(CallbackRequestTest, HeadEndsAtTheFirstBlankLine)
{
    EXPECT_EQ(CallbackRequest::headLength("GET / HTTP/1.1\r\n"), -1);
    // The length includes the blank line itself: "GET / HTTP/1.1\r\n" is 16 characters, plus
    // "\r\n" makes 18, and the body is left out. -1 means no blank line has been seen yet.
    EXPECT_EQ(CallbackRequest::headLength("GET / HTTP/1.1\r\n\r\nbody"), 18);
    EXPECT_EQ(CallbackRequest::headLength(""), -1);
}

// Expected title name, success and failure logos, and logo link for one client id. The logos are
// pointers so that the comparison uses the library's own constants.
struct PageCase
{
    std::string clientId;
    std::string product;
    const std::string* logoSuccess;
    const std::string* logoFailure;
    std::string link;
};

// The variable is removed in TearDown so that later tests do not see this host.
class ResultPageTest : public ::testing::Test
{
protected:
    void SetUp() override { ::setenv("STOWPORT_WEB_ROOT", "https://www.tonmere.example", 1); }
    void TearDown() override { ::unsetenv("STOWPORT_WEB_ROOT"); }
};

TEST_F(ResultPageTest, ProductDecidesNameLogoAndLink)
{
    namespace A = pz::Features::Account;
    // The trailing '/' is trimmed so that each case can append its own path. Unknown and empty
    // client ids fall back to the generic name, a single logo and the site root.
    const auto maker =
        pz::App::Endpoints::current().makerSite.toString(false).trimCharactersAtEnd("/").toStdString();
    const PageCase cases[] = {
        {"brevant_wqd", "Brevant by Tonmere", &A::wqdSvgDataUri, &A::wqdSvgDataUri,
         "https://www.tonmere.example/wqd"},
        {"brevant_corvel", "Brevant Corvel", &A::corvelSvgDataUri, &A::corvelSvgDataUriRed,
         maker + "/corvel"},
        {"brevant_pennic", "Brevant Pennic", &A::plixSvgDataUri, &A::plixSvgDataUriRed, maker + "/pennic"},
        {"brevant_stowport", "Brevant Stowport", &A::wqdSvgDataUri, &A::wqdSvgDataUri, maker + "/"},
        {"tonmere-web", "Brevant", &A::wqdSvgDataUri, &A::wqdSvgDataUri, maker + "/"},
        {"", "Brevant", &A::wqdSvgDataUri, &A::wqdSvgDataUri, maker + "/"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.clientId);
        // Each client is checked for both outcomes because some of them use a separate failure
        // logo.
        for (const bool succeeded : {true, false})
        {
            const auto page = SignInResultPage::document(c.clientId, succeeded);
            const auto heading = std::string(succeeded ? "Sign-in Successful" : "Sign-in Failed");
            const auto& logo = succeeded ? *c.logoSuccess : *c.logoFailure;
            EXPECT_NE(page.find("<title>" + c.product + " - " + heading + "</title>"), std::string::npos);
            EXPECT_NE(page.find("<a href=\"" + c.link + "\"><img class=\"brevant-logo\" src=\"" + logo +
                                "\" alt=\"Brevant Logo\"></a>"),
                      std::string::npos);
            EXPECT_NE(page.find("<h1>" + heading + "</h1>"), std::string::npos);
        }
    }
}

TEST_F(ResultPageTest, OutcomeDecidesMessageAndColours)
{
    const auto success = SignInResultPage::reply("brevant_stowport", true);
    const auto failure = SignInResultPage::reply("brevant_stowport", false);

    for (const auto* page : {&success, &failure})
    {
        // rfind with position 0 only matches at the start, so this is a prefix check.
        EXPECT_EQ(page->rfind(
                      "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=UTF-8\r\n\r\n<!DOCTYPE html>", 0),
                  0u);
        // 17 bytes for the status line, 40 for the Content-Type line and 2 for the blank line make
        // 59.
        EXPECT_EQ(std::string(SignInResultPage::httpHead).size(), 59u);
        EXPECT_NE(page->find("<html lang=\"en\">"), std::string::npos);
        EXPECT_NE(page->find("background: #000; color: #fff;"), std::string::npos);
        EXPECT_NE(
            page->find(
                "content=\"An accessible music creation tool to enhance and simplify modern workflows.\""),
            std::string::npos);
    }

    EXPECT_NE(success.find(
                  "<p>You have successfully signed in to Brevant Stowport. You may close this window.</p>"),
              std::string::npos);
    EXPECT_NE(
        success.find(".container { padding: 0; max-width: 40rem; margin-left: auto; margin-right: auto; "
                     "background: #1C2D1A; }"),
        std::string::npos);
    EXPECT_NE(success.find("color: #1C2D1A; background: #35E081;"), std::string::npos);

    EXPECT_NE(
        failure.find("<p>There's a problem with signing in, which might be caused by network issues.<br><br> "
                     "Please close this browser window and try logging in again.  If you keep having "
                     "trouble, please check your firewall settings.</p>"),
        std::string::npos);
    EXPECT_NE(failure.find("background: #560E32; }"), std::string::npos);
    EXPECT_NE(failure.find("color: #560E32; background: #FE585D;"), std::string::npos);
    // The success accent colour must not appear on the failure page.
    EXPECT_EQ(failure.find("#35E081"), std::string::npos);
}

} // namespace
} // namespace stowport::test
