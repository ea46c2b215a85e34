/*
 * Drives the client's authorization-code exchange against the demo service and checks what the
 * client stores and which events it emits. `authorise` walks the authorise step as a browser would
 * and parses the callback for the code. `exchangeOnWorker` then runs ApiClient's exchange on a
 * separate thread and pumps the message thread, so posted events arrive before the assertions run.
 * The service, the recorded events and the stored-token helpers all come from the
 * AccountServiceTest base.
 */
#include "SignInTestSupport.h"

#include "features/account/AuthorizationRequest.h"
#include "features/account/CallbackRequest.h"

#include <thread>

using pz::Features::Account::AuthorizationRequest;
using stowport::demo::AccountRoutes;

namespace stowport::test
{
namespace
{

class CodeExchangeTest : public AccountServiceTest
{
protected:
    /** Goes through the demo's authorise step as the browser would; returns the code it hands out. */
    std::string authorise(AuthorizationRequest const& request)
    {
        const auto address =
            request.authorizeUrl(juce::URL(juce::String(service.baseUrl())), "brevant_stowport");
        // The full URL is cut down to path and query, since the httplib client is already bound to
        // the host and port.
        const auto target =
            address.toString(true).fromFirstOccurrenceOf(juce::String(service.baseUrl()), false, false);

        httplib::Client client("127.0.0.1", service.port());
        client.set_follow_location(false);
        const auto response = client.Get(target.toRawUTF8());
        // No response or a non-302 reply yields an empty code; the tests then check for it or pass
        // it on.
        if (!response || response->status != 302)
            return {};

        const auto location = response->get_header_value("Location");
        // Only the part from "/callback" onward is fetched through FakeBrowser, whatever host the
        // Location names.
        const auto callback = location.substr(location.find("/callback"));
        return pz::Features::Account::CallbackRequest::parse(FakeBrowser::get(callback)).param("code");
    }

    /** Runs the exchange on a worker, as the sign-in does, and lets the message thread catch up. */
    std::string exchangeOnWorker(std::string const& code, std::string const& verifier,
                                 std::function<bool()> abandoned = {})
    {
        std::string token;
        std::thread worker(
            [&] {
                token =
                    ApiClient::instance().RequestAccessTokenWithAuthorizationCode(code, verifier, abandoned);
            });
        // The join must come first: the worker writes `token` by reference. `pumpFor(100)` then
        // lets events queued for the message thread run.
        worker.join();
        pumpFor(100);
        return token;
    }
};

TEST_F(CodeExchangeTest, CodeWithItsVerifierSignsTheUserIn)
{
    const auto request = AuthorizationRequest::create();
    const auto code = authorise(request);
    ASSERT_FALSE(code.empty());

    const auto token = exchangeOnWorker(code, request.codeVerifier);

    const auto user = AccountRoutes::demoUser();
    EXPECT_FALSE(token.empty());
    EXPECT_EQ(storedAccessToken(), token);
    EXPECT_FALSE(storedRefreshToken().empty());
    EXPECT_EQ(ApiClient::instance().getStoredUserId(), user.id);
    EXPECT_EQ(ApiClient::instance().getStoredUserName(), user.name);
    // Exactly two events are expected, a refresh and then a login carrying the demo user's name
    // and id.
    EXPECT_EQ(events.all(), (std::vector<std::string>{"refresh", "login " + user.name + "  " + user.id}));
    EXPECT_TRUE(events.allOnMessageThread.load());

    // The lookup by id and the profile both went out with the new token.
    const auto lookups = service.requestsTo("/api/v1.3/users/" + user.id);
    // Exactly one lookup by id is expected, and it must carry the new token as a Bearer header.
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(lookups[0].header("Authorization"), "Bearer " + token);
    EXPECT_EQ(service.requestsTo("/api/v1.3/me").size(), 1u);
}

struct FailureCase
{
    const char* name;
    AccountRoutes::TokenFailure failure;
    bool wrongVerifier;
    int result;
};

TEST_F(CodeExchangeTest, RefusedExchangeLeavesTheUserSignedOut)
{
    using F = AccountRoutes::TokenFailure;
    // The last column is the expected `getLastResult`: the HTTP status for the refusals, 1 for the
    // non-JSON reply and 8 for error code 8.
    const FailureCase cases[] = {
        {"wrong verifier", F::None, true, 400},       {"invalid grant", F::InvalidGrant, false, 400},
        {"server error", F::ServerError, false, 503}, {"not JSON", F::NotJson, false, 1},
        {"error code 8", F::ErrorCode8, false, 8},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        service.account().setTokenFailure(c.failure);
        // An old refresh token is stored first, so the check below shows that a refused exchange
        // clears it.
        ApiClient::instance().SetRefreshToken("old-refresh");
        const auto request = AuthorizationRequest::create();
        const auto code = authorise(request);

        const auto token =
            exchangeOnWorker(code, c.wrongVerifier ? request.codeVerifier + "x" : request.codeVerifier);

        EXPECT_TRUE(token.empty());
        EXPECT_TRUE(storedRefreshToken().empty());
        EXPECT_TRUE(storedAccessToken().empty());
        EXPECT_EQ(ApiClient::instance().getLastResult(), c.result);
        EXPECT_TRUE(events.all().empty());
    }
}

TEST_F(CodeExchangeTest, UserLookupFailureKeepsTheSignIn)
{
    service.account().setUserFailure(AccountRoutes::UserFailure::ServerError);
    const auto request = AuthorizationRequest::create();

    const auto token = exchangeOnWorker(authorise(request), request.codeVerifier);

    const auto user = AccountRoutes::demoUser();
    EXPECT_FALSE(token.empty());
    EXPECT_TRUE(ApiClient::instance().getStoredUserName().empty());
    EXPECT_EQ(ApiClient::instance().getStoredUserId(), user.id);
    // With the user lookup failing, the name is empty, which leaves three spaces between "login"
    // and the id.
    EXPECT_EQ(events.all(), (std::vector<std::string>{"refresh", "login   " + user.id}));
}

TEST_F(CodeExchangeTest, AbandonedExchangeStoresAndTellsNothing)
{
    const auto request = AuthorizationRequest::create();

    // The abandoned check always answers true. The token request still goes out once, but nothing
    // is stored and no event is emitted.
    const auto token = exchangeOnWorker(authorise(request), request.codeVerifier, [] { return true; });

    EXPECT_TRUE(token.empty());
    EXPECT_TRUE(storedRefreshToken().empty());
    EXPECT_TRUE(ApiClient::instance().getStoredUserId().empty());
    EXPECT_TRUE(events.all().empty());
    EXPECT_EQ(service.requestsTo("/oauth/connect/token").size(), 1u);
}

} // namespace
} // namespace stowport::test
