#pragma once

#include "app/Endpoints.h"
#include "app/JuceIncludes.h"
#include "app/MessagePresenter.h"
#include "app/Workers.h"
#include "features/account/AuthorizationRequest.h"
#include "features/account/LoopbackListener.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

namespace pz::Features::Account
{

/** Signs the user in to the account service through the system browser.

    `start` opens the service's sign-in page and listens on the loopback address (127.0.0.1, port
    4342, and [::1] where the machine has IPv6) for the browser coming back from the authorise step. Only `GET
   /callback` carrying the attempt's own `state` is taken; the code it carries is exchanged (with the PKCE
   verifier) for tokens, the browser gets a small result page, and the outcome goes to the API client's
    login-state listeners as a completion status (0 signed in, -1 cancelled or timed out, 1 no
    usable loopback connection, otherwise the failing HTTP status).

    Everything that can wait runs on the manager's own thread, which notices a cancel within a
    fraction of a second; the code exchange runs as a job of the manager's workers, whose late
    result is dropped once the attempt is over. The sockets belong to the manager's thread and are
    closed on every way out of it.
*/
class SignInManager : public juce::Thread
{
public:
    /** Completion statuses of an attempt besides the failing HTTP status of its exchange. */
    struct Status
    {
        static constexpr int signedIn = 0;
        static constexpr int cancelled = -1; // by Cancel, a new start or the time budget
        static constexpr int noConnection = 1;
    };

    explicit SignInManager(int loginRequest);
    ~SignInManager() override;

    /** Cancels every running sign-in, then follows the API client's login flow: 1 opens the
        browser and returns at once, 0 asks for a user name and password. Message thread. */
    void start(juce::Component* parent);

    /** Ends this manager's attempt (status -1 while it was still open) and stops its thread.
        Any thread; returns at once. */
    void Cancel();

    /** Asks the thread to stop; it closes its sockets on its way out. Any thread. */
    void closeSockets();

    void run() override;

    /** What the browser gets for one complete request head, and whether the attempt is over. */
    struct Reply
    {
        std::string bytes;
        bool attemptOver = false;
    };

    /** Judges one request head the browser sent (sign-in thread); exchanges the code of a valid
        callback. */
    Reply handleResponse(juce::String const& request);

    bool hasSucceeded() const { return succeeded.load(); }

    /** OAuth client identifier whose product the result page names; empty: the API client's. */
    std::string clientId;
    /** Handed back unchanged in the completion status. */
    int loginRequest = 0;

    /** The loopback port (the authorise request names 4342 as the redirect address). */
    int port;
    /** How long an attempt waits for the browser. */
    int timeBudgetMs = 300000;
    /** How long one connection may take to send its request head. */
    int connectionTimeoutMs = 3000;

    /** Every live manager (message thread only). */
    static std::unordered_set<SignInManager*> currentManagers;

private:
    struct Attempt
    {
        std::uint64_t id = 0;
        int loginRequest = 0;
        std::string pageClientId;
        std::string apiClientId;
        juce::URL accountService;
        pz::App::Endpoints endpoints; // taken on the message thread when the attempt starts
        AuthorizationRequest authorization;
        juce::Component::SafePointer<juce::Component> parent;
        int port = 0;
        int timeBudgetMs = 0;
        int connectionTimeoutMs = 0;
    };

    void runPasswordSignIn(juce::Component* parent);
    /** Shows the user-name and password dialog; returns its modal result (1 after a sign-in). */
    int showPasswordDialog(juce::Component* parent);

    void listenForBrowser();
    bool closeAttempt(std::uint64_t id);
    void finishAttempt(int status);
    int failureStatus() const;
    void showNotice(pz::App::MessagePresenter::Icon icon, juce::String const& title, juce::String const& text,
                    bool waitUntilClosed);

    std::unique_ptr<LoopbackListener> listenerSocket;
    std::unique_ptr<LoopbackConnection> connection;
    std::atomic<bool> succeeded{false};

    Attempt attempt; // written by start() while the thread is stopped, read by the thread
    std::uint64_t attemptCounter = 0;

    std::mutex outcomeLock;
    std::uint64_t openAttempt = 0; // the attempt whose outcome is still to be reported
    int openRequest = 0;

    // The code exchanges; drained when the manager goes, after its thread has ended.
    pz::App::Workers exchanges;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SignInManager)
};

} // namespace pz::Features::Account
