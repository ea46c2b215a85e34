/*
 * Runs the program's update checks as worker jobs, and hands each change to the window back as a
 * Step that receives the application. Each job probes the internet, then the sign-in, then asks
 * the update service to check one product. When a product's results arrive, checkCompleted caches
 * its builds and starts the next product not yet started, so the products are checked one at a
 * time. The first failed probe clears internetReachable and starts the recheck timer.
 * recheckInternet then probes on a worker, and backOnline restarts the chain with the program's
 * own check.
 */
#include "app/UpdateCheckChain.h"

#include "app/AppSettings.h"
#include "app/StowportApplication.h"
#include "app/TimerIds.h"
#include "tnapi/ApiClient.h"
#include "tnapi/Networking.h"

#include <ctime>

namespace pz::App
{

namespace
{
using pz::Features::UpdateManager;
using pz::TNAPI::ApiClient;

/** Runs `touch` with the application held: at once on its own thread, under the owner lock on a job. */
template <typename Touch> void withApplication(Workers::Job* job, Touch&& touch)
{
    // A null job means no worker is involved, so no lock is taken.
    if (job == nullptr)
    {
        touch();
        return;
    }

    // When the owner lock cannot be had, `touch` is skipped and the application is left unchanged.
    if (const auto held = job->lockOwner())
        touch();
}
} // namespace

UpdateCheckChain::UpdateCheckChain(StowportApplication& application, Workers& applicationWorkers)
    : app(application), workers(applicationWorkers)
{
}

void UpdateCheckChain::post(Workers::Job* job, Step step)
{
    // With a job, the work goes through that job's post; otherwise it goes through the pool's.
    auto work = [this, step = std::move(step)] { step(app); };
    if (job != nullptr)
        job->post(std::move(work));
    else
        workers.post(std::move(work));
}

void UpdateCheckChain::showSpinner(Workers::Job* job, bool show)
{
    post(job,
         [show](StowportApplication& self)
         {
             if (auto* view = self.getMainView())
                 view->showActivitySpinner(show);
         });
}

// --- the checks every step begins with ---------------------------------------------------------

bool UpdateCheckChain::checkInternet(Workers::Job* job)
{
    const bool reachable = pz::Utils::Networking::IsInternetReachable();
    // A job told to stop treats the check as failed, whatever the probe found.
    if (job != nullptr && job->shouldStop())
        return false;

    // Only the probe that finds the internet gone blocks its caller; while the program already
    // knows it is offline, a failed probe lets the caller go on.
    bool wentOffline = false;
    // exchange returns the old value, so only the probe that flips the flag from true to false
    // sets wentOffline. Two failed probes in a row give true, then false.
    if (!reachable)
        withApplication(job, [this, &wentOffline] { wentOffline = app.internetReachable.exchange(false); });

    if (wentOffline)
    {
        post(job,
             [](StowportApplication& self)
             {
                 if (auto* view = self.getMainView())
                     view->setInternetStatus(false);

                 self.startTimer(TimerIds::internetRecheck, TimerIds::intervalMs);
                 self.showNotice(
                     "Cannot Reach Internet",
                     "The requested service requires an internet connection. Please check your internet "
                     "connection, or firewall settings, and try again.");
             });
        return false;
    }

    // A failed probe while the program already knows it is offline changes nothing on screen:
    // the window goes on looking for the internet until the recheck finds it.
    if (reachable)
        post(job,
             [](StowportApplication& self)
             {
                 if (auto* view = self.getMainView())
                     view->setInternetStatus(true);
             });
    return true;
}

void UpdateCheckChain::setStoredSignIn(pz::TNAPI::SecretStore::Loaded loaded)
{
    storedSignIn = std::move(loaded);
}

bool UpdateCheckChain::checkLogin(Workers::Job* job)
{
    // The secret store answers within its own time-out; the message thread never waits for it.
    if (job != nullptr && storedSignIn != nullptr)
    {
        // Waits in 50 ms slices for the stored sign-in to load. It gives up on a stop request, or
        // one second past the store's own time-out.
        const auto deadline = juce::Time::getMillisecondCounter() +
                              static_cast<juce::uint32>(pz::TNAPI::SecretStore::defaultTimeoutMs + 1000);
        while (!storedSignIn->wait(50) && !job->shouldStop() &&
               juce::Time::getMillisecondCounter() < deadline)
        {
        }
    }

    auto& api = ApiClient::instance();
    const auto signedIn = [&api]
    { return !api.getStoredRefreshToken().empty() && !api.getStoredUserName().empty(); };

    // Signed in means both a refresh token and a user name are stored. Comparing before and after
    // GetAuthCredentials shows whether that call lost the sign-in.
    const bool before = signedIn();
    api.GetAuthCredentials();
    const bool now = signedIn();
    withApplication(job, [this, now] { app.loggedIn = now; });

    // Expired means signed in before the call and not after it, while a user id is still known.
    const bool expired = !now && before && !api.GetUserId().empty();
    post(job,
         [expired](StowportApplication& self)
         {
             if (auto* view = self.getMainView())
                 view->setLoginStatus(false, expired);
         });
    return now;
}

void UpdateCheckChain::whenOnline(bool needSignIn, Step next, Step otherwise)
{
    workers.start(
        [this, needSignIn, next = std::move(next), otherwise = std::move(otherwise)](Workers::Job& job)
        {
            // The sign-in is checked only once the internet probe passed, and neither runs for a
            // job already told to stop.
            const bool ok = !job.shouldStop() && checkInternet(&job) && (!needSignIn || checkLogin(&job));
            if (ok)
                post(&job, next);
            else if (otherwise)
                post(&job, otherwise);
        });
}

// --- one check ---------------------------------------------------------------------------------

void UpdateCheckChain::start(ClientId id, bool spinner)
{
    // Read here: the settings belong to the message thread.
    const bool useTestEndpoints = app.appSettings != nullptr && app.appSettings->GetUseTestEndpoints() != 0;

    workers.start(
        [this, id, spinner, useTestEndpoints](Workers::Job& job)
        {
            if (job.shouldStop())
                return;

            if (!checkInternet(&job))
            {
                // The chain of checks ends here: nothing may stay covered by "Getting updates...".
                showSpinner(&job, false);
                return;
            }

            runChecks(job, id, spinner, useTestEndpoints);
        });
}

void UpdateCheckChain::runChecks(Workers::Job& job, ClientId id, bool spinner, bool useTestEndpoints)
{
    // Without a sign-in nothing is requested; the main window shows its sign-in prompt.
    if (!checkLogin(&job))
    {
        showSpinner(&job, false);
        return;
    }

    // The application may be shutting down while the checks ran: then no new request is started.
    auto* service = UpdateManager::GetInstance();
    if (service == nullptr || job.shouldStop())
    {
        showSpinner(&job, false);
        return;
    }

    service->useTestEndpoints = useTestEndpoints;

    if (spinner)
        showSpinner(&job, true);

    // The request time is the current time in seconds since the epoch. When the service does not
    // take the request, the spinner shown above is hidden again.
    if (!service->CheckForUpdate(id, static_cast<std::int64_t>(std::time(nullptr)), spinner))
        showSpinner(&job, false);
}

// --- the chain ---------------------------------------------------------------------------------

void UpdateCheckChain::checkCompleted(std::vector<BuildInfo> const& builds)
{
    using UpdateType = UpdateManager::UpdateType;

    for (const auto& build : builds)
    {
        // Builds lacking a version status, a display version or an update type are not cached, nor
        // is the demoProjects add-on.
        if (build.versionStatus == 0 || build.displayVersion.isEmpty() ||
            build.updateType == UpdateType::None)
            continue;
        if (build.updateType == UpdateType::AddOns && build.itemKey == "demoProjects")
            continue;

        app.buildCache.cacheBuild(build, app.showBeta, app.showEA);
    }

    // With the build expired, no further product is checked and the chain stops here.
    if (app.buildExpired)
    {
        if (auto* view = app.getMainView())
            view->showActivitySpinner(false);
        return;
    }

    // clientChecksStarted is a std::map, so products are visited in ClientId order. Only the first
    // pending one is started, and its own completion comes back here to start the next.
    for (auto& [id, started] : app.clientChecksStarted)
    {
        if (!started)
        {
            started = true;
            app.doUpdateCheck(id, false);
            return;
        }
    }

    // Reached once every product's check has started; the product selected before is passed on.
    app.onUpdateChecksComplete(app.clientId);
}

void UpdateCheckChain::publishTabs(ClientId selected)
{
    std::vector<ClientId> withBuilds;
    for (auto id : app.clientOrder)
        if (!app.buildCache.getBuilds(id).empty())
            withBuilds.push_back(id);

    auto* view = app.getMainView();
    if (withBuilds.empty())
    {
        if (view != nullptr)
            view->showActivitySpinner(false);

        app.showNotice("No Products Available", "No products available in " + app.getApplicationName() +
                                                    " catalog. Please try again later.");
        return;
    }

    if (view != nullptr)
        view->setClientTabs(withBuilds);

    // The selection stays when its product has builds; otherwise it moves to the first tab. With
    // order Pennic, Wqd and only Pennic holding builds, a Wqd selection becomes Pennic.
    const bool keep = std::find(withBuilds.begin(), withBuilds.end(), selected) != withBuilds.end();
    app.setClientId(keep ? selected : withBuilds.front());
    app.updateModel(app.clientId);
}

void UpdateCheckChain::restart()
{
    // Every product is marked pending, so once the program's own check completes, checkCompleted
    // walks through all of them again.
    app.buildCache.reset();
    for (auto& entry : app.clientChecksStarted)
        entry.second = false;

    app.doUpdateCheck(ClientId::Stowport, true);
}

// --- offline -----------------------------------------------------------------------------------

void UpdateCheckChain::recheckInternet()
{
    if (app.internetReachable)
    {
        backOnline();
        return;
    }

    // One probe runs at a time; a timer tick during a running probe does nothing.
    if (recheckRunning)
        return;

    recheckRunning = workers.start(
        [this](Workers::Job& job)
        {
            const bool reachable = pz::Utils::Networking::IsInternetReachable();
            job.post(
                [this, reachable]
                {
                    recheckRunning = false;
                    // A stopped recheck timer, as backOnline leaves it, means the offline state
                    // already ended, so this result is dropped.
                    if (!reachable || !app.isTimerRunning(TimerIds::internetRecheck))
                        return;

                    app.internetReachable = true;
                    backOnline();
                });
        });
}

void UpdateCheckChain::backOnline()
{
    if (auto* view = app.getMainView())
        view->setInternetStatus(true);

    // Stopping the timer first keeps later ticks from probing again; the restarted check shows no
    // spinner.
    app.stopTimer(TimerIds::internetRecheck);
    app.doUpdateCheck(ClientId::Stowport, false);
}

} // namespace pz::App
