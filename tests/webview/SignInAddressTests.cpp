// Which addresses the embedded sign-in shows, catches, hands to the system browser or refuses.

#include "app/Endpoints.h"
#include "platform/windows/SignInNavigation.h"
#include "tnapi/ApiClient.h"
#include "tnapi/OauthDomainWhiteList.h"

#include <gtest/gtest.h>

namespace stowport::test
{
namespace
{

namespace WhiteList = pz::TNAPI::OauthDomainWhiteList;
using pz::Features::Account::SignInNavigation;
using pz::TNAPI::ApiClient;
using Verdict = SignInNavigation::Verdict;

struct AddressCase
{
    const char* url;
    bool allowed;
};

TEST(SignInHostCheck, AllowsOnlySecureAddressesOnTheListedHostsAndBelowThem)
{
    const AddressCase cases[] = {
        {"https://account.tonmere.example/login?ReturnUrl=%2Foauth", true},
        {"https://account.tonmere.example", true},
        {"https://account.tonmere.example:443/x", true},
        {"https://account.tonmere.example:8443/x", true}, // a port does not change the host
        {"https://eu.account.tonmere.example/", true},    // beneath a listed host
        {"https://ACCOUNT.Tonmere.EXAMPLE/Login", true},  // host names have no case
        {"HTTPS://account.tonmere.example/", true},
        {"https://account.tonmere.example./", true}, // the same name, fully qualified
        {"https://www.facebook.example/dialog", true},
        {"https://accounts.google.example/o/oauth2", true},
        {"https://appleid.apple.example/auth", true},
        {"https://appleid.tonmere.example/", true},
        // lookalikes: the listed name inside a longer one, or only in the path or query
        {"https://account.tonmere.example.evil.test/", false},
        {"https://evilaccount.tonmere.example/", false},
        {"https://xfacebook.example/", false},
        {"https://evil.test/account.tonmere.example", false},
        {"https://evil.test/?next=https://account.tonmere.example/", false},
        {"https://evil.test#account.tonmere.example", false},
        // user-info: the host is what follows "@", and no sign-in page needs one
        {"https://account.tonmere.example@evil.test/", false},
        {"https://evil.test@account.tonmere.example/", false},
        {"https://user:pass@account.tonmere.example/", false},
        {"https://account.tonmere.example\\@evil.test/", false},
        // schemes
        {"http://account.tonmere.example/", false},
        {"ftp://account.tonmere.example/", false},
        {"javascript://account.tonmere.example/%0aalert(1)", false},
        {"file:///account.tonmere.example", false},
        {"data:text/html,account.tonmere.example", false},
        {"account.tonmere.example", false},
        {"//account.tonmere.example/", false},
        // malformed hosts and ports
        {"https://account.tonmere.example../", false},
        {"https://account..tonmere.example/", false},
        {"https://account.tonmere.example:99999/", false},
        {"https://account.tonmere.example:44x/", false},
        {"https://acc%6Funt.tonmere.example/", false},
        {"https:// account.tonmere.example/", false},
        {"", false},
        {"about:blank", false},
    };

    for (const auto& c : cases)
        EXPECT_EQ(ApiClient::IsOauthDomainWhiteListed(c.url), c.allowed) << c.url;
}

TEST(SignInHostCheck, PlainHttpOnlyOnLoopbackAndEmptyEntriesAllowNothing)
{
    const std::vector<std::string> domains = {"", "127.0.0.1", "  ", "localhost", "Accounts.Example."};

    const AddressCase cases[] = {
        {"http://127.0.0.1:43121/login", true},
        {"http://localhost:4342/anything", true},
        {"https://accounts.example/", true}, // entries have neither case nor a trailing dot
        {"https://sso.accounts.example/", true},
        {"http://accounts.example/", false}, // http is for loopback only
        {"https://elsewhere.test/", false},  // the empty entries match nothing
        {"http://127.0.0.1.evil.test/", false},
        {"http://[::1]:8080/", false}, // loopback, but not listed
    };

    for (const auto& c : cases)
        EXPECT_EQ(WhiteList::allows(c.url, domains), c.allowed) << c.url;

    EXPECT_FALSE(WhiteList::allows("https://anything.test/", {"", ""}));
    EXPECT_FALSE(WhiteList::allows("https://anything.test/", {}));
}

TEST(SignInHostCheck, ParsesTheHostPortPathAndQuery)
{
    const auto address = WhiteList::parse("HTTPS://Sub.Example.:8443/a/b?x=1&y=2#frag");
    ASSERT_TRUE(address.valid);
    EXPECT_EQ(address.scheme, "https");
    EXPECT_EQ(address.host, "sub.example");
    EXPECT_EQ(address.port, 8443);
    EXPECT_EQ(address.path, "/a/b");
    EXPECT_EQ(address.query, "x=1&y=2");

    const auto ipv6 = WhiteList::parse("http://[::1]:4342");
    ASSERT_TRUE(ipv6.valid);
    EXPECT_EQ(ipv6.host, "[::1]");
    EXPECT_EQ(ipv6.path, "/");
    EXPECT_TRUE(WhiteList::isLoopbackHost(ipv6.host));
}

class SignInNavigationTest : public ::testing::Test
{
protected:
    SignInNavigation::Rules rules()
    {
        SignInNavigation::Rules r;
        r.allowedDomains = WhiteList::Domains;
        r.mainWebHost = "www.tonmere.example";
        r.state = "the-state";
        return r;
    }

    SignInNavigation navigation{rules()};
};

TEST_F(SignInNavigationTest, TheRedirectCountsOnlyAtTheExactCallbackWithTheAttemptsState)
{
    const auto right = navigation.judge("http://localhost:4342/callback?code=abc%2B1&state=the-state");
    EXPECT_EQ(right.verdict, Verdict::signInRedirect);
    EXPECT_EQ(right.code, "abc+1");
    EXPECT_TRUE(right.error.empty());

    const auto first = navigation.judge("http://localhost:4342/callback?state=the-state&code=one&code=two");
    EXPECT_EQ(first.code, "one");

    const auto denied =
        navigation.judge("http://localhost:4342/callback?error=access_denied&state=the-state");
    EXPECT_EQ(denied.verdict, Verdict::signInRedirect);
    EXPECT_EQ(denied.error, "access_denied");
    EXPECT_TRUE(denied.code.empty());

    const auto empty = navigation.judge("http://localhost:4342/callback?code=&state=the-state");
    EXPECT_EQ(empty.verdict, Verdict::signInRedirect);
    EXPECT_TRUE(empty.code.empty());

    // Another state, none, or the callback somewhere else: not this attempt's redirect, and nothing
    // that carries a code is handed on to anyone.
    for (const char* url : {"http://localhost:4342/callback?code=abc&state=other",
                            "http://localhost:4342/callback?code=abc&state=the-state-2",
                            "http://localhost:4342/callback?code=abc&state=",
                            "http://localhost:4342/callback?code=abc", "http://localhost:4342/callback"})
        EXPECT_EQ(navigation.judge(url).verdict, Verdict::refuse) << url;

    for (const char* url : {"http://localhost:4342/callbackx?code=abc&state=the-state",
                            "http://localhost:4343/callback?code=abc&state=the-state",
                            "https://localhost:4342/callback?code=abc&state=the-state",
                            "http://127.0.0.1:4342/callback?code=abc&state=the-state",
                            "http://LOCALHOST:4342/callback?code=abc&state=the-state",
                            "http://localhost:4342/other?code=abc&state=the-state"})
        EXPECT_NE(navigation.judge(url).verdict, Verdict::signInRedirect) << url;
}

TEST_F(SignInNavigationTest, AnAttemptWithoutStateTakesNoRedirect)
{
    auto r = rules();
    r.state.clear();
    const SignInNavigation stateless(r);
    EXPECT_EQ(stateless.judge("http://localhost:4342/callback?code=abc&state=").verdict, Verdict::refuse);
    EXPECT_EQ(stateless.judge("http://localhost:4342/callback?code=abc").verdict, Verdict::refuse);
}

TEST_F(SignInNavigationTest, SignInPagesStayOtherWebPagesGoToTheBrowserTheRestIsRefused)
{
    const struct
    {
        const char* url;
        Verdict verdict;
    } cases[] = {
        {"https://account.tonmere.example/login", Verdict::load},
        {"https://www.tonmere.example/reset-password?token=1", Verdict::load},
        {"https://www.tonmere.example/account/reset-password", Verdict::load},
        {"https://www.tonmere.example/help", Verdict::openInBrowser},
        {"http://www.tonmere.example/reset-password", Verdict::openInBrowser}, // not over TLS
        {"https://www.tonmere.example.evil.test/reset-password", Verdict::openInBrowser},
        {"https://www.brevant.example/privacy", Verdict::openInBrowser},
        {"about:blank#x", Verdict::refuse},
        {"about:blank?x", Verdict::refuse},
        {"mailto:support@tonmere.example", Verdict::refuse},
        {"file:///etc/passwd", Verdict::refuse},
        {"javascript:alert(1)", Verdict::refuse},
        {"smb://server/share", Verdict::refuse},
        {"https://user@www.brevant.example/", Verdict::refuse},
        // this machine's services: only the attempt's own redirect is taken from there
        {"http://localhost:4342/other?code=abc", Verdict::refuse},
        {"http://LOCALHOST:4342/callback?code=abc&state=the-state", Verdict::refuse},
        {"http://localhost.:4342/callback?code=abc&state=the-state", Verdict::refuse},
        {"http://127.0.0.1:4342/callback?code=abc&state=the-state", Verdict::refuse},
        {"https://127.0.0.2:8443/admin", Verdict::refuse},
        {"http://[::1]:631/", Verdict::refuse},
    };

    for (const auto& c : cases)
        EXPECT_EQ(navigation.judge(c.url).verdict, c.verdict) << c.url;
}

TEST_F(SignInNavigationTest, OnlySignInPagesMayLeaveForTheBrowserFromANewWindow)
{
    EXPECT_TRUE(navigation.mayOpenNewWindow("https://accounts.google.example/signin"));
    EXPECT_FALSE(navigation.mayOpenNewWindow("https://www.brevant.example/privacy"));
    EXPECT_FALSE(navigation.mayOpenNewWindow("http://account.tonmere.example/"));
    EXPECT_FALSE(navigation.mayOpenNewWindow("file:///etc/passwd"));
    EXPECT_FALSE(navigation.mayOpenNewWindow("custom-scheme://account.tonmere.example/"));
}

TEST(SignInNavigationRules, TheConfiguredAccountServiceAndWebRootJoinTheRules)
{
    auto endpoints = pz::App::Endpoints::defaults();
    endpoints.webRoot = juce::URL("https://Www.Parent.Test");
    const auto rules = SignInNavigation::rulesFor(endpoints, juce::URL("http://127.0.0.1:5123"), "s");

    EXPECT_EQ(rules.mainWebHost, "www.parent.test");
    EXPECT_EQ(rules.state, "s");
    ASSERT_EQ(rules.allowedDomains.size(), WhiteList::Domains.size() + 1);
    EXPECT_EQ(rules.allowedDomains.back(), "127.0.0.1");

    const SignInNavigation navigation(rules);
    EXPECT_EQ(navigation.judge("http://127.0.0.1:5123/login?ReturnUrl=x").verdict, Verdict::load);
    EXPECT_EQ(navigation.judge("https://account.tonmere.example/").verdict, Verdict::load);
}

} // namespace
} // namespace stowport::test
