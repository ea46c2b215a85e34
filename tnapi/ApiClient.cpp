#include "tnapi/ApiClient.h"

#include "app/Endpoints.h"
#include "app/SharedConstants.h"
#include "tnapi/Networking.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace pz::TNAPI
{

namespace
{
using Lock = std::lock_guard<std::recursive_mutex>;

bool isSuccess(int code)
{
    return code == 0 || (code >= 200 && code <= 204);
}

// A server error or no reply at all says nothing about the account itself.
bool isTransient(int code)
{
    return code == 1 || (code >= 500 && code <= 599);
}

juce::String fileKey(juce::File const& file)
{
    return file.getFullPathName().toLowerCase();
}

// Outside text becomes exactly one path segment: "/", "?", "#" are escaped, and a segment of
// dots is escaped too, since clients and servers resolve "." and ".." before routing.
juce::String pathSegment(std::string const& text)
{
    auto segment = juce::URL::addEscapeChars(juce::String(text), false);
    if (segment == "." || segment == "..")
        segment = segment.replace(".", "%2E");
    return segment;
}

bool isLoopbackHost(juce::String const& host)
{
    return host == "127.0.0.1" || host == "localhost" || host == "::1" || host == "[::1]";
}

// Installers are only fetched over TLS; plain http is for local test services.
bool isAllowedDownloadUrl(juce::URL const& url)
{
    const auto scheme = url.getScheme().toLowerCase();
    return scheme == "https" || (scheme == "http" && isLoopbackHost(url.getDomain().toLowerCase()));
}
} // namespace

// --- task gate ---------------------------------------------------------------------------------

// The download task starts calling back as soon as it exists, before its record is stored. Each
// task talks to the client through a gate that holds those calls until the record is in place (or
// the start was abandoned).
class ApiClient::TaskGate : public juce::URL::DownloadTaskListener
{
public:
    explicit TaskGate(ApiClient& client) : owner(client) {}

    void open() { opened.signal(); }

    void abandon()
    {
        abandoned = true;
        opened.signal();
    }

    void finished(juce::URL::DownloadTask* task, bool success) override
    {
        if (waitUntilOpen())
            owner.finished(task, success);
    }

    void progress(juce::URL::DownloadTask* task, juce::int64 bytes, juce::int64 total) override
    {
        if (waitUntilOpen())
            owner.progress(task, bytes, total);
    }

private:
    bool waitUntilOpen()
    {
        while (!opened.wait(10))
            if (owner.cancelled.load())
                return false;

        return !abandoned.load();
    }

    ApiClient& owner;
    juce::WaitableEvent opened{true};
    std::atomic<bool> abandoned{false};
};

struct ApiClient::RunningTask
{
    std::unique_ptr<TaskGate> gate; // declared first: the task (and its thread) goes before it
    std::unique_ptr<juce::URL::DownloadTask> task;
};

// --- life cycle --------------------------------------------------------------------------------

std::atomic<int> ApiClient::AutoBroadcastXferScope::mcRef{0};

ApiClient& ApiClient::instance()
{
    static ApiClient client;
    return client;
}

ApiClient::ApiClient() = default;

ApiClient::~ApiClient()
{
    cancelled = true;

    {
        // A worker stuck in a connect cannot be interrupted; exit does not wait for it forever.
        std::unique_lock<std::mutex> guard(workerLock);
        workersIdle.wait_for(guard, std::chrono::seconds(2), [this] { return activeWorkers == 0; });
    }

    std::vector<std::unique_ptr<RunningTask>> doomed;
    {
        const Lock completion(completionMutex);
        const Lock transfer(transferMutex);
        for (auto& entry : runningTasks)
            doomed.push_back(std::move(entry.second));
        runningTasks.clear();
        downloadTasks.clear();
    }

    for (auto& running : doomed)
    {
        running->gate->abandon();
        running->task.reset();
    }
}

void ApiClient::InitInstance()
{
    // A transfer whose end waited for a download that is now forgotten ends here.
    postDeferredEnds();

    const Lock completion(completionMutex);
    const Lock transfer(transferMutex);
    SetXferCancelled(false);
    progressOffset = 0.0f;
    progressScale = 1.0f;
    lastReportedProgress = 0.0f;
    completedBytes = 0;

    {
        const Lock tokens(tokenMutex);
        statusCode = 0;
        lastResult = 0;
    }

    fileAttempts.clear();
    expectedSizes.clear();
    downloadTasks.clear();
    pendingStarts.clear();
    transferRecords.clear();
    transferOutcomes.clear();
}

void ApiClient::AddLoginStateListener(ITNAPILoginStateListener* listener)
{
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

// --- credentials, tokens and identity ----------------------------------------------------------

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
    const auto endpoints = pz::App::Endpoints::current();
    const auto& base = useTestAccounts.load() ? endpoints.accountServiceTest : endpoints.accountService;
    return base.getChildURL("oauth").getChildURL("connect").getChildURL("token");
}

juce::URL ApiClient::GetApiBaseUrl(juce::String const& version) const
{
    const auto endpoints = pz::App::Endpoints::current();
    const auto& host = useTestApi.load() ? endpoints.webApiHostTest : endpoints.webApiHost;
    return host.getChildURL("api").getChildURL(version);
}

juce::URL ApiClient::GetUserApiBaseUrl() const
{
    return userApiBase(useTestApi.load());
}

juce::URL ApiClient::userApiBase(bool testApi) const
{
    const auto endpoints = pz::App::Endpoints::current();
    const auto& host = testApi ? endpoints.webApiHostTest : endpoints.webApiHost;
    return host.getChildURL("api").getChildURL(TNAPIVersions::V1_3).getChildURL("users");
}

// --- requests ----------------------------------------------------------------------------------

void ApiClient::SIMULATE_CONNECTION_DELAY(char const* name, int ms)
{
    if (ms == 0)
        return;

    double r = 0.0;
    {
        // The shared generator is not thread-safe, and every request thread comes through here.
        static std::mutex randomLock;
        const std::lock_guard<std::mutex> guard(randomLock);
        r = juce::Random::getSystemRandom().nextDouble();
    }

    const auto delay = static_cast<int>(ms * (0.5 + r));
    juce::Logger::writeToLog("Simulated connection delay in " + juce::String(name) + ": " +
                             juce::String(delay) + " ms");
    if (delay > 0)
        juce::Thread::sleep(delay);
}

juce::String ApiClient::readStream(juce::URL const& url, juce::String const& headers,
                                   juce::String const& method, int& status)
{
    status = 0;
    SIMULATE_CONNECTION_DELAY("readEntireStreamAsString", simulatedDelayMs);

    const bool inBody = method.containsIgnoreCase("PUT");
    const auto options = juce::URL::InputStreamOptions(inBody ? juce::URL::ParameterHandling::inPostData
                                                              : juce::URL::ParameterHandling::inAddress)
                             .withExtraHeaders(headers)
                             .withConnectionTimeoutMs(requestTimeoutMs)
                             .withStatusCode(&status)
                             .withNumRedirectsToFollow(5);

    // An empty method lets the framework choose (GET without a body).
    const auto stream =
        url.createInputStream(method.isNotEmpty() ? options.withHttpRequestCmd(method) : options);
    const auto reply = stream != nullptr ? stream->readEntireStreamAsString() : juce::String();

    const Lock lock(tokenMutex);
    statusCode = status;
    lastResult = (stream != nullptr && isSuccess(status)) ? 0 : 1;
    return reply;
}

juce::String ApiClient::readEntireStreamAsString(juce::URL const& url, juce::String const& headers,
                                                 juce::String method, bool)
{
    int status = 0;
    return readStream(url, headers, method, status);
}

juce::var ApiClient::getWebApiResponse(juce::String const& reply)
{
    WebApiResult result = 0;
    return interpretReply(reply, getStatusCode(), result);
}

juce::var ApiClient::getWebApiResponse(juce::String const& reply, int httpStatus)
{
    WebApiResult result = 0;
    return interpretReply(reply, httpStatus, result);
}

juce::var ApiClient::interpretReply(juce::String const& reply, int httpStatus, WebApiResult& result)
{
    const auto parsed = reply.isEmpty() ? juce::var() : juce::JSON::parse(reply);

    const Lock lock(tokenMutex);
    if (parsed.isVoid())
    {
        lastMessage = reply;
        lastResult = result = 1;
        return parsed;
    }

    result = static_cast<int>(parsed.getProperty("errorCode", 0));
    lastMessage = parsed.getProperty("message", {}).toString();
    if (lastMessage.isEmpty())
        lastMessage = parsed.getProperty("error", {}).toString();

    if (isSuccess(result))
        result = httpStatus;

    lastResult = result;

    if (result == 6 || result == 8 || result == 400)
    {
        refreshToken.clear();
        accessToken.clear();
        authorised = false;
    }
    else if (result == 9 || result == 401)
    {
        accessToken.clear();
        authorised = false;
    }

    return parsed;
}

bool ApiClient::sendTokenRequest(juce::URL const& urlWithParameters, juce::String& reply, int& status)
{
    status = 0;
    const auto options = juce::URL::InputStreamOptions(juce::URL::ParameterHandling::inPostData)
                             .withExtraHeaders("Cache-Control: no-cache\r\n")
                             .withConnectionTimeoutMs(tokenTimeoutMs)
                             .withStatusCode(&status);
    const auto stream = urlWithParameters.createInputStream(options);
    if (stream == nullptr)
        return false;

    reply = stream->readEntireStreamAsString();
    return true;
}

std::string ApiClient::RequestAccessTokenWithRefreshToken(std::string const& token, bool)
{
    if (token.empty() || !pz::Utils::Networking::IsInternetReachable(false))
        return {};

    std::string sentClientId, sentSecret;
    {
        const Lock lock(tokenMutex);
        sentClientId = loginFlow.load() == 0 ? std::string("tonmere") : clientId;
        sentSecret = clientSecret;
        statusCode = 0;
    }

    const auto url = GetOAuthTokenEndpoint()
                         .withParameter("grant_type", "refresh_token")
                         .withParameter("client_id", juce::String(sentClientId))
                         .withParameter("client_secret", juce::String(sentSecret))
                         .withParameter("refresh_token", juce::String(token));

    SIMULATE_CONNECTION_DELAY("RequestAccessTokenWithRefreshToken", simulatedDelayMs);

    int status = 0;
    juce::String reply;
    if (!sendTokenRequest(url, reply, status))
    {
        // No answer at all: the account may be fine, so the refresh token stays.
        const Lock lock(tokenMutex);
        statusCode = status;
        lastResult = 1;
        accessToken.clear();
        authorised = false;
        return {};
    }

    {
        const Lock lock(tokenMutex);
        statusCode = status;
    }

    WebApiResult result = 0;
    const auto parsed = interpretReply(reply, status, result);

    std::string access;
    {
        const Lock lock(tokenMutex);
        if (isSuccess(result))
        {
            accessToken = parsed.getProperty("access_token", {}).toString().toStdString();
            access = accessToken;
        }
        else
        {
            // Only the definite rejections (handled above) cost the refresh token.
            accessToken.clear();
            authorised = false;
        }
    }

    if (!access.empty())
        loginStateListeners.call([&access](ITNAPILoginStateListener& l) { l.OnAcquireAccessToken(access); });

    return access;
}

void ApiClient::askListenersToSignIn()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        loginStateListeners.call([](ITNAPILoginStateListener& l) { l.DoUserLogin(-1); });
        return;
    }

    juce::MessageManager::callAsync(
        [this] { loginStateListeners.call([](ITNAPILoginStateListener& l) { l.DoUserLogin(-1); }); });
}

juce::String ApiClient::getRequestHeaders(bool refreshIfNeeded, bool)
{
    if (refreshIfNeeded)
    {
        std::string access, refresh;
        {
            const Lock lock(tokenMutex);
            access = accessToken;
            refresh = refreshToken;
            if (access.empty())
            {
                signInRequested = false;
                lastResult = 0;
            }
        }

        if (access.empty())
        {
            if (!refresh.empty())
                RequestAccessTokenWithRefreshToken(refresh);

            bool ask = false;
            {
                const Lock lock(tokenMutex);
                ask = accessToken.empty() && !signInRequested.load() && !isTransient(lastResult);
                if (ask)
                    signInRequested = true;
            }

            if (ask)
                askListenersToSignIn();
        }
    }

    const auto token = getStoredAccessToken();
    if (token.empty())
        return {};

    return "Cache-Control: no-cache\r\nAuthorization: Bearer " + juce::String(token);
}

std::string ApiClient::RequestUserIdWithUserName(std::string const& name)
{
    const auto segment = pathSegment(name);
    if (segment.isEmpty())
    {
        // An empty name would turn the lookup into a request for the whole user list.
        const Lock lock(tokenMutex);
        userId.clear();
        lastResult = 1;
        return {};
    }

    // User lookups always go to the production web API.
    const auto url = userApiBase(false).getChildURL(segment);
    const auto headers = getRequestHeaders(true);

    int status = 0;
    const auto reply = readStream(url, headers, {}, status);
    WebApiResult result = 0;
    const auto parsed = interpretReply(reply, status, result);

    const Lock lock(tokenMutex);
    if (isSuccess(result))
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
        if (!userId.empty())
            return userId;
        name = userName;
    }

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
    if (token.indexOfChar('.') < 0 || token.indexOfChar(token.indexOfChar('.') + 1, '.') < 0)
        return {};

    auto payload = token.fromFirstOccurrenceOf(".", false, false).upToFirstOccurrenceOf(".", false, false);
    payload = payload.replaceCharacter('-', '+').replaceCharacter('_', '/');
    while (payload.length() % 4 != 0)
        payload << "=";

    juce::MemoryOutputStream decoded;
    if (!juce::Base64::convertFromBase64(decoded, payload))
        return {};

    const auto claims = juce::JSON::parse(decoded.toUTF8());
    return claims.getProperty("sub", {}).toString().toStdString();
}

void ApiClient::RequestUserProfileInfo()
{
    const auto headers = getRequestHeaders(false);
    if (headers.isEmpty())
        return;

    int status = 0;
    const auto reply =
        readStream(GetApiBaseUrl(TNAPIVersions::V1_3).getChildURL("me"), headers, {}, status).toStdString();
    loginStateListeners.call([&reply](ITNAPILoginStateListener& l) { l.OnUserProfileAcquired(reply); });
}

bool ApiClient::GetAuthCredentials(bool)
{
    std::string refresh;
    bool needToken = false;
    {
        const Lock lock(tokenMutex);
        needToken = !(authorised.load() && !accessToken.empty());
        refresh = refreshToken;
    }

    if (needToken && !refresh.empty() && RequestAccessTokenWithRefreshToken(refresh).empty())
        return false;

    const Lock lock(tokenMutex);
    authorised = !accessToken.empty();
    return !refreshToken.empty() && !accessToken.empty() && !userId.empty();
}

void ApiClient::SetAuthCompletionStatus(int result, int loginRequest)
{
    juce::MessageManager::callAsync(
        [this, result, loginRequest]
        {
            loginStateListeners.call([=](ITNAPILoginStateListener& l)
                                     { l.OnUserAttemptedAuthorization(result, loginRequest); });
        });
}

void ApiClient::SignOut()
{
    {
        const Lock lock(tokenMutex);
        accessToken.clear();
        refreshToken.clear();
        authorised = false;
    }

    loginStateListeners.call([](ITNAPILoginStateListener& l) { l.OnSignOut(); });
}

std::string ApiClient::RequestAccessTokenWithAuthorizationCode(std::string const& code,
                                                               std::string const& codeVerifier,
                                                               std::function<bool()> const& abandoned)
{
    const auto isAbandoned = [&abandoned] { return abandoned && abandoned(); };

    std::string sentClientId, sentSecret;
    {
        const Lock lock(tokenMutex);
        sentClientId = clientId;
        sentSecret = clientSecret;
        statusCode = 0;
    }

    // The redirect address has to be the very text the authorise request carried.
    const auto url = GetOAuthTokenEndpoint()
                         .withParameter("client_secret", juce::String(sentSecret))
                         .withParameter("client_id", juce::String(sentClientId))
                         .withParameter("grant_type", "authorization_code")
                         .withParameter("code", juce::String(code))
                         .withParameter("redirect_uri", pz::Features::Account::callbackUri.toString(false))
                         .withParameter("code_verifier", juce::String(codeVerifier));

    SIMULATE_CONNECTION_DELAY("RequestAccessTokenWithAuthorizationCode", simulatedDelayMs);

    const auto forgetTokens = [this]
    {
        const Lock lock(tokenMutex);
        refreshToken.clear();
        accessToken.clear();
        authorised = false;
    };

    int status = 0;
    juce::String reply;
    const bool answered = sendTokenRequest(url, reply, status);
    if (isAbandoned())
        return {};

    {
        const Lock lock(tokenMutex);
        statusCode = status;
        if (!answered)
            lastResult = 1;
    }
    if (!answered)
    {
        forgetTokens();
        return {};
    }

    WebApiResult result = 0;
    const auto parsed = interpretReply(reply, status, result);
    if (!isSuccess(result))
    {
        forgetTokens();
        return {};
    }

    const auto newIdToken = parsed.getProperty("id_token", {}).toString().toStdString();
    auto access = parsed.getProperty("access_token", {}).toString().toStdString();
    const auto refresh = parsed.getProperty("refresh_token", {}).toString().toStdString();

    std::string newUserId, newUserName;
    if (!newIdToken.empty())
    {
        newUserId = GetUserIdWithIdToken(newIdToken);
        if (newUserId.empty())
        {
            const Lock lock(tokenMutex);
            idToken = newIdToken;
            return {};
        }

        // Lookups by id go to the production web API, with the new token as the credential.
        juce::String headers = "Cache-Control: no-cache\r\n";
        if (!access.empty())
            headers << "Authorization: Bearer " << juce::String(access) << "\r\n";

        int userStatus = 0;
        const auto userReply =
            readStream(userApiBase(false).getChildURL(pathSegment(newUserId)), headers, {}, userStatus);
        WebApiResult userResult = 0;
        const auto user = interpretReply(userReply, userStatus, userResult);
        if (isSuccess(userResult))
        {
            newUserName = user.getProperty("username", {}).toString().toStdString();
        }
        else
        {
            // Without the name the sign-in still stands.
            const Lock lock(tokenMutex);
            lastResult = 0;
        }
    }

    if (isAbandoned())
        return {};

    std::string name, pass, id;
    {
        const Lock lock(tokenMutex);
        idToken = newIdToken;
        if (!newIdToken.empty())
        {
            userId = newUserId;
            userName = newUserName;
        }

        refreshToken = refresh;
        if (refresh.empty())
        {
            access.clear();
            authorised = false;
        }
        accessToken = access;

        name = userName;
        pass = password;
        id = userId;
    }

    // Listeners touch views and settings: they hear of the sign-in on the message thread.
    const auto onMessageThread = [](std::function<void()> call)
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            call();
        else
            juce::MessageManager::callAsync(std::move(call));
    };

    if (!refresh.empty())
        onMessageThread(
            [this, refresh] {
                loginStateListeners.call([&refresh](ITNAPILoginStateListener& l)
                                         { l.OnAcquireRefreshToken(refresh); });
            });

    if (access.empty())
        return {};

    onMessageThread(
        [this, name, pass, id]
        { loginStateListeners.call([&](ITNAPILoginStateListener& l) { l.OnUserLogin(name, pass, id); }); });
    RequestUserProfileInfo();
    return access;
}

// --- downloads ---------------------------------------------------------------------------------

juce::File ApiClient::partFileFor(juce::File const& file)
{
    return file.getSiblingFile(file.getFileName() + ".part");
}

template <typename Mutex> bool ApiClient::tryLockUnlessCancelled(Mutex& mutex)
{
    while (!mutex.try_lock())
    {
        if (cancelled.load())
            return false;
        juce::Thread::sleep(10);
    }
    return true;
}

juce::String ApiClient::DownloadAssetWithUrl(juce::URL& url, juce::Uuid const& id, XferType type,
                                             juce::File const& file, bool, juce::int64 expectedSize)
{
    const auto path = startDownload(url, id, type, file, expectedSize, 0);

    // Lets the transfer's begin reach the listeners before the caller goes on; no lock is held here.
    if (path.isNotEmpty() && juce::MessageManager::existsAndIsCurrentThread())
        juce::MessageManager::getInstance()->runDispatchLoopUntil(200);

    return path;
}

juce::String ApiClient::startDownload(juce::URL const& url, juce::Uuid const& id, XferType type,
                                      juce::File const& file, juce::int64 expectedSize, int delayMs)
{
    if (cancelled.load() || getLastResult() == 1)
        return {};

    const auto uuid = id.toDashedString();

    if (!isAllowedDownloadUrl(url))
    {
        const Lock transfer(transferMutex);
        transferOutcomes[uuid].result = 1;
        return {};
    }

    if (file.existsAsFile() && file.getSize() > 0)
    {
        const Lock transfer(transferMutex);
        completedBytes += file.getSize();
        transferOutcomes[uuid].result = 0;
        updateDownloadProgress(id, type, file);
        return file.getFullPathName();
    }

    const auto key = fileKey(file);
    XFerTaskData record;
    record.type = type;
    record.uuid = uuid;
    record.url = url;
    record.file = file;

    std::uint64_t serial = 0;
    {
        const Lock transfer(transferMutex);

        const auto sameTransfer = [&](XFerTaskData const& other)
        { return other.uuid == uuid && fileKey(other.file) == key; };
        for (auto const& entry : downloadTasks)
            if (sameTransfer(entry.second))
                return file.getFullPathName();
        for (auto const& entry : pendingStarts)
            if (sameTransfer(entry.second))
                return file.getFullPathName();

        ++transferRecords[uuid].activeAttempts;
        if (auto found = fileAttempts.find(key); found != fileAttempts.end())
            ++found->second;
        else
            fileAttempts[key] = 0;
        expectedSizes[key] = expectedSize;

        serial = nextStartSerial++;
        pendingStarts[serial] = record;
    }

    {
        const std::lock_guard<std::mutex> guard(workerLock);
        ++activeWorkers;
    }

    // JUCE's download task connects on the calling thread, for as long as the connect takes.
    std::thread(
        [this, record, delayMs, serial]
        {
            runStart(record, delayMs, serial);

            const std::lock_guard<std::mutex> guard(workerLock);
            --activeWorkers;
            workersIdle.notify_all();
        })
        .detach();

    return file.getFullPathName();
}

void ApiClient::runStart(XFerTaskData record, int delayMs, std::uint64_t serial)
{
    for (int waited = 0; waited < delayMs && !cancelled.load(); waited += 10)
        juce::Thread::sleep(10);

    SIMULATE_CONNECTION_DELAY("DownloadAssetWithUrl", simulatedDelayMs);

    auto gate = std::make_unique<TaskGate>(*this);
    std::unique_ptr<juce::URL::DownloadTask> task;
    const auto part = partFileFor(record.file);

    if (!cancelled.load())
        task = record.url.downloadToFile(part, juce::URL::DownloadTaskOptions().withListener(gate.get()));

    {
        const Lock completion(completionMutex);
        const Lock transfer(transferMutex);
        const bool stillWanted = pendingStarts.erase(serial) > 0 && !cancelled.load();

        if (stillWanted && task != nullptr)
        {
            record.totalBytes = task->getTotalLength();
            auto* raw = task.get();
            downloadTasks[raw] = record;

            auto running = std::make_unique<RunningTask>();
            running->gate = std::move(gate);
            running->task = std::move(task);
            running->gate->open();
            runningTasks[raw] = std::move(running);
            return;
        }

        if (stillWanted)
        {
            completeAttempt(record, false, 1);
            return;
        }
    }

    // Cancelled or reset while connecting.
    gate->abandon();
    task.reset();
    part.deleteFile();
}

void ApiClient::progress(juce::URL::DownloadTask* task, juce::int64 bytesDownloaded, juce::int64 totalLength)
{
    if (cancelled.load() || progressListeners.isEmpty())
        return;

    // An error page arriving is no progress of the asset.
    if (task->statusCode() < 200 || task->statusCode() > 299)
        return;

    if (!tryLockUnlessCancelled(transferMutex))
        return;

    if (auto found = downloadTasks.find(task); found != downloadTasks.end())
    {
        auto& record = found->second;
        record.progress =
            totalLength > 0 ? static_cast<float>(bytesDownloaded) / static_cast<float>(totalLength) : 0.0f;
        updateDownloadProgress(juce::Uuid(record.uuid), record.type, record.file);
    }

    transferMutex.unlock();
}

void ApiClient::updateDownloadProgress(juce::Uuid const& id, XferType type, juce::File const& file)
{
    double fraction = 0.0;
    if (downloadTasks.empty())
    {
        fraction = static_cast<double>(completedBytes) / static_cast<double>(completedBytes);
    }
    else
    {
        bool lengthUnknown = false;
        double done = 0.0, total = 0.0, progressSum = 0.0;
        for (auto const& entry : downloadTasks)
        {
            const auto& record = entry.second;
            lengthUnknown = lengthUnknown || record.totalBytes < 0;
            done += std::trunc(static_cast<double>(record.totalBytes) * record.progress);
            total += static_cast<double>(record.totalBytes);
            progressSum += record.progress;
        }

        fraction = lengthUnknown ? progressSum / static_cast<double>(downloadTasks.size())
                                 : (done + static_cast<double>(completedBytes)) /
                                       (total + static_cast<double>(completedBytes));
    }

    const auto value = progressScale * static_cast<float>(fraction) + progressOffset;
    if (std::isnan(value) || value < lastReportedProgress.load() + 0.005f)
        return;

    lastReportedProgress = value;
    if (AutoBroadcastXferScope::mcRef.load() > 0)
        PostNotifyProgressUpdate(id, file, type, Download, value);
}

void ApiClient::finished(juce::URL::DownloadTask* task, bool success)
{
    if (!tryLockUnlessCancelled(transferMutex))
        return;
    const bool known = downloadTasks.count(task) > 0;
    transferMutex.unlock();

    if (!known)
    {
        disposeTask(task, false, true);
        return;
    }

    // The task reports a 404 page saved to the file, or a short body, as a success: judge it here.
    const int status = task->statusCode();
    const auto total = task->getTotalLength();
    const bool ok = success && !task->hadError() && status >= 200 && status <= 299 &&
                    (total < 0 || task->getLengthDownloaded() == total);
    const WebApiResult result = ok ? status : ((status > 0 && (status < 200 || status > 299)) ? status : 1);

    if (!tryLockUnlessCancelled(completionMutex))
        return;

    bool lastAttempt = false;
    {
        const Lock transfer(transferMutex);
        const auto found = downloadTasks.find(task);
        if (found != downloadTasks.end())
        {
            const auto record = found->second;
            downloadTasks.erase(found);
            lastAttempt = completeAttempt(record, ok, result);
            disposeTask(task, lastAttempt, false);
        }
    }

    completionMutex.unlock();
}

bool ApiClient::completeAttempt(XFerTaskData const& record, bool ok, WebApiResult result)
{
    const auto part = partFileFor(record.file);
    const auto key = fileKey(record.file);
    bool retrying = false;

    if (ok)
    {
        const auto expected = expectedSizes.count(key) > 0 ? expectedSizes[key] : juce::int64(-1);

        if (needAssetDownloadRetry(record))
        {
            retrying = retryAssetDownload(record);
            ok = false;
            result = 1;
        }
        else if (expected >= 0 && part.getSize() != expected)
        {
            ok = false;
            result = 1;
        }
        else if (!part.moveFileTo(record.file))
        {
            ok = false;
            result = 1;
        }
    }

    if (!ok && !retrying)
        part.deleteFile();

    bool lastAttempt = true;
    if (auto found = transferRecords.find(record.uuid); found != transferRecords.end())
    {
        if (found->second.activeAttempts <= 1)
            transferRecords.erase(found);
        else
        {
            --found->second.activeAttempts;
            lastAttempt = false;
        }
    }

    if (retrying)
        return false;

    auto& outcome = transferOutcomes[record.uuid];
    outcome.result = result;
    const juce::Uuid id(record.uuid);

    if (ok)
    {
        completedBytes += record.file.getSize();
        updateDownloadProgress(id, record.type, record.file);
    }

    if (lastAttempt && outcome.endDeferred)
    {
        const auto ending = outcome;
        transferOutcomes.erase(record.uuid);
        if (ok && !cancelled.load())
            PostNotifyProgressUpdate(id, juce::File(), ending.type, ending.direction, 1.0f);
        PostNotifyXFerEnd(id, ending.type, ending.direction, result);
    }
    else if (!ok && lastAttempt && !cancelled.load() && AutoBroadcastXferScope::mcRef.load() > 0)
    {
        // A failed transfer ends now, with its failure; no final 100 % is reported for it.
        outcome.endPosted = true;
        PostNotifyXFerEnd(id, record.type, Download, result);
    }

    return lastAttempt;
}

bool ApiClient::needAssetDownloadRetry(XFerTaskData const& record)
{
    if (cancelled.load())
        return false;

    const auto part = partFileFor(record.file);
    const auto n = part.existsAsFile() ? juce::jmin(part.getSize(), juce::int64(400)) : juce::int64(0);
    if (record.totalBytes == 0 || n == 0)
        return true;

    juce::FileInputStream in(part);
    if (!in.openedOk())
        return true; // a file we cannot read back is no asset either

    std::vector<char> buffer(static_cast<size_t>(n) + 2, 0);
    in.read(buffer.data(), static_cast<int>(n));
    return std::string(buffer.data(), static_cast<size_t>(n)).rfind("<?xml ", 0) == 0;
}

bool ApiClient::retryAssetDownload(XFerTaskData const& record)
{
    const Lock transfer(transferMutex);
    const auto part = partFileFor(record.file);
    const auto key = fileKey(record.file);

    const auto found = fileAttempts.find(key);
    if (found == fileAttempts.end())
    {
        part.deleteFile();
        return false;
    }

    const int attempts = found->second++;
    part.deleteFile();
    if (attempts > 0)
        return false;

    const auto id = juce::Uuid(record.uuid);
    PostNotifyXferRetry(id, record.file, record.type, Download);

    const auto expected = expectedSizes.count(key) > 0 ? expectedSizes[key] : juce::int64(-1);
    // The pause before the second attempt is taken by its worker, not under these locks.
    return startDownload(record.url, id, record.type, record.file, expected, 500).isNotEmpty();
}

void ApiClient::disposeTask(juce::URL::DownloadTask* task, bool lastAttempt, bool orphan)
{
    // A task is deleted on the message thread, never on its own.
    juce::MessageManager::callAsync(
        [this, task, lastAttempt, orphan]
        {
            std::unique_ptr<RunningTask> running;
            juce::File leftover;
            {
                const Lock transfer(transferMutex);
                if (lastAttempt)
                    completedBytes = 0;

                const auto found = runningTasks.find(task);
                if (found == runningTasks.end())
                    return;

                running = std::move(found->second);
                runningTasks.erase(found);

                if (orphan)
                {
                    leftover = running->task->getTargetLocation();
                    const auto usesIt = [&leftover](XFerTaskData const& record)
                    { return partFileFor(record.file) == leftover; };
                    for (auto const& entry : downloadTasks)
                        if (usesIt(entry.second))
                            leftover = juce::File();
                    for (auto const& entry : pendingStarts)
                        if (usesIt(entry.second))
                            leftover = juce::File();
                }
            }

            running->gate->abandon();
            running->task.reset();
            if (leftover != juce::File())
                leftover.deleteFile();
        });
}

void ApiClient::SetXferCancelled(bool cancel)
{
    if (cancelled.exchange(cancel) == cancel || !cancel)
        return;

    std::vector<std::unique_ptr<RunningTask>> doomed;
    std::vector<juce::File> partials;
    {
        const Lock completion(completionMutex);
        const Lock transfer(transferMutex);
        for (auto const& entry : downloadTasks)
            partials.push_back(partFileFor(entry.second.file));
        downloadTasks.clear();

        // A start still connecting drops its task (and file) by itself once the connect returns.
        pendingStarts.clear();

        for (auto& entry : runningTasks)
            doomed.push_back(std::move(entry.second));
        runningTasks.clear();
    }

    // Outside the locks: a task's thread may need one of them to notice the cancel and end.
    for (auto& running : doomed)
    {
        running->gate->abandon();
        running->task.reset();
    }

    for (auto const& file : partials)
        file.deleteFile();

    postDeferredEnds();
}

void ApiClient::postDeferredEnds()
{
    std::vector<std::pair<juce::Uuid, TransferOutcome>> ending;
    {
        const Lock transfer(transferMutex);
        for (auto it = transferOutcomes.begin(); it != transferOutcomes.end();)
        {
            if (it->second.endDeferred)
            {
                ending.emplace_back(juce::Uuid(it->first), it->second);
                it = transferOutcomes.erase(it);
            }
            else
                ++it;
        }
    }

    for (auto const& [id, outcome] : ending)
        PostNotifyXFerEnd(id, outcome.type, outcome.direction, outcome.result);
}

bool ApiClient::IsXferActive(bool includeScopes, juce::Uuid const& id) const
{
    if (includeScopes && AutoBroadcastXferScope::mcRef.load() > 0)
        return true;

    const Lock transfer(transferMutex);
    if (downloadTasks.empty() && pendingStarts.empty())
        return false;

    if (id.isNull())
        return true;

    const auto uuid = id.toDashedString();
    for (auto const& entry : downloadTasks)
        if (entry.second.uuid == uuid)
            return true;
    for (auto const& entry : pendingStarts)
        if (entry.second.uuid == uuid)
            return true;

    return false;
}

void ApiClient::WaitForXferCompletion()
{
    while (IsXferActive(false, juce::Uuid::null()) && !cancelled.load() && isSuccess(getLastResult()))
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
        else
            juce::Thread::sleep(100);
    }
}

// --- notifications -----------------------------------------------------------------------------

void ApiClient::PostNotifyProgressUpdate(juce::Uuid const& id, juce::File const& file, XferType type,
                                         XferDirection direction, float value)
{
    juce::MessageManager::callAsync(
        [this, id, file, type, direction, value]
        {
            bool cancel = cancelled.load();
            const auto capped = juce::jmin(value, 1.0f);
            progressListeners.call([&](ITNAPIProgressListener& l)
                                   { l.XferProgress(id, file, type, direction, capped, cancel); });
            if (cancel)
                SetXferCancelled(true);
        });
}

void ApiClient::PostNotifyXFerBegin(juce::Uuid id, XferType type, XferDirection direction)
{
    juce::MessageManager::callAsync(
        [this, id, type, direction]
        { progressListeners.call([&](ITNAPIProgressListener& l) { l.XferBegin(id, type, direction); }); });
}

void ApiClient::PostNotifyXferRetry(juce::Uuid const& id, juce::File const& file, XferType type,
                                    XferDirection direction)
{
    juce::MessageManager::callAsync(
        [this, id, file, type, direction]
        {
            bool cancel = cancelled.load();
            progressListeners.call([&](ITNAPIProgressListener& l)
                                   { l.XferRetry(id, file, type, direction, cancel); });
            if (cancel)
                SetXferCancelled(true);
        });
}

void ApiClient::PostNotifyXFerEnd(juce::Uuid id, XferType type, XferDirection direction, WebApiResult result)
{
    juce::MessageManager::callAsync(
        [this, id, type, direction, result]
        {
            const bool wasCancelled = cancelled.load();
            progressListeners.call([&](ITNAPIProgressListener& l)
                                   { l.XferEnd(id, type, direction, wasCancelled, result); });
            if (wasCancelled)
                SetXferCancelled(true);
        });
}

void ApiClient::endTransfer(juce::Uuid const& id, XferType type, XferDirection direction)
{
    bool known = false;
    TransferOutcome outcome;
    {
        const Lock transfer(transferMutex);
        const auto uuid = id.toDashedString();
        const auto running = [&uuid](auto const& entries)
        {
            return std::any_of(entries.begin(), entries.end(),
                               [&uuid](auto const& entry) { return entry.second.uuid == uuid; });
        };

        if (!cancelled.load() && (running(downloadTasks) || running(pendingStarts)))
        {
            // Ended by its download instead, with the download's outcome.
            auto& deferred = transferOutcomes[uuid];
            deferred.endDeferred = true;
            deferred.type = type;
            deferred.direction = direction;
            lastReportedProgress = 0.0f;
            return;
        }

        if (const auto found = transferOutcomes.find(uuid); found != transferOutcomes.end())
        {
            known = true;
            outcome = found->second;
            transferOutcomes.erase(found);
        }
    }

    lastReportedProgress = 0.0f;
    if (known && outcome.endPosted)
        return;

    const auto result = known ? outcome.result : getLastResult();
    if (isSuccess(result) && !cancelled.load())
        PostNotifyProgressUpdate(id, juce::File(), type, direction, 1.0f);

    PostNotifyXFerEnd(id, type, direction, result);
}

// --- transfer scopes ---------------------------------------------------------------------------

ApiClient::AutoBroadcastXferScope::AutoBroadcastXferScope(juce::Uuid uuid, XferType t, XferDirection d)
    : type(t), direction(d), id(uuid)
{
    if (mcRef.fetch_add(1) == 0)
        ApiClient::instance().PostNotifyXFerBegin(id, type, direction);
}

ApiClient::AutoBroadcastXferScope::~AutoBroadcastXferScope()
{
    if (mcRef.fetch_sub(1) == 1)
        ApiClient::instance().endTransfer(id, type, direction);
}

} // namespace pz::TNAPI
