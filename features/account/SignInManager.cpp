#include "features/account/SignInManager.h"

#include "app/Endpoints.h"
#include "app/MessagePresenter.h"
#include "app/MessageThread.h"
#include "app/SharedConstants.h"
#include "features/account/BrowserLauncher.h"
#include "features/account/CallbackRequest.h"
#include "features/account/SignInResultPage.h"
#include "features/account/UserLoginForm.h"
#include "tnapi/ApiClient.h"
#include "view/Dialog.h"

#include <future>
#include <vector>

namespace pz::Features::Account
{

std::unordered_set<SignInManager*> SignInManager::currentManagers;

namespace
{
using pz::TNAPI::ApiClient;

constexpr int pollMs = 50;       // how often every wait looks at the stop flag
constexpr int stopWaitMs = 5000; // every wait of the thread polls, so it stops well within this
constexpr int sendTimeoutMs = 3000;

const std::string notFoundReply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

juce::uint32 now()
{
    return juce::Time::getMillisecondCounter();
}

bool passed(juce::uint32 deadline)
{
    return static_cast<std::int32_t>(now() - deadline) >= 0;
}

juce::uint32 after(int ms)
{
    return now() + static_cast<juce::uint32>(juce::jmax(0, ms));
}
} // namespace

SignInManager::SignInManager(int request) : juce::Thread({}), loginRequest(request), port(callbackPort)
{
    JUCE_ASSERT_MESSAGE_THREAD
    listenerSocket = std::make_unique<LoopbackListener>();
    currentManagers.insert(this);
}

SignInManager::~SignInManager()
{
    JUCE_ASSERT_MESSAGE_THREAD
    Cancel();
    // Every wait of the thread polls its stop flag, so this returns within a poll interval.
    waitForThreadToExit(-1);
    currentManagers.erase(this);
}

void SignInManager::start(juce::Component* parent)
{
    JUCE_ASSERT_MESSAGE_THREAD

    for (auto* manager : currentManagers)
        manager->Cancel();
    for (auto* manager : currentManagers)
        manager->waitForThreadToExit(stopWaitMs);

    auto& api = ApiClient::instance();
    const int flow = api.loginFlow.load();
    if (flow == 0)
    {
        runPasswordSignIn(parent);
        return;
    }
    if (flow != 1)
        return;

    if (isThreadRunning())
    {
        // The previous attempt has not let go of its thread; this one cannot begin.
        api.SetAuthCompletionStatus(Status::cancelled, loginRequest);
        return;
    }

    const auto endpoints = pz::App::Endpoints::current();
    attempt = {};
    attempt.id = ++attemptCounter;
    attempt.loginRequest = loginRequest;
    attempt.apiClientId = api.getClientId();
    attempt.pageClientId = clientId.empty() ? attempt.apiClientId : clientId;
    attempt.accountService =
        api.useTestAccounts.load() ? endpoints.accountServiceTest : endpoints.accountService;
    attempt.endpoints = endpoints;
    attempt.authorization = AuthorizationRequest::create();
    attempt.parent = parent;
    attempt.port = port;
    attempt.timeBudgetMs = timeBudgetMs;
    attempt.connectionTimeoutMs = connectionTimeoutMs;

    {
        const std::lock_guard<std::mutex> guard(outcomeLock);
        openAttempt = attempt.id;
        openRequest = attempt.loginRequest;
    }

    if (!startThread())
        finishAttempt(Status::noConnection);
}

void SignInManager::Cancel()
{
    int request = 0;
    bool wasOpen = false;
    {
        const std::lock_guard<std::mutex> guard(outcomeLock);
        if (openAttempt != 0)
        {
            wasOpen = true;
            request = openRequest;
            openAttempt = 0;
        }
    }

    if (wasOpen)
        ApiClient::instance().SetAuthCompletionStatus(Status::cancelled, request);

    closeSockets();
}

void SignInManager::closeSockets()
{
    signalThreadShouldExit();
}

bool SignInManager::closeAttempt(std::uint64_t id)
{
    const std::lock_guard<std::mutex> guard(outcomeLock);
    if (id == 0 || openAttempt != id)
        return false;
    openAttempt = 0;
    return true;
}

void SignInManager::finishAttempt(int status)
{
    if (closeAttempt(attempt.id))
        ApiClient::instance().SetAuthCompletionStatus(status, attempt.loginRequest);
}

int SignInManager::failureStatus() const
{
    // A failure that never got an HTTP status must not look like a sign-in.
    const int status = ApiClient::instance().getStatusCode();
    return status == Status::signedIn ? Status::noConnection : status;
}

void SignInManager::showNotice(pz::App::MessagePresenter::Icon icon, juce::String const& title,
                               juce::String const& text, bool waitUntilClosed)
{
    auto closed = std::make_shared<juce::WaitableEvent>(true);
    auto parent = attempt.parent;
    pz::App::MessageThread::post(
        [icon, title, text, closed, parent]
        {
            pz::App::MessagePresenter::get().showNotice({icon, title, text, parent.getComponent()},
                                                        [closed] { closed->signal(); });
        });

    if (waitUntilClosed)
        while (!closed->wait(pollMs) && !threadShouldExit())
        {
        }
}

void SignInManager::run()
{
    succeeded = false;

    listenForBrowser();

    // Whatever ended the attempt, the sockets go with it.
    connection.reset();
    listenerSocket->close();
    closeAttempt(attempt.id);
}

void SignInManager::listenForBrowser()
{
    listenerSocket = std::make_unique<LoopbackListener>();
    if (listenerSocket->listen(attempt.port) != LoopbackListener::Outcome::listening)
    {
        finishAttempt(Status::noConnection);
        showNotice(pz::App::MessagePresenter::Icon::Warning, TRANS("Cannot Sign In"),
                   TRANS("The sign-in could not wait for your browser, because another program is using port "
                         "PORT on this computer. Please close that program and try again.")
                       .replace("PORT", juce::String(attempt.port)),
                   false);
        return;
    }

    const auto address = attempt.authorization.loginUrl(attempt.accountService, attempt.apiClientId);
    if (!BrowserLauncher::get().openInBrowser(address))
    {
        listenerSocket->close();
        closeAttempt(attempt.id);
        if (!threadShouldExit())
            showNotice(
                pz::App::MessagePresenter::Icon::Info, "Error Launching Browser",
                "You must have a web browser installed on your computer and be connected to the internet "
                "in order to access the help document.",
                true);
        return;
    }

    const auto budgetEnd = after(attempt.timeBudgetMs);
    const auto stopping = [this] { return threadShouldExit(); };

    while (!threadShouldExit())
    {
        if (passed(budgetEnd))
        {
            Cancel();
            return;
        }

        // Waits on the sockets' readiness (at most a poll interval, to notice a stop request).
        std::vector<LoopbackListener::Request> complete;
        if (!listenerSocket->poll(pollMs, attempt.connectionTimeoutMs, complete))
        {
            finishAttempt(Status::noConnection);
            return;
        }

        for (auto& request : complete)
        {
            if (threadShouldExit())
                return;

            connection = std::move(request.connection);
            const auto reply = handleResponse(juce::String(request.head));
            connection->sendAll(reply.bytes, sendTimeoutMs, stopping);
            connection.reset();
            if (reply.attemptOver)
                return;
        }
    }
}

SignInManager::Reply SignInManager::handleResponse(juce::String const& text)
{
    const auto request = CallbackRequest::parse(text.toStdString());
    if (request.method != "GET" || request.path != "/callback")
        return {notFoundReply, false};

    const auto failurePage = SignInResultPage::reply(attempt.pageClientId, false, attempt.endpoints);

    // Only the browser that was sent to the authorise step knows the state; its parameters are
    // compared byte for byte, and none may hold a control character.
    if (request.controlCharacters || !request.hasParam("state") ||
        request.param("state") != attempt.authorization.state)
        return {failurePage, false};

    const auto code = request.param("code");
    if (code.empty())
    {
        // An error answer from the service ends the attempt; anything else is no answer at all.
        if (!request.hasParam("error"))
            return {failurePage, false};

        succeeded = false;
        finishAttempt(failureStatus());
        return {failurePage, true};
    }

    // The exchange can take seconds; this thread stays free to notice a cancel meanwhile.
    auto grant = std::make_shared<std::promise<ApiClient::Grant>>();
    auto result = grant->get_future();
    const bool started = exchanges.start(
        [grant, code, verifier = attempt.authorization.codeVerifier](pz::App::Workers::Job& job)
        {
            grant->set_value(ApiClient::instance().exchangeAuthorizationCode(
                code, verifier, [&job] { return job.shouldStop(); }));
        });

    auto status = Status::noConnection;
    if (started)
    {
        while (result.wait_for(std::chrono::milliseconds(pollMs)) != std::future_status::ready)
        {
            if (threadShouldExit())
            {
                exchanges.stopJobs();       // its late result is dropped
                return {failurePage, true}; // cancelled meanwhile; the canceller reported it
            }
        }

        const auto outcome = result.get();
        succeeded = !outcome.accessToken.empty();
        status = succeeded ? Status::signedIn : outcome.status;
        if (status == Status::signedIn && !succeeded)
            status = Status::noConnection;
    }

    finishAttempt(status);
    return {SignInResultPage::reply(attempt.pageClientId, succeeded, attempt.endpoints), true};
}

void SignInManager::runPasswordSignIn(juce::Component* parent)
{
    static bool sbIsOpen = false;
    if (sbIsOpen)
        return;
    sbIsOpen = true;

    if (showPasswordDialog(parent) == 1)
    {
        // Confirming the credentials may refresh the token: that waits on the network, so it runs
        // as a job, and the completion status follows from there.
        const int request = loginRequest;
        const bool started = exchanges.start(
            [this, request](pz::App::Workers::Job& job)
            {
                auto& api = ApiClient::instance();
                const bool ok = api.GetAuthCredentials();
                // A failure that never got an HTTP status must not look like a sign-in.
                const int status = api.getStatusCode();
                if (const auto held = job.lockOwner())
                    succeeded = ok;
                api.SetAuthCompletionStatus(
                    ok ? Status::signedIn : (status == 0 ? Status::noConnection : status), request);
            });

        if (!started)
            ApiClient::instance().SetAuthCompletionStatus(Status::noConnection, request);
    }

    sbIsOpen = false;
}

int SignInManager::showPasswordDialog(juce::Component* parent)
{
    UserLoginForm form;
    return pz::View::Dialog::showModalDialog_Deprecated(
        parent != nullptr ? parent->getWindowHandle() : nullptr, "Sign-In Required", form, false, nullptr);
}

} // namespace pz::Features::Account
