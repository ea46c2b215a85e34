#pragma once

#include "app/Endpoints.h"
#include "app/JuceIncludes.h"
#include "app/Workers.h"
#include "tnapi/ITNAPIProgressListener.h"
#include "tnapi/WebApiResult.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pz::TNAPI
{

/** The one client of the web API in the process: the selected product's credentials, the user's
    tokens and identity, web-API requests with their result codes, and asset downloads with their
    transfer notifications.

    Tokens, identity, credentials, the service addresses and the last result are shared between
    the message thread and the threads that send requests: they live behind `tokenMutex`, are
    handed out as copies, and the lock is never held across network I/O or while listeners are
    called. Each request reports its own outcome to the code that sent it; the "last" getters only
    describe the latest request of any thread.

    Requests and downloads go out through the program's own HTTP transport (HttpTransport,
    HttpDownloadTask: libcurl's easy interface, run on the thread that sends them), with the
    framework's URL in and this class's results and notifications out.

    Every download attempt is a job of the client's own workers: it runs its download task on its
    own thread from the connection to the end, and completes the attempt. Downloads go to
    "<file>.part" and are renamed to the target only once their outcome is known to be good (2xx
    status, full length, not an error document). A transfer whose download fails ends at once with
    that failure in `XferEnd`; its scope's later end then posts nothing more. When the last scope
    goes while the transfer's download still runs, the end waits for that download, so that it
    carries its outcome.

    The code lives in three files: this class's life cycle, tokens, requests and user
    (ApiClient.cpp), asset downloads (ApiClientDownloads.cpp), and transfer notifications with
    their scopes (ApiClientTransfers.cpp).
*/
class ApiClient : public juce::URL::DownloadTaskListener
{
public:
    class ITNAPILoginStateListener
    {
    public:
        virtual ~ITNAPILoginStateListener() = default;
        virtual void DoUserLogin(int) = 0;
        virtual void OnUserLogin(std::string const& userName, std::string const& password,
                                 std::string const& userId) = 0;
        virtual void OnAcquireRefreshToken(std::string const&) = 0;
        virtual void OnAcquireAccessToken(std::string const&) = 0;
        virtual void OnSignOut() = 0;
        virtual void OnUserAttemptedAuthorization(int result, int loginRequest) = 0;
        virtual void OnUserProfileAcquired(std::string const&) {}
    };

    /** The record of one running download task. */
    struct XFerTaskData
    {
        XferType type = InstallerDownload;
        juce::String uuid;
        juce::URL url;
        juce::File file;
        juce::int64 totalBytes = -1;
        float progress = 0.0f;
    };

    /** Held by whoever wants a transfer; the first live scope begins it, the last one ends it. */
    class AutoBroadcastXferScope
    {
    public:
        AutoBroadcastXferScope(juce::Uuid id, XferType type, XferDirection direction);
        ~AutoBroadcastXferScope();

        XferType type;
        XferDirection direction;
        juce::Uuid id;

        static std::atomic<int> mcRef;

    private:
        JUCE_DECLARE_NON_COPYABLE(AutoBroadcastXferScope)
    };

    static ApiClient& instance();
    ~ApiClient() override;

    void InitInstance();

    void AddLoginStateListener(ITNAPILoginStateListener* listener);
    void RemoveLoginStateListener(ITNAPILoginStateListener* listener);
    void AddProgressListener(ITNAPIProgressListener* listener);
    void RemoveProgressListener(ITNAPIProgressListener* listener);

    // --- credentials, tokens and identity (copies in, copies out) ------------------------------
    void SetClientId(std::string const& id);
    void SetProductCode(std::string const& code);
    void SetClientSecret(std::string const& secret);
    void SetRefreshToken(std::string const& token);
    void SetAccessToken(std::string const& token);
    void SetUserName(std::string const& name);
    void SetUserId(std::string const& id);
    /** The service addresses and keys every request uses; a copy the caller took on the message
        thread (the settings store belongs there). The built-in addresses until then. */
    void SetEndpoints(pz::App::Endpoints const& endpoints);

    std::string getClientId() const;
    std::string getProductCode() const;
    std::string getStoredRefreshToken() const;
    std::string getStoredAccessToken() const;
    std::string getStoredUserName() const;
    std::string getStoredUserId() const;
    /** A refresh token and the user id it belongs to are both held: the views show a signed-in user. */
    bool hasStoredAccount() const;
    pz::App::Endpoints GetEndpoints() const;

    int getStatusCode() const;
    WebApiResult getLastResult() const;
    juce::String getLastMessage() const;

    // --- requests --------------------------------------------------------------------------------
    juce::String getRequestHeaders(bool refreshIfNeeded, bool = false);
    std::string RequestAccessTokenWithRefreshToken(std::string const& refreshToken, bool = false);
    juce::URL GetOAuthTokenEndpoint() const;
    juce::URL GetApiBaseUrl(juce::String const& version) const;
    juce::URL GetUserApiBaseUrl() const;
    juce::String readEntireStreamAsString(juce::URL const& url, juce::String const& headers,
                                          juce::String method, bool = false);

    /** Interprets a reply to the last request (its status is the client's `statusCode`). */
    juce::var getWebApiResponse(juce::String const& reply);
    /** The same for a reply that arrived with the given HTTP status. */
    juce::var getWebApiResponse(juce::String const& reply, int httpStatus);

    std::string RequestUserIdWithUserName(std::string const& userName);
    std::string GetUserId(bool = false);
    static std::string GetUserIdWithIdToken(std::string const& idToken);
    void RequestUserProfileInfo();
    bool GetAuthCredentials(bool = false);
    void SetAuthCompletionStatus(int result, int loginRequest);
    void SignOut();

    /** Whether the embedded sign-in may show an address: https (plain http only on loopback) on one
        of the allowed sign-in hosts or beneath one. Defined beside that list. */
    static bool IsOauthDomainWhiteListed(juce::String const& url);

    /** The authorization-code grant of the browser sign-in, with its PKCE verifier. Stores the
        tokens and the user, tells the login-state listeners on the message thread, and returns the
        access token (empty on failure). Once `abandoned` answers true the reply is dropped and
        nothing is stored or told. */
    std::string RequestAccessTokenWithAuthorizationCode(std::string const& code,
                                                        std::string const& codeVerifier,
                                                        std::function<bool()> const& abandoned = {});

    /** What one token grant brought: the access token (empty on failure) and the HTTP status of
        the last request the grant sent (0 when none was answered). */
    struct Grant
    {
        std::string accessToken;
        int status = 0;
        WebApiResult result = Results::ok;
        juce::String message; // the service's error text, when it gave one
    };

    /** RequestAccessTokenWithAuthorizationCode, with the grant's own status (which a concurrent
        request cannot overwrite). */
    Grant exchangeAuthorizationCode(std::string const& code, std::string const& codeVerifier,
                                    std::function<bool()> const& abandoned = {});

    /** The password grant of the user-name and password form, sent as the account service's own
        client. The user is looked up with the new token before anything is kept: only a whole
        sign-in stores the tokens and the user, switches later sign-ins to the form and tells the
        login-state listeners (on the message thread; the password they get is empty). Any failure
        leaves no token behind. The password is sent as given and kept nowhere. Returns the access
        token, empty on failure. Blocks on the network. */
    std::string Login(std::string const& userName, std::string const& password);

    /** Login, with the sign-in's own outcome (the status, result and message of the request that
        decided it). Once `abandoned` answers true the sign-in is dropped: nothing is stored or told. */
    Grant passwordGrant(std::string const& userName, std::string const& password,
                        std::function<bool()> const& abandoned = {});

    /** Simulated network latency for every request; a delay of 0 does nothing. */
    static void SIMULATE_CONNECTION_DELAY(char const* name, int ms);

    // --- downloads -------------------------------------------------------------------------------
    /** Starts downloading `url` to `file` as transfer `id`; returns the target path, or an empty
        string when nothing was or will be downloaded. `expectedSize` (when known, e.g. from the
        catalogue) is checked against the finished file. The connection is made on a worker, so
        this never blocks on the network. */
    juce::String DownloadAssetWithUrl(juce::URL& url, juce::Uuid const& id, XferType type,
                                      juce::File const& file, bool = false, juce::int64 expectedSize = -1);

    /** A download task has ended: judges and completes its attempt, on the thread that ran it. */
    void finished(juce::URL::DownloadTask* task, bool success) override;
    /** A download task's progress (task thread); a task without a record is ignored. */
    void progress(juce::URL::DownloadTask* task, juce::int64 bytesDownloaded,
                  juce::int64 totalLength) override;

    void updateDownloadProgress(juce::Uuid const& id, XferType type, juce::File const& file);
    bool needAssetDownloadRetry(XFerTaskData const& record);
    bool retryAssetDownload(XFerTaskData const& record);
    /** Setting it drops every running download's record and partial file and asks its attempt to
        end its task; nothing starts again until InitInstance clears it. */
    void SetXferCancelled(bool cancel);
    bool IsXferCancelled() const { return cancelled.load(); }
    bool IsXferActive(bool includeScopes, juce::Uuid const& id) const;

    /** Blocks until no download runs, the last result is a failure, or the transfer is cancelled. */
    void WaitForXferCompletion();

    /** Waits until no download attempt's thread runs any more, cancelled ones included; false when
        the time ran out first. Not from an attempt's own thread. */
    bool waitForDownloadAttempts(int timeoutMs);

    void PostNotifyProgressUpdate(juce::Uuid const& id, juce::File const& file, XferType type,
                                  XferDirection direction, float progress);
    void PostNotifyXFerBegin(juce::Uuid id, XferType type, XferDirection direction);
    void PostNotifyXferRetry(juce::Uuid const& id, juce::File const& file, XferType type,
                             XferDirection direction);
    void PostNotifyXFerEnd(juce::Uuid id, XferType type, XferDirection direction, WebApiResult result);

    /** Where a download of `file` collects its bytes until it is known to be complete. */
    static juce::File partFileFor(juce::File const& file);

    // --- settings of the client ----------------------------------------------------------------
    std::atomic<bool> useTestApi{false};
    std::atomic<bool> useTestAccounts{false};
    std::atomic<int> loginFlow{1};
    int tokenTimeoutMs = 5000;
    int requestTimeoutMs = 30000;
    int simulatedDelayMs = 0;
    /** An installer download fails when connecting takes longer than this, or when, once
        connected, it receives (next to) nothing for the stall time; a slow link that still
        delivers keeps going. Read when an attempt starts. */
    std::atomic<int> downloadConnectTimeoutMs{30000};
    std::atomic<int> downloadStallTimeoutMs{60000};

private:
    ApiClient();

    class Attempt;
    struct TransferOutcome
    {
        WebApiResult result = Results::ok;
        bool endPosted = false;
        bool endDeferred = false; // the last scope went while a download still ran
        XferType type = InstallerDownload;
        XferDirection direction = Download;
    };

    /** One request's own outcome. */
    struct Reply
    {
        bool answered = false; // a stream opened
        int status = 0;        // the HTTP status; 0 when none arrived
        WebApiResult result = Results::ok;
        juce::String body;
    };

    // Requests (ApiClient.cpp). Each also records the client's last status and result.
    juce::URL tokenEndpoint(pz::App::Endpoints const& endpoints) const;
    juce::URL userApiBase(bool testApi) const;
    /** A web-API request: the URL's parameters go into the body when `method` contains "PUT",
        else into the address; `headers` as given; time-out `requestTimeoutMs`; up to 5 redirects.
        The reply's result is 0 for an answer of status 0 or 200 to 204, else 1. */
    Reply sendRequest(juce::URL const& url, juce::String const& headers, juce::String const& method);
    /** A token grant: the URL's parameters POSTed as a form, "Cache-Control: no-cache", time-out
        `tokenTimeoutMs`, up to 5 redirects. A reply is `answered` (its status and body filled in),
        or has the result 1; interpretReply then judges an answered one. */
    Reply sendTokenRequest(juce::URL const& urlWithParameters);
    /** Drops both tokens: the account is signed out as far as this client knows. */
    void forgetTokens();
    /** Sends a sign-in grant (code or password) and reads its answer into `grant` and `parsed`.
        False when the sign-in ends here: abandoned (nothing changed) or unanswered (tokens dropped). */
    bool sendSignInGrant(juce::URL const& url, std::function<bool()> const& isAbandoned, Grant& grant,
                         Reply& reply, juce::var& parsed);
    juce::var interpretReply(Reply& reply);
    Grant refreshAccessToken(std::string const& refreshToken);
    void askListenersToSignIn();

    // Downloads (ApiClientDownloads.cpp).
    juce::String startDownload(juce::URL const& url, juce::Uuid const& id, XferType type,
                               juce::File const& file, juce::int64 expectedSize, int delayMs);
    void runAttempt(pz::App::Workers::Job& job, XFerTaskData record, int delayMs, int simulatedDelay,
                    std::uint64_t serial);
    bool completeTask(juce::URL::DownloadTask* task, bool success, bool& lastAttempt);
    bool completeAttempt(XFerTaskData const& record, bool ok, WebApiResult result);
    void forgetAttempt(juce::File const& part, bool lastAttempt);
    void endRefusedStart(juce::Uuid const& id, XferType type);
    template <typename Lock> bool tryLockUnlessCancelled(Lock& lock);

    // Transfer notifications (ApiClientTransfers.cpp).
    void endTransfer(juce::Uuid const& id, XferType type, XferDirection direction);
    void postDeferredEnds();

    // Credentials, tokens, identity, addresses and the last result.
    mutable std::recursive_mutex tokenMutex;
    std::string clientId = "tonmere-web";
    std::string productCode = "PLIX100";
    std::string clientSecret;
    pz::App::Endpoints endpoints = pz::App::Endpoints::defaults();
    int statusCode = 0;
    WebApiResult lastResult = Results::ok;
    juce::String lastMessage;
    std::string userName, userId, password, refreshToken, accessToken, idToken;
    std::atomic<bool> signInRequested{false};
    std::atomic<bool> authorised{false};

    // Downloads: completionMutex is always taken before transferMutex.
    std::recursive_mutex completionMutex;
    mutable std::recursive_mutex transferMutex;
    float progressOffset = 0.0f;
    float progressScale = 1.0f;
    std::atomic<float> lastReportedProgress{0.0f};
    juce::int64 completedBytes = 0;
    std::atomic<bool> cancelled{false};
    std::map<juce::URL::DownloadTask*, XFerTaskData> downloadTasks;
    std::map<juce::String, int> fileAttempts;          // keyed by the lower-cased path
    std::map<juce::String, juce::int64> expectedSizes; // the same keys
    struct TransferRecord
    {
        int activeAttempts = 0;
    };
    std::map<juce::String, TransferRecord> transferRecords;
    std::map<juce::String, TransferOutcome> transferOutcomes;
    std::map<std::uint64_t, XFerTaskData> pendingStarts; // still connecting
    std::uint64_t nextStartSerial = 1;

    juce::ListenerList<ITNAPILoginStateListener,
                       juce::Array<ITNAPILoginStateListener*, juce::CriticalSection>>
        loginStateListeners;
    juce::ListenerList<ITNAPIProgressListener, juce::Array<ITNAPIProgressListener*, juce::CriticalSection>>
        progressListeners;

    // Download attempts, and the way every notification reaches the message thread.
    pz::App::Workers workers;

    JUCE_DECLARE_NON_COPYABLE(ApiClient)
};

} // namespace pz::TNAPI
