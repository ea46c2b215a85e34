#pragma once

#include "app/JuceIncludes.h"
#include "app/Workers.h"
#include "features/update/UpdateManager.h"
#include "tnapi/SecretStore.h"

#include <functional>
#include <vector>

class StowportApplication;

namespace pz::App
{

/** The application's chain of update checks: the program itself first, then each product whose
    check has not run yet, and at the end the product tabs. It also owns the checks every chain
    step and every sign-in and download begins with (the internet probe and the sign-in check),
    which can block for seconds and therefore run as jobs of the application's workers. A job
    touches the application only through what it posts to the message thread, and through its
    owner lock for the two flags it keeps (`internetReachable`, `loggedIn`). */
class UpdateCheckChain
{
public:
    using ClientId = pz::Features::UpdateManager::ClientId;
    using BuildInfo = pz::Features::UpdateManager::BuildInfo;
    /** A step that runs on the message thread while the application takes results. */
    using Step = std::function<void(StowportApplication&)>;

    UpdateCheckChain(StowportApplication& application, Workers& applicationWorkers);

    /** Starts the check of one product: the probe, the sign-in check and the request, on a job. */
    void start(ClientId id, bool showSpinner);

    /** The internet probe; blocks. Only the probe that finds the internet gone answers false; it
        tells the user and starts the re-check timer. `job` is null on the application's own thread. */
    bool checkInternet(Workers::Job* job);

    /** The sign-in check (tokens refreshed where they can be); blocks. True when signed in. On a
        job it first waits (boundedly) until the stored refresh token has been read. */
    bool checkLogin(Workers::Job* job);

    /** The stored refresh token is being read; the sign-in checks wait for it. Message thread,
        before the first check starts. */
    void setStoredSignIn(pz::TNAPI::SecretStore::Loaded loaded);

    /** On a job: the probe and, when asked, the sign-in check; then `next` (or, when a check
        failed, `otherwise`) on the message thread. */
    void whenOnline(bool needSignIn, Step next, Step otherwise = {});

    /** A check has reported its builds: they are filed, and the next product's check starts, or
        the chain ends with the tabs. Message thread. */
    void checkCompleted(std::vector<BuildInfo> const& builds);

    /** The end of a chain: the products with builds get tabs, and one of them is selected. */
    void publishTabs(ClientId selected);

    /** Forgets every product's builds and check, and checks the program itself again. */
    void restart();

    /** The re-check timer while offline: once a probe answers, the program checks itself again. */
    void recheckInternet();

private:
    void post(Workers::Job* job, Step step);
    void showSpinner(Workers::Job* job, bool show);
    void runChecks(Workers::Job& job, ClientId id, bool spinner, bool useTestEndpoints);
    void backOnline();

    StowportApplication& app;
    Workers& workers;
    bool recheckRunning = false; // the re-check timer's probe runs on a job, one at a time
    pz::TNAPI::SecretStore::Loaded storedSignIn;
};

} // namespace pz::App
