/*
 * Tests of the API client's token handling against the demo service: how replies set the result
 * code, message and stored tokens, how the refresh-token grant ends for each failure, that the
 * token lock is neither held over the network nor while listeners run, when headers, sign-in
 * requests, user lookups and profile fetches happen, how id tokens yield their subject, where
 * request parameters travel for each HTTP method, and when the internet counts as reachable. Each
 * test drives the fixture's api(), the demo service and the login recorder, and reads back what
 * the service received and what the recorder collected.
 */
#include "harness/ApiClientTestSupport.h"

#include "tnapi/Networking.h"

#include <future>
#include <thread>

using stowport::demo::AccountRoutes;
using stowport::demo::DemoService;

namespace stowport::test
{
namespace
{

// --- reply interpretation ----------------------------------------------------------------------

struct ReplyCase
{
    // The body and status are fed straight to getWebApiResponse; result and message are the
    // expected last result and last message, and the two flags say whether each stored token
    // should survive that reply.
    const char* body;
    int status;
    int result;
    const char* message;
    bool refreshKept;
    bool accessKept;
};

TEST_F(ApiClientTest, RepliesGiveResultCodesMessagesAndClearTokens)
{
    // Worked examples: errorCode 8 under status 200 gives result 8 and clears both tokens,
    // errorCode 203 under status 500 keeps 500 and both tokens, and a body that is not a JSON
    // object gives result 1 with the body itself as the message.
    const ReplyCase cases[] = {
        {R"({"id":"42"})", 200, 200, "", true, true},
        {R"({"errorCode":0})", 401, 401, "", true, false},
        {R"({"errorCode":8})", 200, 8, "", false, false},
        {R"({"errorCode":6,"message":"expired"})", 200, 6, "expired", false, false},
        {R"({"errorCode":203})", 500, 500, "", true, true},
        {R"({"errorCode":9,"message":"","error":"token gone"})", 200, 9, "token gone", true, false},
        {R"({"error":"invalid_grant"})", 400, 400, "invalid_grant", false, false},
        {R"({"errorCode":403,"message":"no"})", 200, 403, "no", true, true},
        {"<html>down</html>", 200, 1, "<html>down</html>", true, true},
        {"", 200, 1, "", true, true},
        {"null", 200, 1, "null", true, true},
        {R"([1,2])", 204, 204, "", true, true},
        {R"({})", 0, 0, "", true, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.body) + " / " + std::to_string(c.status));
        // Both tokens are set again for each case, so a token cleared by an earlier case cannot
        // make a later one pass.
        api().SetRefreshToken("refresh");
        api().SetAccessToken("access");

        api().getWebApiResponse(c.body, c.status);

        EXPECT_EQ(api().getLastResult(), c.result);
        EXPECT_EQ(api().getLastMessage(), juce::String(c.message));
        EXPECT_EQ(api().getStoredRefreshToken().empty(), !c.refreshKept);
        EXPECT_EQ(api().getStoredAccessToken().empty(), !c.accessKept);
    }
}

// --- refresh-token grant -----------------------------------------------------------------------

struct RefreshCase
{
    // The failure is what the demo account service answers to the token request; result is the
    // client's expected last result afterwards.
    const char* name;
    AccountRoutes::TokenFailure failure;
    bool gotToken;
    bool refreshKept;
    int result;
};

TEST_F(ApiClientTest, RefreshOutcomesKeepTheAccountUnlessItWasRejected)
{
    // A refusal ends the session; a failure that says nothing about the account keeps the
    // refresh token for a later try.
    using F = AccountRoutes::TokenFailure;
    const RefreshCase cases[] = {
        {"accepted", F::None, true, true, 200},
        {"invalid grant", F::InvalidGrant, false, false, 400},
        {"unauthorised client", F::Unauthorized, false, false, 401},
        {"forbidden", F::Forbidden, false, false, 403},
        {"error code 8", F::ErrorCode8, false, false, 8},
        {"not JSON (a captive portal)", F::NotJson, false, true, 1},
        {"server error", F::ServerError, false, true, 503},
        {"no access token", F::NoAccessToken, false, true, 200},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        service.account().setTokenFailure(c.failure);
        // A fresh refresh token is issued for each case, and the access token and the recorder are
        // emptied, so only this refresh can store or report an access token.
        const auto refresh = signInDemoUser();
        api().SetAccessToken({});
        login.accessTokens.clear();

        const auto access = api().RequestAccessTokenWithRefreshToken(refresh);

        EXPECT_EQ(!access.empty(), c.gotToken);
        EXPECT_EQ(api().getStoredAccessToken(), access);
        EXPECT_EQ(api().getStoredRefreshToken().empty(), !c.refreshKept);
        EXPECT_EQ(api().getLastResult(), c.result);
        EXPECT_EQ(login.accessTokens.size(), c.gotToken ? 1u : 0u);
    }
}

TEST_F(ApiClientTest, RefreshWithoutAnyReplyKeepsTheRefreshToken)
{
    // The web root answers, the account service's port is closed.
    juce::StreamingSocket socket;
    // Binding to port 0 takes a free loopback port; closing the socket at once leaves nothing
    // listening there, so the refresh's connection is refused.
    ASSERT_TRUE(socket.createListener(0, "127.0.0.1"));
    const auto closed = "http://127.0.0.1:" + std::to_string(socket.getBoundPort());
    socket.close();
    ::setenv("STOWPORT_ACCOUNT_URL", closed.c_str(), 1);
    // The fixture rereads the endpoints here, so the changed account URL takes effect.
    useConfiguredEndpoints();

    // With no reply at all, the expected result is 1 and the refresh token is kept, as with other
    // failures that say nothing about the account.
    const auto refresh = signInDemoUser();
    EXPECT_TRUE(api().RequestAccessTokenWithRefreshToken(refresh).empty());
    EXPECT_EQ(api().getLastResult(), 1);
    EXPECT_EQ(api().getStoredRefreshToken(), refresh);
}

TEST_F(ApiClientTest, RefreshIsNotSentWhileTheInternetIsUnreachable)
{
    const auto refresh = signInDemoUser();
    // The unreachable web root alone must stop the refresh: the token route must see no request at
    // all.
    service.setRootMode(DemoService::RootMode::Unavailable);

    EXPECT_TRUE(api().RequestAccessTokenWithRefreshToken(refresh).empty());
    EXPECT_TRUE(service.requestsTo("/oauth/connect/token").empty());
    EXPECT_EQ(api().getStoredRefreshToken(), refresh);
}

TEST_F(ApiClientTest, RefreshFormCarriesItsParametersInOrder)
{
    api().SetClientId("brevant_stowport");
    api().SetClientSecret("secret-value");
    const auto refresh = signInDemoUser();

    ASSERT_FALSE(api().RequestAccessTokenWithRefreshToken(refresh).empty());

    const auto sent = service.requestsTo("/oauth/connect/token");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].header("Cache-Control"), "no-cache");
    const std::vector<std::pair<std::string, std::string>> expected{{"grant_type", "refresh_token"},
                                                                    {"client_id", "brevant_stowport"},
                                                                    {"client_secret", "secret-value"},
                                                                    {"refresh_token", refresh}};
    // paramOrder holds the form fields in the order they were sent, so this checks order as well
    // as values.
    EXPECT_EQ(sent[0].paramOrder, expected);

    // The password form's sign-ins refresh as the account service's own client, with the
    // program's secret.
    api().loginFlow = 0;
    api().SetAccessToken({});
    api().SetClientSecret(stowport::demo::AccountRoutes::passwordClientSecret());
    ASSERT_FALSE(api().RequestAccessTokenWithRefreshToken(refresh).empty());
    EXPECT_EQ(service.requestsTo("/oauth/connect/token").back().param("client_id"), "tonmere");
}

TEST_F(ApiClientTest, TokensCanBeReadWhileARefreshIsOnTheWire)
{
    const auto refresh = signInDemoUser();
    // Holding the token replies keeps the refresh waiting on the wire, so the second thread's read
    // happens while the refresh is in progress.
    service.account().holdTokenReplies();

    auto refreshing =
        std::async(std::launch::async, [] { return ApiClient::instance().GetAuthCredentials(); });
    ASSERT_TRUE(pumpUntil([this] { return service.account().heldTokenRequests() == 1; }, 10000));

    auto reading = std::async(std::launch::async,
                              []
                              {
                                  ApiClient::instance().SetUserName("someone else");
                                  return ApiClient::instance().getStoredRefreshToken();
                              });
    // If the token lock were held over the network call, the read would still be waiting after
    // these 3 seconds.
    const bool readWhileHeld = reading.wait_for(std::chrono::seconds(3)) == std::future_status::ready;

    // Released before the expectations, so a failed read still lets the refreshing future finish
    // and get() return.
    service.account().releaseTokenReplies();
    EXPECT_TRUE(readWhileHeld);
    EXPECT_EQ(reading.get(), refresh);
    EXPECT_TRUE(refreshing.get());
}

TEST_F(ApiClientTest, ListenersAreCalledWithoutTheTokenLock)
{
    const auto refresh = signInDemoUser();

    bool otherThreadGotIn = false;
    // The listener asks another thread for the access token and waits up to 3 seconds; that only
    // succeeds if the client calls listeners after releasing its token lock.
    login.onAccessToken = [&otherThreadGotIn]
    {
        auto other =
            std::async(std::launch::async, [] { return ApiClient::instance().getStoredAccessToken(); });
        otherThreadGotIn = other.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
    };

    EXPECT_FALSE(api().RequestAccessTokenWithRefreshToken(refresh).empty());
    EXPECT_TRUE(otherThreadGotIn);
}

// --- headers, sign-in requests and credentials ---------------------------------------------------

TEST_F(ApiClientTest, HeadersWithoutAnAccessTokenAreEmptyAndSendNothing)
{
    signInDemoUser();
    // With false no refresh is tried, so without an access token the headers are empty and nothing
    // reaches the service.
    EXPECT_EQ(api().getRequestHeaders(false), juce::String());
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(ApiClientTest, HeadersCarryTheRefreshedBearerToken)
{
    signInDemoUser();
    const auto headers = api().getRequestHeaders(true);
    EXPECT_EQ(headers, "Cache-Control: no-cache\r\nAuthorization: Bearer " +
                           juce::String(api().getStoredAccessToken()));
    EXPECT_TRUE(login.signInRequests.empty());
}

TEST_F(ApiClientTest, HeadersWithoutTokensAskForASignInOnTheMessageThread)
{
    // Called on the message thread the sign-in request is recorded at once, with -1; called from
    // another thread it is posted, hence the pump.
    EXPECT_EQ(api().getRequestHeaders(true), juce::String());
    EXPECT_EQ(login.signInRequests, std::vector<int>{-1});

    std::thread([] { ApiClient::instance().getRequestHeaders(true); }).join();
    ASSERT_TRUE(pumpUntil([this] { return login.signInRequests.size() == 2; }));
    EXPECT_EQ(login.signInRequests[1], -1);
    EXPECT_TRUE(login.signInOnMessageThread[1]);
}

TEST_F(ApiClientTest, AServerErrorDuringTheRefreshAsksForNoSignIn)
{
    signInDemoUser();
    service.account().setTokenFailure(AccountRoutes::TokenFailure::ServerError);
    // A server error during the refresh gives empty headers but neither asks for a sign-in nor
    // drops the refresh token.
    EXPECT_EQ(api().getRequestHeaders(true), juce::String());
    EXPECT_TRUE(login.signInRequests.empty());
    EXPECT_FALSE(api().getStoredRefreshToken().empty());
}

TEST_F(ApiClientTest, CredentialsNeedAUserIdAndAreNotRefreshedTwice)
{
    signInDemoUser();
    api().SetUserId({});

    // The first call fails for the missing user id after one token request; the second call sends
    // none, and once the id is set the call succeeds without a new request either.
    EXPECT_FALSE(api().GetAuthCredentials());
    EXPECT_FALSE(api().GetAuthCredentials());
    EXPECT_EQ(service.requestsTo("/oauth/connect/token").size(), 1u);

    api().SetUserId(AccountRoutes::demoUser().id);
    EXPECT_TRUE(api().GetAuthCredentials());
    EXPECT_EQ(service.requestsTo("/oauth/connect/token").size(), 1u);
}

TEST_F(ApiClientTest, SignOutClearsTheTokensAndTellsTheListeners)
{
    signInDemoUser();
    api().SetAccessToken("access");
    api().SignOut();
    EXPECT_TRUE(api().getStoredRefreshToken().empty());
    EXPECT_TRUE(api().getStoredAccessToken().empty());
    EXPECT_EQ(login.signOuts, 1);
}

TEST_F(ApiClientTest, CompletionStatusIsPostedToTheMessageThread)
{
    // The status is posted, so nothing is recorded until the message thread runs.
    api().SetAuthCompletionStatus(401, 3);
    EXPECT_TRUE(login.attempts.empty());
    ASSERT_TRUE(pumpUntil([this] { return !login.attempts.empty(); }));
    EXPECT_EQ(login.attempts[0], std::make_pair(401, 3));
}

// --- users and profile ---------------------------------------------------------------------------

struct LookupCase
{
    std::string name;
    std::string id;
};

TEST_F(ApiClientTest, UserNamesStayOnePathSegment)
{
    // Names with a slash, "?", "#" and a name that is just ".." must each be sent as one path
    // segment.
    service.account().addUser({"id-ann", "ann/lee?x#1", "pw", "ann@brevant.example"});
    service.account().addUser({"id-dots", "..", "pw", "dots@brevant.example"});
    const auto demo = AccountRoutes::demoUser();

    // "../me" must not become a lookup of "/api/v1.3/me"; the service records it under the literal
    // path checked below.
    const LookupCase cases[] = {
        {demo.name, demo.id}, {"ann/lee?x#1", "id-ann"}, {"..", "id-dots"}, {"../me", ""}, {"nobody", ""},
    };

    signInDemoUser();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A stale id is set first so each case proves the stored id is replaced, with an empty one
        // when the name is not found.
        api().SetUserId("stale");
        EXPECT_EQ(api().RequestUserIdWithUserName(c.name), c.id);
        EXPECT_EQ(api().getStoredUserId(), c.id);
    }

    // The bearer token never went anywhere but the user lookup.
    EXPECT_TRUE(service.requestsTo("/api/v1.3/me").empty());
    EXPECT_EQ(service.requestsTo("/api/v1.3/users/../me").size(), 1u);
}

TEST_F(ApiClientTest, UserIdIsLookedUpByNameOrASignInIsRequested)
{
    signInDemoUser();
    api().SetUserId({});
    EXPECT_EQ(api().GetUserId(), AccountRoutes::demoUser().id);
    EXPECT_TRUE(login.signInRequests.empty());

    api().SetUserId({});
    api().SetUserName("nobody");
    // An unknown name leaves the id empty and asks for one sign-in, with -1.
    EXPECT_EQ(api().GetUserId(), "");
    EXPECT_EQ(login.signInRequests, std::vector<int>{-1});
}

TEST_F(ApiClientTest, ProfileIsFetchedOnlyWithAnAccessToken)
{
    // Without an access token the profile request sends nothing and delivers no profile.
    api().RequestUserProfileInfo();
    EXPECT_TRUE(service.requests().empty());
    EXPECT_TRUE(login.profiles.empty());

    api().SetAccessToken(service.account().issueAccessToken(AccountRoutes::demoUser().id));
    api().RequestUserProfileInfo();
    ASSERT_EQ(login.profiles.size(), 1u);
    EXPECT_NE(login.profiles[0].find("\"username\":\"demo.user\""), std::string::npos);
    ASSERT_EQ(service.requestsTo("/api/v1.3/me").size(), 1u);
}

struct IdTokenCase
{
    const char* name;
    std::string token;
    std::string sub;
};

// Standard base64 with "+" and "/" swapped for "-" and "_" and the trailing "=" removed gives the
// URL-safe form used in id-token payloads.
std::string base64UrlOf(const std::string& text)
{
    return juce::Base64::toBase64(text.data(), text.size())
        .replaceCharacter('+', '-')
        .replaceCharacter('/', '_')
        .trimCharactersAtEnd("=")
        .toStdString();
}

TEST_F(ApiClientTest, IdTokensGiveTheirSubject)
{
    // These claims encode to a payload with both "-" and "_" and no padding.
    const std::string claims = R"({"sub":"ab>>?c","n":"~~~~"})";
    const auto payload = base64UrlOf(claims);
    ASSERT_NE(payload.find_first_of("-_"), std::string::npos);

    // Only the subject of the middle part counts: an empty signature still decodes, while a token
    // with one dot or none gives an empty subject.
    const IdTokenCase cases[] = {
        {"url alphabet", "h." + payload + ".s", "ab>>?c"},
        {"no signature", "h." + payload + ".", "ab>>?c"},
        {"no sub", "h." + base64UrlOf(R"({"name":"x"})") + ".s", ""},
        {"one dot", "h." + payload, ""},
        {"empty", "", ""},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ApiClient::GetUserIdWithIdToken(c.token), c.sub);
    }
}

/** Answers one request on a loopback socket and keeps its raw text. */
class RawRequestCatcher
{
public:
    // Binds a free loopback port and starts a thread that accepts a single connection, reads one
    // whole request, keeps its text and answers 200 with the body "{}".
    RawRequestCatcher()
    {
        listener.createListener(0, "127.0.0.1");
        thread = std::thread(
            [this]
            {
                // Closing the listener makes this return null, which lets the destructor join a
                // thread whose catcher never received a request.
                std::unique_ptr<juce::StreamingSocket> client(listener.waitForNextConnection());
                if (client == nullptr)
                    return;
                std::string text;
                char buffer[4096];
                // Reading stops after 2 seconds without data, on a closed connection, or once the
                // headers and the declared body have all arrived.
                while (client->waitUntilReady(true, 2000) == 1)
                {
                    const int n = client->read(buffer, sizeof(buffer), false);
                    if (n <= 0)
                        break;
                    text.append(buffer, static_cast<size_t>(n));
                    const auto end = text.find("\r\n\r\n");
                    // The header name is found in a lowercased copy, since it may come in any
                    // case; the headers are ASCII, so positions in both strings match.
                    const auto lower = juce::String(text).toLowerCase().toStdString();
                    const auto lengthAt = lower.find("content-length: ");
                    // 16 is the length of "content-length: "; stoul reads the digits and stops at
                    // the line end, so "Content-Length: 3" with body "a=1" ends the loop once the
                    // body's 3 bytes follow the blank line.
                    const auto length =
                        lengthAt == std::string::npos ? 0 : std::stoul(text.substr(lengthAt + 16));
                    if (end != std::string::npos && text.size() >= end + 4 + length)
                        break;
                }
                received = text;
                const std::string reply =
                    "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";
                client->write(reply.data(), static_cast<int>(reply.size()));
            });
    }

    ~RawRequestCatcher()
    {
        listener.close();
        if (thread.joinable())
            thread.join();
    }

    juce::URL url() const
    {
        return juce::URL("http://127.0.0.1:" + juce::String(listener.getBoundPort()) + "/echo");
    }

    // Blocks until the request is answered; after it the thread is no longer joinable, so the
    // destructor skips the join.
    std::string take()
    {
        thread.join();
        return received;
    }

private:
    juce::StreamingSocket listener;
    std::thread thread;
    std::string received;
};

TEST_F(ApiClientTest, RequestParametersGoIntoTheBodyOnlyForPut)
{
    struct MethodCase
    {
        const char* method;
        const char* requestLine;
        bool inBody;
    };
    // The method is sent with its case as given; an empty method becomes GET, and only PUT carries
    // "a=1" in the body rather than in the query.
    const MethodCase cases[] = {
        {"put", "put /echo HTTP/1.1", true},
        {"PUT", "PUT /echo HTTP/1.1", true},
        {"", "GET /echo?a=1 HTTP/1.1", false},
        {"DELETE", "DELETE /echo?a=1 HTTP/1.1", false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.method);
        RawRequestCatcher catcher;
        const auto reply =
            api().readEntireStreamAsString(catcher.url().withParameter("a", "1"), {}, c.method);
        const auto text = catcher.take();

        EXPECT_EQ(text.rfind(c.requestLine, 0), 0u) << text;
        // A PUT's body is the form text, so the request text ends with "a=1"; for the others the
        // request ends with the headers.
        EXPECT_EQ(text.size() >= 3 && text.compare(text.size() - 3, 3, "a=1") == 0, c.inBody) << text;
        EXPECT_EQ(reply, "{}");
        // A request that completes with status 200 leaves last result 0.
        EXPECT_EQ(api().getLastResult(), 0);
        EXPECT_EQ(api().getStatusCode(), 200);
    }
}

// --- reachability --------------------------------------------------------------------------------

TEST_F(ApiClientTest, InternetIsReachableOnlyWhenTheWebRootAnswers200)
{
    EXPECT_TRUE(pz::Utils::Networking::IsInternetReachable(false));

    service.setRootMode(DemoService::RootMode::Unavailable);
    EXPECT_FALSE(pz::Utils::Networking::IsInternetReachable(false));

    // The root answers with a redirect whose target answers 200; reachability must still be false,
    // so only a direct 200 from the root counts.
    httplib::Server moved;
    moved.Get("/", [](const httplib::Request&, httplib::Response& response)
              { response.set_redirect("/elsewhere"); });
    moved.Get("/elsewhere", [](const httplib::Request&, httplib::Response& response)
              { response.set_content("ok", "text/plain"); });
    // bind_to_any_port picks a free port, and listen_after_bind serves on it from the thread until
    // stop.
    const int port = moved.bind_to_any_port("127.0.0.1");
    std::thread serving([&moved] { moved.listen_after_bind(); });
    ::setenv("STOWPORT_WEB_ROOT", ("http://127.0.0.1:" + std::to_string(port)).c_str(), 1);
    useConfiguredEndpoints();
    EXPECT_FALSE(pz::Utils::Networking::IsInternetReachable(false));
    moved.stop();
    serving.join();

    service.setRootMode(DemoService::RootMode::Refuse);
    // Pointing the endpoints back at the demo service undoes the changed web root, so this last
    // check probes the refusing root.
    useDemoService(service);
    EXPECT_FALSE(pz::Utils::Networking::IsInternetReachable(false));
}

} // namespace
} // namespace stowport::test
