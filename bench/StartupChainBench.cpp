// The start-up chain of update checks: from initialise to the last model update, for a signed-in
// user with the sample catalogue (the program itself, then the three products: four checks, each
// with its reachability probe, sign-in check and versions request), against the demo service on
// loopback. Run it inside a display:
//   tools/with-display.sh build/bench/stowport_bench_startup_chain [runs, default 10]
// Prints every run and the median (goal: under 0.3 s).
//
// The sample catalogue offers a newer build of the program itself, and a signed-in start asks
// whether to get it: the benchmark declines, as a user who answers No does, so that no box waits for
// an answer. A run that does not end within its bound fails the benchmark with one line.

#include "AccountRoutes.h"
#include "BenchSupport.h"
#include "DemoService.h"
#include "VersionsRoutes.h"

#include "app/AppSettings.h"
#include "app/MessagePresenter.h"
#include "app/StowportApplication.h"
#include "features/update/UpdateManager.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

class ModelWatcher : public StowportApplication::AppListener
{
public:
    void OnModelChanged(StowportApplication::ClientId,
                        std::vector<StowportApplication::BuildInfo> const& builds) override
    {
        last = Clock::now();
        ++updates;
        sawBuilds = sawBuilds || !builds.empty();
    }
    void OnFileWatcherUpdate() override {}

    Clock::time_point last;
    int updates = 0;
    bool sawBuilds = false;
};

/** Answers every question as a user who declines it (No) and lets every notice go, noting their
    titles, so that nothing waits for a click. */
class DecliningPresenter : public pz::App::MessagePresenter
{
public:
    DecliningPresenter() { MessagePresenter::set(this); }
    ~DecliningPresenter() override { MessagePresenter::set(nullptr); }

    bool askYesNo(const Message& message) override
    {
        declined.add(message.title);
        return false;
    }

    void showNotice(const Message& message, std::function<void()> onClosed) override
    {
        notices.add(message.title);
        if (onClosed)
            onClosed();
    }

    juce::StringArray declined, notices;
};

/** Ends the process with one line when a run outlasts its bound, whatever holds the message thread
    (a box nobody answers, a wait that never ends). */
class RunBound
{
public:
    RunBound(std::string name, int boundMs)
        : watcher(
              [this, name, boundMs]
              {
                  std::unique_lock<std::mutex> guard(lock);
                  if (!ended.wait_for(guard, std::chrono::milliseconds(boundMs), [this] { return done; }))
                  {
                      std::fprintf(stderr, "%s: the chain did not end within %d s\n", name.c_str(),
                                   boundMs / 1000);
                      std::fflush(stderr);
                      std::_Exit(1);
                  }
              })
    {
    }

    ~RunBound()
    {
        {
            const std::lock_guard<std::mutex> guard(lock);
            done = true;
        }
        ended.notify_all();
        watcher.join();
    }

private:
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    std::thread watcher; // last: it starts once the members it waits on exist
};

using stowport::bench::pumpUntil;
using stowport::bench::writeSettings;

constexpr int chainTimeoutMs = 30000;

/** One start: the seconds from initialise to the last model update, or a negative value. */
double startOnce(stowport::demo::DemoService& service, const juce::File& home)
{
    home.deleteRecursively();
    home.createDirectory();
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);

    const auto user = stowport::demo::AccountRoutes::demoUser();
    writeSettings(home.getChildFile(".config/Brevant/Stowport/Stowport.settings"),
                  {{"ApiRefreshToken", service.account().issueRefreshToken(user.id)},
                   {"UserName", user.name},
                   {"UserId", user.id}});

    ModelWatcher watcher;
    auto app = std::make_unique<StowportApplication>();
    app->quitHandler = [] {};
    app->appListeners.add(&watcher);

    const auto started = Clock::now();
    app->initialise({});

    // The chain has ended once builds were shown, no check runs and nothing changed for a while.
    const bool ended = pumpUntil(
        [&watcher]
        {
            auto* updates = pz::Features::UpdateManager::GetInstance();
            return watcher.sawBuilds && (updates == nullptr || !updates->isChecking()) &&
                   Clock::now() - watcher.last > std::chrono::milliseconds(500);
        },
        chainTimeoutMs);

    app->appListeners.remove(&watcher);
    app->shutdown();
    app.reset();
    delete pz::Settings::AppSettings::getInstance();

    return ended ? std::chrono::duration<double>(watcher.last - started).count() : -1.0;
}
} // namespace

int main(int argc, char* argv[])
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const juce::ScopedJuceInitialiser_GUI juce;

    stowport::demo::DemoService service;
    if (!service.start())
        return 1;
    service.exportEndpoints();

    const auto folder = juce::File::createTempFile("stowport-bench-chain");
    std::vector<double> times;
    // Run 0 warms up. Each run's bound covers its start, its chain and its shutdown.
    for (int run = 0; run <= runs; ++run)
    {
        const auto name = run == 0 ? std::string("warm-up run") : "run " + std::to_string(run);
        DecliningPresenter presenter;
        service.clearRequests();
        double seconds = -1.0;
        {
            const RunBound bound(name, chainTimeoutMs + 30000);
            seconds = startOnce(service, folder.getChildFile(run == 0 ? "warm-up" : "home"));
        }
        const auto checks = service.requestsTo(stowport::demo::VersionsRoutes::releasePath).size();
        if (seconds < 0)
        {
            std::fprintf(stderr, "%s: the chain did not end within %d s (is there a display?)\n",
                         name.c_str(), chainTimeoutMs / 1000);
            folder.deleteRecursively();
            return 1;
        }
        if (run == 0)
            continue;

        times.push_back(seconds);
        std::printf("  run %d: %.3f s (%zu catalogue requests", run, seconds, checks);
        if (!presenter.declined.isEmpty())
            std::printf("; declined: %s", presenter.declined.joinIntoString(", ").toRawUTF8());
        if (!presenter.notices.isEmpty())
            std::printf("; notices: %s", presenter.notices.joinIntoString(", ").toRawUTF8());
        std::printf(")\n");
    }
    folder.deleteRecursively();

    std::printf("start-up chain of four checks, initialise to the last model update: median %.3f s "
                "(goal: under 0.300 s)\n",
                stowport::bench::median(times));
    return 0;
}
