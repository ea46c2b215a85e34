/*
 * Drives the browser sign-in end to end: the fixture starts a SignInManager, FakeBrowser follows
 * each launched address through the service's redirects to the loopback callback, and the tests
 * check the recorded events, stored tokens, the service's request log and the page the browser got
 * back. Cases cover a full success with its exact request parameters, forged or malformed
 * callbacks that must not end the sign-in, refused authorisation or exchange, a restart, a time
 * budget, cancellation, taken ports, a failed launch, and the listener under floods of silent
 * connections. Every wait pumps the message loop until attempt events or finished browser visits
 * reach a count, bounded by a timeout.
 */
#include "SignInTestSupport.h"

#include "features/account/AuthorizationRequest.h"
#include "features/account/LoopbackListener.h"
#include "features/account/SignInResultPage.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <thread>

using stowport::demo::AccountRoutes;

namespace stowport::test
{
namespace
{

// Bound for waits that span a whole browser round trip; pumpUntil then returns false, so a stalled
// sign-in fails its assertion instead of hanging the run.
constexpr int signInTimeoutMs = 20000;

// The manager is declared last, so it is destroyed before the FakeBrowser and the presenter, and
// TearDown resets it even earlier, so the sign-in ends while the service of the base fixture still
// exists.
class SignInManagerTest : public AccountServiceTest
{
protected:
    void TearDown() override
    {
        manager.reset();
        AccountServiceTest::TearDown();
    }

    /** Starts the sign-in as the application does, with a new login request number when one is given. */
    void startManager(int request = -1)
    {
        // The manager is built once per fixture and reused by later calls, which is how a test
        // starts a second sign-in on the same object; the 500 ms connection timeout lets the
        // listener drop silent connections quickly.
        if (manager == nullptr)
        {
            manager = std::make_unique<SignInManager>(request);
            manager->clientId = pz::TNAPI::ClientIds::Stowport;
            manager->connectionTimeoutMs = 500;
        }
        // A negative number keeps the one the manager already has, so startManager() after
        // startManager(6) reports 6 again; on first creation -1 goes to the constructor.
        if (request >= 0)
            manager->loginRequest = request;
        manager->start(nullptr);
    }

    // Uses >= because attempts accumulate over restarts within one test, so callers pass the total
    // they expect so far.
    bool waitForAttempts(size_t count)
    {
        return pumpUntil([this, count] { return events.attemptCount() >= count; }, signInTimeoutMs);
    }

    // The manager's thread no longer running shows the sign-in has fully ended.
    bool waitUntilStopped()
    {
        return pumpUntil([this] { return !manager->isThreadRunning(); }, 5000);
    }

    static bool portIsFree()
    {
        juce::StreamingSocket probe;
        return probe.createListener(pz::Features::Account::callbackPort, "127.0.0.1");
    }

    static std::string successTitle() { return "<title>Brevant Stowport - Sign-in Successful</title>"; }

    ScriptedPresenter presenter;
    FakeBrowser browser;
    std::unique_ptr<SignInManager> manager;
};

// Parameter names in the order the request carried them, so the checks cover both the set and its
// order.
std::vector<std::string> names(const stowport::demo::RequestRecord& record)
{
    std::vector<std::string> result;
    for (const auto& [name, value] : record.paramOrder)
        result.push_back(name);
    return result;
}

TEST_F(SignInManagerTest, BrowserSignInStoresTheTokensAndAnswersTheBrowser)
{
    startManager(7);

    // Both waits are needed: the attempt event can arrive before the browser's visit has stored
    // the listener's reply.
    ASSERT_TRUE(waitForAttempts(1));
    ASSERT_TRUE(pumpUntil([this] { return browser.visitsDone() == 1; }, signInTimeoutMs));

    const auto user = AccountRoutes::demoUser();
    // Each attempt event reads "attempt <result> <request>": result 0 is success and 7 is the
    // login request number given to startManager.
    EXPECT_EQ(events.all(),
              (std::vector<std::string>{"refresh", "login " + user.name + "  " + user.id, "attempt 0 7"}));
    EXPECT_TRUE(events.allOnMessageThread.load());
    EXPECT_TRUE(manager->hasSucceeded());
    EXPECT_FALSE(storedRefreshToken().empty());
    EXPECT_FALSE(storedAccessToken().empty());
    EXPECT_EQ(ApiClient::instance().getStoredUserId(), user.id);
    EXPECT_EQ(ApiClient::instance().getStoredUserName(), user.name);

    // The browser was sent to the sign-in page, which leads on to the authorise step.
    const auto logins = service.requestsTo("/login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(names(logins[0]), (std::vector<std::string>{"ReturnUrl"}));

    const auto authorisations = service.requestsTo("/oauth/connect/authorize");
    ASSERT_EQ(authorisations.size(), 1u);
    const auto& authorise = authorisations[0];
    EXPECT_EQ(names(authorise),
              (std::vector<std::string>{"redirect_uri", "client_id", "response_type", "scope", "state",
                                        "code_challenge", "code_challenge_method"}));
    EXPECT_EQ(authorise.param("redirect_uri"), "http://localhost:4342/callback");
    EXPECT_EQ(authorise.param("client_id"), pz::TNAPI::ClientIds::Stowport);
    EXPECT_EQ(authorise.param("response_type"), "code");
    EXPECT_EQ(authorise.param("scope"), "openid offline_access");
    // Base64url carries 6 bits per character: 22 characters give 132 bits, while 21 would give
    // only 126.
    EXPECT_GE(authorise.param("state").size(), 22u); // at least 128 bits in base64url
    EXPECT_EQ(authorise.param("code_challenge_method"), "S256");

    const auto tokens = service.requestsTo("/oauth/connect/token");
    ASSERT_EQ(tokens.size(), 1u);
    const auto& exchange = tokens[0];
    EXPECT_EQ(exchange.method, "POST");
    EXPECT_EQ(exchange.header("Cache-Control"), "no-cache");
    EXPECT_EQ(names(exchange), (std::vector<std::string>{"client_secret", "client_id", "grant_type", "code",
                                                         "redirect_uri", "code_verifier"}));
    EXPECT_EQ(exchange.param("client_secret"), "demo-client-secret");
    EXPECT_EQ(exchange.param("grant_type"), "authorization_code");
    EXPECT_EQ(exchange.param("redirect_uri"), "http://localhost:4342/callback");
    // The challenge recomputed from the verifier sent in the exchange must equal the one sent to
    // the authorise step, which shows both belong to the same PKCE pair.
    EXPECT_EQ(pz::Features::Account::AuthorizationRequest::challengeFor(exchange.param("code_verifier")),
              authorise.param("code_challenge"));

    const auto reply = browser.callbackReply();
    // rfind at position 0 is a starts-with check: the reply must begin with exactly this status
    // line, header and doctype.
    EXPECT_EQ(
        reply.rfind("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=UTF-8\r\n\r\n<!DOCTYPE html>", 0),
        0u);
    EXPECT_NE(reply.find(successTitle()), std::string::npos);

    // After success the listener thread must end and give the port back.
    EXPECT_TRUE(waitUntilStopped());
    EXPECT_TRUE(portIsFree());
}

// One forged callback: request builds raw bytes from the real callback target and its state, and
// expectedStart is the prefix the listener's answer must have.
struct Rejection
{
    const char* name;
    std::function<std::string(std::string const& target, std::string const& state)> request;
    const char* expectedStart; // start of the reply; empty: closed without a reply
};

// Replaces the first occurrence of state in target; callers pass text present in the target, for
// example "code=" becoming "code=%0d%0a".
std::string withState(std::string target, std::string const& state, std::string const& replacement)
{
    return target.replace(target.find(state), state.size(), replacement);
}

// Each forged request is sent from beforeCallback, while the real sign-in is still waiting, and
// the real callback follows it, so every case must still end in success.
TEST_F(SignInManagerTest, RejectedRequestsLeaveTheSignInWaitingForTheRealCallback)
{
    // A 200 reply with an HTML body is a failure page, and such a reply must name the failure in
    // its title.
    const std::string failed = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=UTF-8\r\n\r\n";
    const Rejection cases[] = {
        {"wrong state",
         [](auto const& target, auto const& state)
         { return FakeBrowser::get(withState(target, state, state + "x")); },
         "HTTP/1.1 200 OK"},
        {"no state",
         [](auto const& target, auto const& state)
         { return FakeBrowser::get(withState(target, "&state=" + state, "")); },
         "HTTP/1.1 200 OK"},
        {"no code",
         [](auto const&, auto const& state) { return FakeBrowser::get("/callback?state=" + state); },
         "HTTP/1.1 200 OK"},
        {"state followed by a NUL",
         [](auto const& target, auto const& state)
         { return FakeBrowser::get(withState(target, state, state + "%00anything")); },
         "HTTP/1.1 200 OK"},
        {"control characters in the code",
         [](auto const& target, auto const&)
         { return FakeBrowser::get(withState(target, "code=", "code=%0d%0a")); },
         "HTTP/1.1 200 OK"},
        {"POST",
         [](auto const& target, auto const&)
         { return "POST " + target + " HTTP/1.1\r\nContent-Length: 0\r\n\r\n"; },
         "HTTP/1.1 404 Not Found"},
        {"other path",
         [](auto const& target, auto const&)
         { return FakeBrowser::get("/favicon.ico" + target.substr(target.find('?'))); },
         "HTTP/1.1 404 Not Found"},
        {"oversized",
         [](auto const& target, auto const&)
         { return FakeBrowser::get(target + "&pad=" + std::string(9000, 'a')); },
         ""},
        {"not HTTP", [](auto const&, auto const&) { return std::string("hello\r\n\r\n"); },
         "HTTP/1.1 404 Not Found"},
    };

    // Each round gets a new login request number, which also matches the browser's visits, since
    // they accumulate: round 3 waits for visitsDone() >= 3.
    int request = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string rejectedReply;
        // Runs on the browser's worker thread before the real callback; rejectedReply is read only
        // after visitsDone shows that visit has finished.
        browser.beforeCallback = [&](std::string const& target) {
            rejectedReply =
                FakeBrowser::exchangeRaw(c.request(target, FakeBrowser::paramOf(target, "state")));
        };

        const auto before = events.attemptCount();
        // Destroys the previous round's manager so that startManager builds a fresh one with the
        // new number.
        manager.reset();
        startManager(++request);
        ASSERT_TRUE(waitForAttempts(before + 1));
        ASSERT_TRUE(pumpUntil([this, request] { return browser.visitsDone() >= request; }, signInTimeoutMs));

        // With an empty expected start, rfind("", 0) is 0, so this passes and the branch below
        // requires the reply to be empty.
        EXPECT_EQ(rejectedReply.rfind(c.expectedStart, 0), 0u) << rejectedReply.substr(0, 80);
        if (std::string(c.expectedStart).empty())
        {
            EXPECT_TRUE(rejectedReply.empty());
        }
        else if (rejectedReply.rfind(failed, 0) == 0)
        {
            EXPECT_NE(rejectedReply.find("Sign-in Failed</title>"), std::string::npos);
        }

        // back() because the results of all earlier rounds stay in the list.
        EXPECT_EQ(events.attemptResults().back(), 0);
        EXPECT_TRUE(manager->hasSucceeded());
        EXPECT_NE(browser.callbackReply().find(successTitle()), std::string::npos);
    }
}
// The connection sends nothing; the listener must close it well before readUntilClosed's 5000 ms,
// under 4000 ms given the 500 ms connection timeout, and the real callback after it must still
// sign in.
TEST_F(SignInManagerTest, SilentConnectionIsClosedWhileTheSignInGoesOn)
{
    bool closedByListener = false;
    browser.beforeCallback = [&](std::string const&)
    {
        juce::StreamingSocket silent;
        // An ASSERT inside the lambda returns only from the lambda, leaving closedByListener false
        // so the test fails below.
        ASSERT_TRUE(silent.connect("127.0.0.1", pz::Features::Account::callbackPort, 2000));
        const auto started = juce::Time::getMillisecondCounter();
        const auto received = FakeBrowser::readUntilClosed(silent, 5000);
        closedByListener = received.empty() && juce::Time::getMillisecondCounter() - started < 4000;
    };

    startManager();
    ASSERT_TRUE(waitForAttempts(1));
    EXPECT_TRUE(closedByListener);
    EXPECT_EQ(events.attemptResults(), std::vector<int>{0});
}

// tokenRequests is how many token requests the service must log in the round, and status the
// result the attempt must report.
struct FailedSignInCase
{
    const char* name;
    AccountRoutes::AuthorizeMode mode;
    AccountRoutes::TokenFailure tokenFailure;
    size_t tokenRequests;
    int status;
};

TEST_F(SignInManagerTest, FailedAuthorisationOrExchangeEndsTheAttemptWithTheFailurePage)
{
    using M = AccountRoutes::AuthorizeMode;
    using F = AccountRoutes::TokenFailure;
    // A denial makes no token request and must report 1; a refused code and a down service report
    // the service's status, 400 and 503.
    const FailedSignInCase cases[] = {
        // No request was answered for a denial: its status must not read as "signed in" (0).
        {"denied", M::Deny, F::None, 0, 1},
        {"code refused", M::Approve, F::InvalidGrant, 1, 400},
        {"service down", M::Approve, F::ServerError, 1, 503},
    };

    int request = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        service.account().setAuthorizeMode(c.mode);
        service.account().setTokenFailure(c.tokenFailure);
        // Clearing the log and noting the event count make both checks cover only this round.
        service.clearRequests();
        const auto before = events.all().size();

        startManager(++request);
        // Each round adds exactly one attempt, so the round number is also the total.
        ASSERT_TRUE(waitForAttempts(static_cast<size_t>(request)));
        ASSERT_TRUE(pumpUntil([this, request] { return browser.visitsDone() == request; }, signInTimeoutMs));

        const auto all = events.all();
        EXPECT_EQ(
            std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()),
            std::vector<std::string>{"attempt " + std::to_string(c.status) + " " + std::to_string(request)});
        EXPECT_FALSE(manager->hasSucceeded());
        EXPECT_TRUE(storedRefreshToken().empty());
        EXPECT_NE(browser.callbackReply().find("<title>Brevant Stowport - Sign-in Failed</title>"),
                  std::string::npos);
        EXPECT_EQ(service.requestsTo("/oauth/connect/token").size(), c.tokenRequests);
    }
}

TEST_F(SignInManagerTest, SecondStartCancelsTheFirstAndFreesThePort)
{
    // The first launch is only recorded, so the first sign-in waits on the port until the second
    // start must cancel it with result -1.
    browser.followFrom = 1; // the first browser never comes back
    startManager(1);
    ASSERT_TRUE(pumpUntil([this] { return browser.launches() == 1; }, 5000));

    startManager(2);
    ASSERT_TRUE(waitForAttempts(2));
    ASSERT_TRUE(pumpUntil([this] { return browser.visitsDone() == 1; }, signInTimeoutMs));

    const auto all = events.all();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front(), "attempt -1 1");
    EXPECT_EQ(all.back(), "attempt 0 2");
    EXPECT_EQ(events.attemptResults(), (std::vector<int>{-1, 0}));
    EXPECT_TRUE(waitUntilStopped());
    EXPECT_TRUE(portIsFree());
}

TEST_F(SignInManagerTest, NoCallbackWithinTheTimeBudgetCancels)
{
    browser.followFrom = 1;
    // Built directly with a 300 ms budget; no callback ever comes, so the attempt reports -1 and
    // the port must be freed.
    manager = std::make_unique<SignInManager>(5);
    manager->timeBudgetMs = 300;
    manager->start(nullptr);

    ASSERT_TRUE(waitForAttempts(1));
    EXPECT_EQ(events.all(), std::vector<std::string>{"attempt -1 5"});
    EXPECT_TRUE(waitUntilStopped());
    EXPECT_TRUE(portIsFree());
}

TEST_F(SignInManagerTest, CancelAndDestructionStopPromptly)
{
    browser.followFrom = 1;
    startManager(6);
    ASSERT_TRUE(pumpUntil([this] { return browser.launches() == 1; }, 5000));

    // Cancel must report -1 for request 6; the restart below keeps that number and is then
    // destroyed while it waits.
    manager->Cancel();
    ASSERT_TRUE(waitForAttempts(1));
    EXPECT_EQ(events.all(), std::vector<std::string>{"attempt -1 6"});

    startManager();
    ASSERT_TRUE(pumpUntil([this] { return browser.launches() == 2; }, 5000));
    const auto started = juce::Time::getMillisecondCounter();
    manager.reset();
    // Destroying a waiting manager must return within a second and leave the port free.
    EXPECT_LT(juce::Time::getMillisecondCounter() - started, 1000u);
    EXPECT_TRUE(portIsFree());
}

TEST_F(SignInManagerTest, TakenPortIsReportedAndNothingHangs)
{
    juce::StreamingSocket blocker;
    ASSERT_TRUE(blocker.createListener(pz::Features::Account::callbackPort, "127.0.0.1"));

    startManager(8);
    ASSERT_TRUE(waitForAttempts(1));
    EXPECT_EQ(events.all(), std::vector<std::string>{"attempt 1 8"});
    ASSERT_TRUE(pumpUntil([this] { return presenter.shown.size() == 1; }, 5000));
    EXPECT_TRUE(presenter.shown[0].text.contains("4342"));
    EXPECT_EQ(browser.launches(), 0);
    EXPECT_TRUE(waitUntilStopped());
}

TEST_F(SignInManagerTest, FailedBrowserLaunchIsShownAndReleasesThePort)
{
    // A failed launch must show its own error, report no attempt and free the port; pumpFor lets
    // any queued event arrive before the count is checked.
    browser.launchSucceeds = false;
    startManager();

    ASSERT_TRUE(pumpUntil([this] { return presenter.shown.size() == 1; }, 5000));
    EXPECT_EQ(presenter.shown[0].title, "Error Launching Browser");
    EXPECT_TRUE(waitUntilStopped());
    pumpFor(50);
    EXPECT_EQ(events.attemptCount(), 0u);
    EXPECT_TRUE(portIsFree());
}

// --- the loopback listener under attack --------------------------------------------------------

/** Whether this machine has an IPv6 loopback at all. */
bool hasIpv6Loopback()
{
    // Binds [::1] with port 0, which the system fills in, so success means only that the address
    // exists.
    const int probe = ::socket(AF_INET6, SOCK_STREAM, 0);
    if (probe < 0)
        return false;
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    const bool ok = ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(probe);
    return ok;
}

/** errno of binding [::1] on the callback port (0 when it could be bound). */
int bindIpv6CallbackPort()
{
    // IPV6_V6ONLY limits the probe to [::1], and SO_REUSEADDR keeps lingering connections of
    // earlier tests from failing the bind, so only a live listener on the port makes it fail.
    const int probe = ::socket(AF_INET6, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(probe, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof(on));
    ::setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(static_cast<std::uint16_t>(pz::Features::Account::callbackPort));
    address.sin6_addr = in6addr_loopback;
    const int result =
        ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && ::listen(probe, 1) == 0
            ? 0
            : errno;
    ::close(probe);
    return result;
}

/** A plain client socket to the callback port on 127.0.0.1; -1 when it cannot connect. */
int connectToCallbackPort()
{
    // Returns -1 and closes the socket when nothing accepts on the port.
    const int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(pz::Features::Account::callbackPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
    {
        ::close(handle);
        return -1;
    }
    return handle;
}

// With callbackHost "::1" the real callback goes over IPv6; while it waits, the port must be taken
// on [::1], a forged state must get the same failure page on both addresses, and after the sign-in
// the port must be free on [::1].
TEST_F(SignInManagerTest, TheCallbackPortIsHeldOnBothLoopbackAddressesAndAnsweredAlike)
{
    if (!hasIpv6Loopback())
        GTEST_SKIP() << "no IPv6 loopback on this machine";

    int takenError = 0;
    std::string v4Reply, v6Reply;
    browser.callbackHost = "::1";
    browser.beforeCallback = [&](std::string const& target)
    {
        takenError = bindIpv6CallbackPort();
        // Prefixing the state value with "x" makes it wrong while keeping the rest of the request
        // intact.
        const auto forged = FakeBrowser::get(withState(target, "state=", "state=x"));
        v4Reply = FakeBrowser::exchangeRaw(forged, 10000, pz::Features::Account::callbackPort, "127.0.0.1");
        v6Reply = FakeBrowser::exchangeRaw(forged, 10000, pz::Features::Account::callbackPort, "::1");
    };

    startManager(3);
    ASSERT_TRUE(waitForAttempts(1));
    ASSERT_TRUE(pumpUntil([this] { return browser.visitsDone() == 1; }, signInTimeoutMs));

    EXPECT_EQ(takenError, EADDRINUSE); // no other program can listen there meanwhile
    EXPECT_NE(v4Reply.find("Sign-in Failed</title>"), std::string::npos);
    EXPECT_EQ(v6Reply, v4Reply);

    // The browser that reached "localhost" over IPv6 signed in.
    EXPECT_EQ(events.attemptResults(), std::vector<int>{0});
    EXPECT_NE(browser.callbackReply().find(successTitle()), std::string::npos);
    EXPECT_TRUE(waitUntilStopped());
    EXPECT_EQ(bindIpv6CallbackPort(), 0);
}

TEST_F(SignInManagerTest, AnotherProgramOnTheIpv6CallbackPortStopsTheSignIn)
{
    if (!hasIpv6Loopback())
        GTEST_SKIP() << "no IPv6 loopback on this machine";

    const int blocker = ::socket(AF_INET6, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(blocker, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof(on));
    ::setsockopt(blocker, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)); // earlier tests' connections linger
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(static_cast<std::uint16_t>(pz::Features::Account::callbackPort));
    address.sin6_addr = in6addr_loopback;
    ASSERT_EQ(::bind(blocker, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(blocker, 1), 0);

    // The blocker is closed only after the attempt, so the sign-in must give up with result 1
    // because of the IPv6 port alone.
    startManager(8);
    ASSERT_TRUE(waitForAttempts(1));
    ::close(blocker);
    EXPECT_EQ(events.all(), std::vector<std::string>{"attempt 1 8"});
    EXPECT_EQ(browser.launches(), 0);
    EXPECT_TRUE(waitUntilStopped());
    EXPECT_TRUE(portIsFree());
}

TEST_F(SignInManagerTest, AConnectionThatHasBegunItsRequestOutlastsAFloodOfSilentOnes)
{
    manager = std::make_unique<SignInManager>(4);
    manager->clientId = pz::TNAPI::ClientIds::Stowport;
    // A 10 s connection timeout keeps the per-connection timeout from dropping the silent
    // connections during the wait, so only the listener's limit on pending connections is
    // exercised.
    manager->connectionTimeoutMs = 10000;

    std::string reply;
    browser.beforeCallback = [&](std::string const& target)
    {
        const auto request = FakeBrowser::get(target);
        const int browserSocket = connectToCallbackPort();
        ASSERT_GE(browserSocket, 0);
        const auto half = request.size() / 2;
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of
        // SIGPIPE.
        ASSERT_EQ(::send(browserSocket, request.data(), half, MSG_NOSIGNAL), static_cast<ssize_t>(half));
        juce::Thread::sleep(100);

        // More silent connections than the listener keeps.
        std::vector<int> silent;
        for (int i = 0; i < 3 * pz::Features::Account::LoopbackListener::maxPending; ++i)
            silent.push_back(connectToCallbackPort());
        // Waits four eviction periods before sending the rest, so the half-sent request must
        // survive evictions while the silent ones are let go.
        juce::Thread::sleep(4 * pz::Features::Account::LoopbackListener::evictAfterMs);

        ::send(browserSocket, request.data() + half, request.size() - half, MSG_NOSIGNAL);
        char buffer[4096];
        // Reads until the listener closes or ten seconds pass without data.
        for (;;)
        {
            pollfd ready{browserSocket, POLLIN, 0};
            if (::poll(&ready, 1, 10000) <= 0)
                break;
            const auto n = ::recv(browserSocket, buffer, sizeof(buffer), 0);
            if (n <= 0)
                break;
            reply.append(buffer, static_cast<size_t>(n));
        }
        ::close(browserSocket);
        for (const int handle : silent)
            if (handle >= 0)
                ::close(handle);
    };

    manager->start(nullptr);
    ASSERT_TRUE(waitForAttempts(1));
    ASSERT_TRUE(pumpUntil([this] { return browser.visitsDone() == 1; }, signInTimeoutMs));
    EXPECT_NE(reply.find(successTitle()), std::string::npos) << reply.substr(0, 80);
    EXPECT_EQ(events.attemptResults(), std::vector<int>{0});
}

/** CPU time the thread has used so far. */
double threadCpuSeconds(juce::Thread::ThreadID id)
{
    // Returns -1.0 when no CPU clock can be obtained for the thread.
    clockid_t clock{};
    if (::pthread_getcpuclockid(reinterpret_cast<pthread_t>(id), &clock) != 0)
        return -1.0;
    timespec spent{};
    ::clock_gettime(clock, &spent);
    return static_cast<double>(spent.tv_sec) + static_cast<double>(spent.tv_nsec) / 1e9;
}

TEST_F(SignInManagerTest, AFloodOfConnectionsDoesNotKeepTheListenerBusyNorShutOutTheBrowser)
{
    std::atomic<bool> flooding{true};
    std::atomic<bool> listenerMeasured{false};
    double busyShare = -1.0;

    // Measured once the flood runs, before the browser comes back.
    browser.beforeCallback = [&](std::string const&)
    {
        // busyShare is CPU seconds per wall-clock second: for example 0.05 s of CPU over 1.5 s
        // gives about 0.033.
        const auto thread = manager->getThreadId();
        const auto cpuBefore = threadCpuSeconds(thread);
        const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
        juce::Thread::sleep(1500);
        const auto cpu = threadCpuSeconds(thread) - cpuBefore;
        busyShare = cpu / ((juce::Time::getMillisecondCounterHiRes() - wallBefore) / 1000.0);
        listenerMeasured = true;
    };

    startManager(5);
    ASSERT_TRUE(pumpUntil([this] { return browser.launches() == 1; }, 5000));

    // Connections that say nothing, replaced as soon as the listener lets one go.
    std::thread flood(
        [&flooding]
        {
            std::vector<int> open;
            while (flooding.load())
            {
                // A failed connect stops the refill until the next pass, and poll waits at most 20
                // ms for the listener to close something.
                while (open.size() < 64)
                {
                    const int handle = connectToCallbackPort();
                    if (handle < 0)
                        break;
                    open.push_back(handle);
                }

                std::vector<pollfd> watched;
                for (const int handle : open)
                    watched.push_back({handle, POLLIN, 0});
                ::poll(watched.data(), static_cast<nfds_t>(watched.size()), 20);
                std::vector<int> still;
                for (const auto& entry : watched)
                {
                    // Any event on a silent socket, here the listener closing it, makes the flood
                    // close it so a new one takes its place.
                    if (entry.revents != 0)
                        ::close(entry.fd);
                    else
                        still.push_back(entry.fd);
                }
                open = std::move(still);
            }
            for (const int handle : open)
                ::close(handle);
        });

    const bool signedIn =
        waitForAttempts(1) && pumpUntil([this] { return browser.visitsDone() == 1; }, signInTimeoutMs);
    // The flood is stopped and joined before any ASSERT can return from the test, since destroying
    // a joinable std::thread calls std::terminate.
    flooding = false;
    flood.join();
    ASSERT_TRUE(signedIn);
    ASSERT_TRUE(listenerMeasured.load());

    // Waiting costs next to nothing; a loop that spun would take most of a core.
    EXPECT_GE(busyShare, 0.0);
    // A listener that spun while waiting would use most of a core, far above this limit.
    EXPECT_LT(busyShare, 0.25);
    EXPECT_EQ(events.attemptResults(), std::vector<int>{0});
    EXPECT_NE(browser.callbackReply().find(successTitle()), std::string::npos);
}
} // namespace
} // namespace stowport::test
