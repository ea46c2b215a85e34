// The start-up chain of update checks: from initialise to the last model update, for a signed-in
// user with the sample catalogue (the program itself, then the three products: four checks, each
// with its reachability probe, sign-in check and versions request), against the demo service on
// loopback. Run it inside a display:
//   tools/with-display.sh build/bench/stowport_bench_startup_chain [runs, default 10]
// Prints every run and the median (goal: under 0.3 s).

#include "AccountRoutes.h"
#include "BenchSupport.h"
#include "DemoService.h"
#include "VersionsRoutes.h"

#include "app/AppSettings.h"
#include "app/StowportApplication.h"
#include "features/update/UpdateManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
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

using stowport::bench::pumpUntil;
using stowport::bench::writeSettings;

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
        30000);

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
    startOnce(service, folder.getChildFile("warm-up"));
    for (int run = 0; run < runs; ++run)
    {
        service.clearRequests();
        const auto seconds = startOnce(service, folder.getChildFile("home"));
        const auto checks = service.requestsTo(stowport::demo::VersionsRoutes::releasePath).size();
        if (seconds < 0)
        {
            std::fprintf(stderr, "run %d: the chain did not end (is there a display?)\n", run + 1);
            folder.deleteRecursively();
            return 1;
        }
        times.push_back(seconds);
        std::printf("  run %d: %.3f s (%zu catalogue requests)\n", run + 1, seconds, checks);
    }
    folder.deleteRecursively();

    std::printf("start-up chain of four checks, initialise to the last model update: median %.3f s "
                "(goal: under 0.300 s)\n",
                stowport::bench::median(times));
    return 0;
}
