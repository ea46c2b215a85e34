// The web API client's life cycle, credentials, tokens, requests and user. Asset downloads are in
// ApiClientDownloads.cpp, transfer notifications in ApiClientTransfers.cpp.

#include "tnapi/ApiClient.h"

#include "app/SharedConstants.h"
#include "tnapi/BoundedJson.h"
#include "tnapi/HttpTransport.h"
#include "tnapi/Networking.h"

namespace pz::TNAPI
{

namespace
{
using Lock = std::lock_guard<std::recursive_mutex>;
using Results::isSuccess;

// Outside text becomes exactly one path segment: "/", "?", "#" are escaped, and a segment of
// dots is escaped too, since clients and servers resolve "." and ".." before routing.
juce::String pathSegment(std::string const& text)
{
    // Letters, digits and a few marks such as "-", "_", "." are kept and every other byte becomes
    // "%XX", so "/", "?" and "#" are escaped; false escapes for a path rather than a query
    // parameter. Dots are among the kept marks, which is why the step below is needed.
    auto segment = juce::URL::addEscapeChars(juce::String(text), false);
    // Only a segment made wholly of one or two dots is changed: ".." becomes "%2E%2E", while "a.b"
    // keeps its dot. An empty text gives an empty segment, which callers check before building a
    // URL.
    if (segment == "." || segment == "..")
        segment = segment.replace(".", "%2E");
    return segment;
}
} // namespace

// --- life cycle --------------------------------------------------------------------------------

ApiClient& ApiClient::instance()
{
    // A function-local static is built on the first call, with thread-safe initialisation, and
    // destroyed at program exit. Every caller shares this one object, whose constructor is
    // private.
    static ApiClient client;
    return client;
}

// Every member takes its in-class default, so the client starts with the built-in endpoints,
// client id and product code, and with no tokens.
ApiClient::ApiClient() = default;

ApiClient::~ApiClient()
{
    // Running downloads end their tasks; one still connecting is left to notice on its own.
    cancelled = true;
    // The flag is raised before the workers are drained, so any attempt they still run already
    // sees the cancellation.
    workers.drain();
}

// Resets the download and transfer state for a new round of transfers. The deferred ends are
// posted first, while transferOutcomes still holds the records they depend on; the clearing below
// would otherwise discard them.
void ApiClient::InitInstance()
{
    // A transfer whose end waited for a download that is now forgotten ends here.
    postDeferredEnds();

    // The two download locks are taken in the order the header requires, completionMutex before
    // transferMutex, so this cannot deadlock against an attempt that takes them the same way.
    const Lock completion(completionMutex);
    const Lock transfer(transferMutex);
    // Clearing the flag lets downloads start again; while it is set, nothing starts.
    SetXferCancelled(false);
    // Offset 0 and scale 1 are the neutral mapping, so the next transfer's progress is reported as
    // it is measured.
    progressOffset = 0.0f;
    progressScale = 1.0f;
    lastReportedProgress = 0.0f;
    completedBytes = 0;

    {
        // tokenMutex nests inside the download locks here. With status 0 and result ok, the "last"
        // getters report that no request has been made.
        const Lock tokens(tokenMutex);
        statusCode = 0;
        lastResult = Results::ok;
    }

    // nextStartSerial is deliberately not reset, so a serial handed out before this call is never
    // reused by a later start.
    fileAttempts.clear();
    expectedSizes.clear();
    downloadTasks.clear();
    pendingStarts.clear();
    transferRecords.clear();
    transferOutcomes.clear();
}

void ApiClient::AddLoginStateListener(ITNAPILoginStateListener* listener)
{
    // Both listener lists keep their entries in an array guarded by a CriticalSection, so
    // listeners can be added and removed from any thread.
    loginStateListeners.add(listener);
}

void ApiClient::RemoveLoginStateListener(ITNAPILoginStateListener* listener)
{
    loginStateListeners.remove(listener);
}

void ApiClient::AddProgressListener(ITNAPIProgressListener* listener)
{
    progressListeners.add(listener);
}

void ApiClient::RemoveProgressListener(ITNAPIProgressListener* listener)
{
    progressListeners.remove(listener);
}

// --- credentials, tokens, identity and addresses -----------------------------------------------

void ApiClient::SetClientId(std::string const& id)
{
    const Lock lock(tokenMutex);
    clientId = id;
}

void ApiClient::SetProductCode(std::string const& code)
{
    const Lock lock(tokenMutex);
    productCode = code;
}

void ApiClient::SetClientSecret(std::string const& secret)
{
    const Lock lock(tokenMutex);
    clientSecret = secret;
}

void ApiClient::SetRefreshToken(std::string const& token)
{
    const Lock lock(tokenMutex);
    // Only an empty token changes authorised, and it sets it to false. A non-empty token does not
    // mark the client authorised; GetAuthCredentials decides that.
    refreshToken = token;
    if (token.empty())
        authorised = false;
}

void ApiClient::SetAccessToken(std::string const& token)
{
    const Lock lock(tokenMutex);
    accessToken = token;
    if (token.empty())
        authorised = false;
}

void ApiClient::SetUserName(std::string const& name)
{
    const Lock lock(tokenMutex);
    userName = name;
}

void ApiClient::SetUserId(std::string const& id)
{
    const Lock lock(tokenMutex);
    userId = id;
}

void ApiClient::SetEndpoints(pz::App::Endpoints const& newEndpoints)
{
    const Lock lock(tokenMutex);
    endpoints = newEndpoints;
}

std::string ApiClient::getClientId() const
{
    const Lock lock(tokenMutex);
    return clientId;
}

std::string ApiClient::getProductCode() const
{
    const Lock lock(tokenMutex);
    return productCode;
}

std::string ApiClient::getStoredRefreshToken() const
{
    const Lock lock(tokenMutex);
    return refreshToken;
}

std::string ApiClient::getStoredAccessToken() const
{
    const Lock lock(tokenMutex);
    return accessToken;
}

std::string ApiClient::getStoredUserName() const
{
    const Lock lock(tokenMutex);
    return userName;
}

std::string ApiClient::getStoredUserId() const
{
    const Lock lock(tokenMutex);
    return userId;
}

bool ApiClient::hasStoredAccount() const
{
    const Lock lock(tokenMutex);
    // Both values must be present. After forgetTokens the refresh token is empty, so this returns
    // false even though the user id is kept.
    return !refreshToken.empty() && !userId.empty();
}

pz::App::Endpoints ApiClient::GetEndpoints() const
{
    const Lock lock(tokenMutex);
    return endpoints;
}

int ApiClient::getStatusCode() const
{
    const Lock lock(tokenMutex);
    return statusCode;
}

WebApiResult ApiClient::getLastResult() const
{
    const Lock lock(tokenMutex);
    return lastResult;
}

juce::String ApiClient::getLastMessage() const
{
    const Lock lock(tokenMutex);
    return lastMessage;
}

// --- addresses ---------------------------------------------------------------------------------

juce::URL ApiClient::GetOAuthTokenEndpoint() const
{
    // GetEndpoints returns a copy taken under tokenMutex, so the address is built without holding
    // the lock.
    return tokenEndpoint(GetEndpoints());
}

juce::URL ApiClient::tokenEndpoint(pz::App::Endpoints const& addresses) const
{
    const auto& base = useTestAccounts.load() ? addresses.accountServiceTest : addresses.accountService;
    return base.getChildURL("oauth").getChildURL("connect").getChildURL("token");
}

juce::URL ApiClient::GetApiBaseUrl(juce::String const& version) const
{
    const auto addresses = GetEndpoints();
    // useTestApi chooses the host, and the result is "<host>/api/<version>".
    const auto& host = useTestApi.load() ? addresses.webApiHostTest : addresses.webApiHost;
    return host.getChildURL("api").getChildURL(version);
}

juce::URL ApiClient::GetUserApiBaseUrl() const
{
    // Passes the current test flag. userApiBase takes the flag as a parameter so that user lookups
    // can pass false and always reach production.
    return userApiBase(useTestApi.load());
}

juce::URL ApiClient::userApiBase(bool testApi) const
{
    const auto addresses = GetEndpoints();
    const auto& host = testApi ? addresses.webApiHostTest : addresses.webApiHost;
    return host.getChildURL("api").getChildURL(TNAPIVersions::V1_3).getChildURL("users");
}

// --- requests ----------------------------------------------------------------------------------

void ApiClient::SIMULATE_CONNECTION_DELAY(char const* name, int ms)
{
    // A delay of 0 returns at once. A negative delay still computes a negative value, which is
    // logged but never slept, because the sleep below requires a positive value.
    if (ms == 0)
        return;

    double r = 0.0;
    {
        // The shared generator is not thread-safe, and every request thread comes through here.
        static std::mutex randomLock;
        const std::lock_guard<std::mutex> guard(randomLock);
        // nextDouble returns a value from 0 up to, but not including, 1.
        r = juce::Random::getSystemRandom().nextDouble();
    }

    // This scales the delay by a factor from 0.5 up to, but not including, 1.5. For example, ms
    // 200 with r 0.25 gives 200 × 0.75 = 150 ms.
    const auto delay = static_cast<int>(ms * (0.5 + r));
    juce::Logger::writeToLog("Simulated connection delay in " + juce::String(name) + ": " +
                             juce::String(delay) + " ms");
    if (delay > 0)
        juce::Thread::sleep(delay);
}

ApiClient::Reply ApiClient::sendRequest(juce::URL const& url, juce::String const& headers,
                                        juce::String const& method)
{
    SIMULATE_CONNECTION_DELAY("readEntireStreamAsString", simulatedDelayMs);

    // An empty method lets the transport choose (GET without a body).
    HttpRequest request;
    request.url = url;
    // The method is matched case-insensitively, so "put" and "PUT" both send the parameters in the
    // body. Every other method, including the empty one, puts them in the address.
    request.parametersInBody = method.containsIgnoreCase("PUT");
    request.method = method;
    request.headers = headers;
    request.timeoutMs = requestTimeoutMs;
    request.maxRedirects = 5;

    // Blocks the calling thread for the whole exchange; no lock is held during the call.
    const auto response = HttpTransport::send(request);
    Reply reply;
    reply.answered = response.answered;
    reply.status = response.status;
    // An unanswered request leaves the body empty.
    if (reply.answered)
        reply.body = response.text();
    // A reply counts as ok only when it was answered and its status passes isSuccess. Every other
    // reply gets noUsableReply.
    reply.result = (reply.answered && isSuccess(reply.status)) ? Results::ok : Results::noUsableReply;

    // The lock is taken only after the network I/O. The shared status and result are overwritten
    // by whichever request finishes last, on any thread.
    const Lock lock(tokenMutex);
    statusCode = reply.status;
    lastResult = reply.result;
    return reply;
}

juce::String ApiClient::readEntireStreamAsString(juce::URL const& url, juce::String const& headers,
                                                 juce::String method, bool)
{
    // The trailing bool is ignored, and only the body is returned. The status and result stay
    // readable through the "last" getters until another request replaces them.
    return sendRequest(url, headers, method).body;
}

juce::var ApiClient::getWebApiResponse(juce::String const& reply)
{
    // The status used here is that of whichever request, on any thread, finished last.
    return getWebApiResponse(reply, getStatusCode());
}

juce::var ApiClient::getWebApiResponse(juce::String const& text, int httpStatus)
{
    Reply reply;
    // The caller already holds the text, so the reply is treated as answered and interpretReply
    // judges only the body and the given status.
    reply.answered = true;
    reply.status = httpStatus;
    reply.body = text;
    return interpretReply(reply);
}

juce::var ApiClient::interpretReply(Reply& reply)
{
    // Parsing happens before the lock is taken, so a large body does not hold up other threads.
    const auto parsed = BoundedJson::parse(reply.body);

    const Lock lock(tokenMutex);
    // A body that is not JSON becomes the message as it stands, and the result becomes
    // noUsableReply whatever the status was.
    if (parsed.isVoid())
    {
        lastMessage = reply.body;
        lastResult = reply.result = Results::noUsableReply;
        return parsed;
    }

    // A missing errorCode counts as ok. When the errorCode is a success, the HTTP status becomes
    // the result instead; for example, a JSON reply with status 401 and no errorCode reports 401,
    // and the checks below judge that value.
    reply.result = static_cast<int>(parsed.getProperty("errorCode", Results::ok));
    lastMessage = parsed.getProperty("message", {}).toString();
    // When there is no "message", the OAuth-style "error" field is used.
    if (lastMessage.isEmpty())
        lastMessage = parsed.getProperty("error", {}).toString();

    if (isSuccess(reply.result))
        reply.result = reply.status;

    lastResult = reply.result;

    // A result that ends the session drops both tokens. One that only ends access drops the access
    // token and keeps the refresh token for a later refresh. Both cases clear authorised.
    if (Results::endsSession(reply.result))
    {
        refreshToken.clear();
        accessToken.clear();
        authorised = false;
    }
    else if (Results::endsAccess(reply.result))
    {
        accessToken.clear();
        authorised = false;
    }

    return parsed;
}

ApiClient::Reply ApiClient::sendTokenRequest(juce::URL const& urlWithParameters)
{
    HttpRequest request;
    request.url = urlWithParameters;
    // No method is set, so the transport chooses one for a body of form parameters. This request
    // adds no simulated delay of its own; its callers apply it.
    request.parametersInBody = true; // a POSTed form
    request.headers = "Cache-Control: no-cache\r\n";
    request.timeoutMs = tokenTimeoutMs;
    request.maxRedirects = 5;

    const auto response = HttpTransport::send(request);
    Reply reply;
    reply.answered = response.answered;
    reply.status = response.status;
    if (reply.answered)
        reply.body = response.text();
    else
        reply.result = Results::noUsableReply;

    const Lock lock(tokenMutex);
    statusCode = reply.status;
    // An answered reply keeps the result ok here and leaves lastResult alone, because
    // interpretReply sets both once it has judged the body.
    if (!reply.answered)
        lastResult = reply.result;
    return reply;
}

std::string ApiClient::RequestAccessTokenWithRefreshToken(std::string const& token, bool)
{
    return refreshAccessToken(token).accessToken;
}

ApiClient::Grant ApiClient::refreshAccessToken(std::string const& token)
{
    // With no token, or no reachable network, nothing is sent and nothing changes. The returned
    // Grant has status 0, result ok and no token.
    if (token.empty() || !pz::Utils::Networking::IsInternetReachable(false))
        return {};

    std::string sentClientId, sentSecret;
    pz::App::Endpoints addresses;
    {
        const Lock lock(tokenMutex);
        // loginFlow 0, which a successful password sign-in sets, sends the literal client id
        // "tonmere". Any other value sends the configured clientId.
        sentClientId = loginFlow.load() == 0 ? std::string("tonmere") : clientId;
        sentSecret = clientSecret;
        addresses = endpoints;
        // The status is reset so that a refresh that gets no answer leaves 0 behind, not an
        // earlier request's status.
        statusCode = 0;
    }

    // These parameters travel with the URL, and sendTokenRequest POSTs them as a form body.
    const auto url = tokenEndpoint(addresses)
                         .withParameter("grant_type", "refresh_token")
                         .withParameter("client_id", juce::String(sentClientId))
                         .withParameter("client_secret", juce::String(sentSecret))
                         .withParameter("refresh_token", juce::String(token));

    SIMULATE_CONNECTION_DELAY("RequestAccessTokenWithRefreshToken", simulatedDelayMs);

    auto reply = sendTokenRequest(url);
    Grant grant;
    grant.status = reply.status;
    if (!reply.answered)
    {
        // No answer at all: the account may be fine, so the refresh token stays.
        const Lock lock(tokenMutex);
        accessToken.clear();
        authorised = false;
        grant.result = reply.result;
        return grant;
    }

    // interpretReply may already have cleared tokens, when the result ends the session or access.
    // The branch below then settles what is kept.
    const auto parsed = interpretReply(reply);
    grant.result = reply.result;

    {
        const Lock lock(tokenMutex);
        if (isSuccess(reply.result))
        {
            accessToken = parsed.getProperty("access_token", {}).toString().toStdString();
            grant.accessToken = accessToken;
        }
        else
        {
            // A refused refresh ends the session; only a failure that says nothing about the
            // account (a server error, or a reply that is no JSON, as from a captive portal) keeps
            // the refresh token for a later try.
            if (!Results::isTransient(reply.result) && reply.status < 500)
                refreshToken.clear();
            accessToken.clear();
            authorised = false;
        }
    }

    if (!grant.accessToken.empty())
    {
        const auto access = grant.accessToken;
        // The listeners are called on this thread after the lock has been released. The token is
        // copied into a local variable so the lambda captures a stable string.
        loginStateListeners.call([&access](ITNAPILoginStateListener& l) { l.OnAcquireAccessToken(access); });
    }

    return grant;
}

void ApiClient::askListenersToSignIn()
{
    // DoUserLogin(-1) reaches the listeners through the workers, not on the calling thread.
    workers.call([this]
                 { loginStateListeners.call([](ITNAPILoginStateListener& l) { l.DoUserLogin(-1); }); });
}

juce::String ApiClient::getRequestHeaders(bool refreshIfNeeded, bool)
{
    // With false, no refresh is tried and only the current token is used.
    if (refreshIfNeeded)
    {
        std::string access, refresh;
        {
            const Lock lock(tokenMutex);
            access = accessToken;
            refresh = refreshToken;
            // With no access token, the sign-in flag and the last result are reset, so the
            // decision below rests on this call's own refresh.
            if (access.empty())
            {
                signInRequested = false;
                lastResult = Results::ok;
            }
        }

        if (access.empty())
        {
            // The refresh's own result decides, whatever other requests did meanwhile.
            WebApiResult result = Results::ok;
            // With no refresh token, the result stays ok, so a sign-in is asked for unless another
            // thread has already asked.
            if (!refresh.empty())
                result = refreshAccessToken(refresh).result;

            bool ask = false;
            {
                const Lock lock(tokenMutex);
                // A sign-in is asked for only when three things hold: there is still no token, no
                // thread has asked yet, and the failure was not transient. A dropped connection
                // therefore does not prompt a sign-in.
                ask = accessToken.empty() && !signInRequested.load() && !Results::isTransient(result);
                if (ask)
                    signInRequested = true;
            }

            if (ask)
                askListenersToSignIn();
        }
    }

    // The token is read again because a refresh here, or on another thread, may have replaced it.
    // Without one, the headers are empty and the request goes out with no credential.
    const auto token = getStoredAccessToken();
    if (token.empty())
        return {};

    // For example, the token "abc" gives "Cache-Control: no-cache\r\nAuthorization: Bearer abc".
    return "Cache-Control: no-cache\r\nAuthorization: Bearer " + juce::String(token);
}

// --- user --------------------------------------------------------------------------------------

std::string ApiClient::RequestUserIdWithUserName(std::string const& name)
{
    const auto segment = pathSegment(name);
    if (segment.isEmpty())
    {
        // An empty name would turn the lookup into a request for the whole user list.
        const Lock lock(tokenMutex);
        userId.clear();
        lastResult = Results::noUsableReply;
        return {};
    }

    // User lookups always go to the production web API.
    const auto url = userApiBase(false).getChildURL(segment);
    // The lookup can refresh the access token or ask for a sign-in. If no token results, the
    // request is sent without Authorization.
    const auto headers = getRequestHeaders(true);

    // An empty method lets the transport send a GET.
    auto reply = sendRequest(url, headers, {});
    const auto parsed = interpretReply(reply);

    const Lock lock(tokenMutex);
    // userId is replaced by the reply's "id", or cleared on failure. The copy is returned under
    // the lock.
    if (isSuccess(reply.result))
        userId = parsed.getProperty("id", {}).toString().toStdString();
    else
        userId.clear();

    return userId;
}

std::string ApiClient::GetUserId(bool)
{
    std::string name;
    {
        const Lock lock(tokenMutex);
        // A known id is returned without any request being sent.
        if (!userId.empty())
            return userId;
        name = userName;
    }

    // The flag is cleared before the lookup. getRequestHeaders, called inside the lookup, may set
    // it again when it asks for a sign-in itself, and that prevents a second ask below.
    signInRequested = false;
    if (!name.empty())
        RequestUserIdWithUserName(name);

    std::string id;
    bool ask = false;
    {
        const Lock lock(tokenMutex);
        id = userId;
        ask = id.empty() && !signInRequested.load();
        if (ask)
            signInRequested = true;
    }

    if (ask)
        loginStateListeners.call([](ITNAPILoginStateListener& l) { l.DoUserLogin(-1); });

    return id;
}

std::string ApiClient::GetUserIdWithIdToken(std::string const& idToken)
{
    const juce::String token(idToken);
    // Two dots must be present, for the three parts header.payload.signature. A text such as "a.b"
    // returns empty.
    if (token.indexOfChar('.') < 0 || token.indexOfChar(token.indexOfChar('.') + 1, '.') < 0)
        return {};

    auto payload = token.fromFirstOccurrenceOf(".", false, false).upToFirstOccurrenceOf(".", false, false);
    // These steps turn base64url into standard base64: "-" becomes "+" and "_" becomes "/", and
    // "=" is added until the length is a multiple of 4. For example, a 10-character payload gets
    // two "=" to reach 12.
    payload = payload.replaceCharacter('-', '+').replaceCharacter('_', '/');
    while (payload.length() % 4 != 0)
        payload << "=";

    juce::MemoryOutputStream decoded;
    if (!juce::Base64::convertFromBase64(decoded, payload))
        return {};

    const auto claims = BoundedJson::parse(decoded.toUTF8());
    // The "sub" claim gives the id. A payload that is not JSON, or has no "sub", gives an empty
    // string.
    return claims.getProperty("sub", {}).toString().toStdString();
}

void ApiClient::RequestUserProfileInfo()
{
    // false means no refresh is tried. Without a stored token, nothing is sent and the listeners
    // are not told.
    const auto headers = getRequestHeaders(false);
    if (headers.isEmpty())
        return;

    const auto reply =
        sendRequest(GetApiBaseUrl(TNAPIVersions::V1_3).getChildURL("me"), headers, {}).body.toStdString();
    loginStateListeners.call([&reply](ITNAPILoginStateListener& l) { l.OnUserProfileAcquired(reply); });
}

bool ApiClient::GetAuthCredentials(bool)
{
    std::string refresh;
    bool needToken = false;
    {
        const Lock lock(tokenMutex);
        // A token is needed unless the client is already authorised and still holds an access
        // token.
        needToken = !(authorised.load() && !accessToken.empty());
        refresh = refreshToken;
    }

    // A refresh is tried only when a token is needed and a refresh token exists. If that refresh
    // yields nothing, the method reports false.
    if (needToken && !refresh.empty() && RequestAccessTokenWithRefreshToken(refresh).empty())
        return false;

    const Lock lock(tokenMutex);
    // authorised follows from whether an access token is present. The method returns true only
    // when the refresh token, the access token and the user id are all present.
    authorised = !accessToken.empty();
    return !refreshToken.empty() && !accessToken.empty() && !userId.empty();
}

void ApiClient::SetAuthCompletionStatus(int result, int loginRequest)
{
    // Both values are captured by copy, so the posted job does not depend on the caller's stack.
    workers.post(
        [this, result, loginRequest]
        {
            loginStateListeners.call([=](ITNAPILoginStateListener& l)
                                     { l.OnUserAttemptedAuthorization(result, loginRequest); });
        });
}

bool ApiClient::sendSignInGrant(juce::URL const& url, std::function<bool()> const& isAbandoned, Grant& grant,
                                Reply& reply, juce::var& parsed)
{
    reply = sendTokenRequest(url);
    grant.status = reply.status;
    grant.result = reply.result;
    // An abandoned sign-in returns before interpretReply, so nothing is stored or cleared. The
    // grant already holds the status and result of the reply that was dropped.
    if (isAbandoned())
        return false;

    // No answer ends a sign-in with no token left behind.
    if (!reply.answered)
    {
        forgetTokens();
        return false;
    }

    // Only an answered reply reaches interpretReply, and the grant then takes its judged result.
    parsed = interpretReply(reply);
    grant.result = reply.result;
    return true;
}

void ApiClient::forgetTokens()
{
    // The user name and id are kept. Only the tokens and authorised change.
    const Lock lock(tokenMutex);
    accessToken.clear();
    refreshToken.clear();
    authorised = false;
}

void ApiClient::SignOut()
{
    forgetTokens();
    // The listeners are called on the calling thread.
    loginStateListeners.call([](ITNAPILoginStateListener& l) { l.OnSignOut(); });
}

// --- browser sign-in ---------------------------------------------------------------------------

std::string ApiClient::RequestAccessTokenWithAuthorizationCode(std::string const& code,
                                                               std::string const& codeVerifier,
                                                               std::function<bool()> const& abandoned)
{
    return exchangeAuthorizationCode(code, codeVerifier, abandoned).accessToken;
}

ApiClient::Grant ApiClient::exchangeAuthorizationCode(std::string const& code,
                                                      std::string const& codeVerifier,
                                                      std::function<bool()> const& abandoned)
{
    // An empty std::function counts as never abandoned.
    const auto isAbandoned = [&abandoned] { return abandoned && abandoned(); };

    std::string sentClientId, sentSecret;
    pz::App::Endpoints addresses;
    {
        const Lock lock(tokenMutex);
        // The configured clientId is always sent here, whatever loginFlow holds.
        sentClientId = clientId;
        sentSecret = clientSecret;
        addresses = endpoints;
        statusCode = 0;
    }

    // The redirect address has to be the very text the authorise request carried.
    const auto url = tokenEndpoint(addresses)
                         .withParameter("client_secret", juce::String(sentSecret))
                         .withParameter("client_id", juce::String(sentClientId))
                         .withParameter("grant_type", "authorization_code")
                         .withParameter("code", juce::String(code))
                         .withParameter("redirect_uri", pz::Features::Account::callbackUri.toString(false))
                         .withParameter("code_verifier", juce::String(codeVerifier));

    SIMULATE_CONNECTION_DELAY("RequestAccessTokenWithAuthorizationCode", simulatedDelayMs);

    Grant grant;
    Reply reply;
    juce::var parsed;
    if (!sendSignInGrant(url, isAbandoned, grant, reply, parsed))
        return grant;
    // An answered but failed exchange leaves no token behind.
    if (!isSuccess(reply.result))
    {
        forgetTokens();
        return grant;
    }

    const auto newIdToken = parsed.getProperty("id_token", {}).toString().toStdString();
    auto access = parsed.getProperty("access_token", {}).toString().toStdString();
    const auto refresh = parsed.getProperty("refresh_token", {}).toString().toStdString();

    std::string newUserId, newUserName;
    if (!newIdToken.empty())
    {
        newUserId = GetUserIdWithIdToken(newIdToken);
        // An id token without a "sub" claim keeps only that id token. The method returns with no
        // access token and leaves the stored tokens as they were.
        if (newUserId.empty())
        {
            const Lock lock(tokenMutex);
            idToken = newIdToken;
            return grant;
        }

        // Lookups by id go to the production web API, with the new token as the credential.
        juce::String headers = "Cache-Control: no-cache\r\n";
        if (!access.empty())
            headers << "Authorization: Bearer " << juce::String(access) << "\r\n";

        auto user = sendRequest(userApiBase(false).getChildURL(pathSegment(newUserId)), headers, {});
        grant.status = user.status;
        const auto found = interpretReply(user);
        if (isSuccess(user.result))
        {
            newUserName = found.getProperty("username", {}).toString().toStdString();
        }
        else
        {
            // Without the name the sign-in still stands.
            const Lock lock(tokenMutex);
            // A failed name lookup would otherwise leave its failure as the last result.
            lastResult = Results::ok;
        }
    }

    if (isAbandoned())
        return grant;

    std::string name, pass, id;
    {
        const Lock lock(tokenMutex);
        // The id token is always replaced, even by an empty one. The user id and name change only
        // when an id token came, so without one the earlier user is kept.
        idToken = newIdToken;
        if (!newIdToken.empty())
        {
            userId = newUserId;
            userName = newUserName;
        }

        refreshToken = refresh;
        // A grant without a refresh token keeps no access token either. The caller then receives
        // an empty token and no login is announced.
        if (refresh.empty())
        {
            access.clear();
            authorised = false;
        }
        accessToken = access;

        // Copies are taken under the lock so that the posted jobs below do not read shared
        // members.
        name = userName;
        pass = password;
        id = userId;
    }

    // Listeners touch views and settings: they hear of the sign-in on the message thread.
    if (!refresh.empty())
        workers.call(
            [this, refresh] {
                loginStateListeners.call([&refresh](ITNAPILoginStateListener& l)
                                         { l.OnAcquireRefreshToken(refresh); });
            });

    if (access.empty())
        return grant;

    workers.call(
        [this, name, pass, id]
        { loginStateListeners.call([&](ITNAPILoginStateListener& l) { l.OnUserLogin(name, pass, id); }); });
    // Runs on this thread, using the access token just stored.
    RequestUserProfileInfo();
    grant.accessToken = access;
    return grant;
}

// --- password sign-in --------------------------------------------------------------------------

std::string ApiClient::Login(std::string const& name, std::string const& pass)
{
    return passwordGrant(name, pass).accessToken;
}

ApiClient::Grant ApiClient::passwordGrant(std::string const& name, std::string const& pass,
                                          std::function<bool()> const& abandoned)
{
    const auto isAbandoned = [&abandoned] { return abandoned && abandoned(); };

    pz::App::Endpoints addresses;
    {
        const Lock lock(tokenMutex);
        addresses = endpoints;
    }

    // The password grant always sends the fixed ClientIds::Tonmere and no secret. fromUTF8 keeps
    // non-ASCII names and passwords intact.
    const auto url =
        tokenEndpoint(addresses)
            .withParameter("grant_type", "password")
            .withParameter("client_id", juce::String(ClientIds::Tonmere))
            .withParameter("username", juce::String::fromUTF8(name.data(), static_cast<int>(name.size())))
            .withParameter("password", juce::String::fromUTF8(pass.data(), static_cast<int>(pass.size())))
            .withParameter("scope", "offline_access openid");

    SIMULATE_CONNECTION_DELAY("Login", simulatedDelayMs);
    {
        const Lock lock(tokenMutex);
        statusCode = 0;
        lastResult = Results::ok;
    }

    // The service's own words on a failure: its message, else its error, else the reply itself.
    const auto messageOf = [](juce::var const& parsed, juce::String const& body)
    {
        // For example, a body that is not JSON yields the body itself. {"error":"invalid_grant"}
        // yields "invalid_grant" when it has no "message".
        if (parsed.isVoid())
            return body;
        const auto message = parsed.getProperty("message", {}).toString();
        return message.isNotEmpty() ? message : parsed.getProperty("error", {}).toString();
    };

    Grant grant;
    Reply reply;
    juce::var parsed;
    if (!sendSignInGrant(url, isAbandoned, grant, reply, parsed))
        return grant;
    grant.message = messageOf(parsed, reply.body);

    const auto access = parsed.getProperty("access_token", {}).toString().toStdString();
    const auto refresh = parsed.getProperty("refresh_token", {}).toString().toStdString();
    // Success alone is not enough; both tokens must be present for the sign-in to go on.
    if (!isSuccess(reply.result) || access.empty() || refresh.empty())
    {
        forgetTokens();
        return grant;
    }

    // The user is looked up with the new token itself, so that no other request sees a sign-in
    // that is not whole yet. Lookups go to the production web API.
    const auto segment = pathSegment(name);
    std::string id;
    if (segment.isNotEmpty())
    {
        const juce::String headers =
            "Cache-Control: no-cache\r\nAuthorization: Bearer " + juce::String(access);
        auto user = sendRequest(userApiBase(false).getChildURL(segment), headers, {});
        const auto found = interpretReply(user);
        // From here on, the grant describes the lookup request, which decides the outcome.
        grant.status = user.status;
        grant.result = user.result;
        grant.message = messageOf(found, user.body);
        if (isSuccess(user.result))
            id = found.getProperty("id", {}).toString().toStdString();
    }

    if (isAbandoned())
        return grant;

    if (id.empty())
    {
        // forgetTokens releases the lock before it is taken again here. The recursive mutex would
        // also allow nesting.
        forgetTokens();
        const Lock lock(tokenMutex);
        userId.clear();
        return grant;
    }

    {
        const Lock lock(tokenMutex);
        // Signed in: a later missing token may ask for a sign-in again.
        signInRequested = false;
        // loginFlow 0 makes later refreshes send the literal "tonmere" client id.
        loginFlow = 0;
        refreshToken = refresh;
        accessToken = access;
        userName = name;
        userId = id;
    }

    // Runs on this thread, with the stored access token, before the listeners hear of the login.
    RequestUserProfileInfo();

    // Listeners touch views and settings: they hear of the sign-in on the message thread.
    workers.call(
        [this, refresh] {
            loginStateListeners.call([&refresh](ITNAPILoginStateListener& l)
                                     { l.OnAcquireRefreshToken(refresh); });
        });
    workers.call(
        [this, name, id]
        {
            // The password passed to the listeners is always empty; the one given to this method
            // is kept nowhere.
            loginStateListeners.call([&name, &id](ITNAPILoginStateListener& l)
                                     { l.OnUserLogin(name, std::string(), id); });
        });

    grant.accessToken = access;
    return grant;
}

} // namespace pz::TNAPI
