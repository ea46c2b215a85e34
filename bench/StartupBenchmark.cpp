// Start-up time of Stowport against a bare JUCE window program built the same way: from process
// start to the window being on screen (and initialise returned), median of several runs each, for
// a signed-in user. Both run on a session bus of the benchmark's own whose keyring is unlocked, then
// on one whose keyring is locked, then without any session bus. Run it inside a display:
//   tools/with-display.sh build/bench/stowport_bench_startup [runs, default 15] [unlocked|locked|none...]

#include "AccountRoutes.h"
#include "BenchSupport.h"
#include "DemoService.h"
#include "SessionKeyring.h"

#include "app/JuceIncludes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

namespace
{
double startOnce(const juce::String& executable)
{
    const auto started = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    juce::ChildProcess process;
    if (!process.start(executable, juce::ChildProcess::wantStdOut))
        return -1.0;

    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish(30000);

    const auto ready = output.fromFirstOccurrenceOf("READY ", false, false).getLargeIntValue();
    return ready > 0 ? static_cast<double>(ready - started) / 1000.0 : -1.0;
}

struct Result
{
    double bare = 0.0, stowport = 0.0;
};

/** Median start-up times of both programs, in the environment this process has now. */
std::optional<Result> measure(int runs, const juce::String& bare, const juce::String& stowport)
{
    std::vector<double> bareTimes, stowportTimes;
    startOnce(bare); // warm the caches for both
    startOnce(stowport);
    for (int i = 0; i < runs; ++i)
    {
        bareTimes.push_back(startOnce(bare));
        stowportTimes.push_back(startOnce(stowport));
    }

    if (std::any_of(bareTimes.begin(), bareTimes.end(), [](double t) { return t < 0; }) ||
        std::any_of(stowportTimes.begin(), stowportTimes.end(), [](double t) { return t < 0; }))
        return std::nullopt;

    return Result{stowport::bench::median(bareTimes), stowport::bench::median(stowportTimes)};
}
} // namespace

int main(int argc, char* argv[])
{
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    juce::StringArray modes;
    for (int i = 2; i < argc; ++i)
        modes.add(argv[i]);
    if (modes.isEmpty())
        modes = {"unlocked", "locked", "none"};

    const juce::ScopedJuceInitialiser_GUI juce;

    // Stowport's endpoints point at the local demo service, in a home of its own, signed in.
    stowport::demo::DemoService service;
    service.start();
    service.exportEndpoints();
    const auto folder = juce::File::createTempFile("stowport-bench-startup");
    const auto home = folder.getChildFile("home");
    home.createDirectory();
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);

    const auto executables =
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getParentDirectory();
    const auto bare = executables.getChildFile("stowport_bench_bare_window").getFullPathName();
    const auto stowport = executables.getChildFile("stowport_bench_stowport_probe").getFullPathName();

    const auto user = stowport::demo::AccountRoutes::demoUser();
    const auto token = service.account().issueRefreshToken(user.id);
    const auto settings = home.getChildFile(".config/Brevant/Stowport/Stowport.settings");

    int failures = 0;
    for (const auto& mode : modes)
    {
        // A fresh signed-in settings file: the token moves into an unlocked keyring in the first
        // (warm-up) start and is read from there afterwards; a locked keyring never takes it.
        stowport::bench::writeSettings(
            settings,
            {{"ApiRefreshToken", juce::String(token)}, {"UserName", user.name}, {"UserId", user.id}});

        stowport::demo::SessionKeyring keyring;
        if (mode == "none")
        {
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        }
        else
        {
            const auto state = mode == "locked" ? stowport::demo::SessionKeyring::State::Locked
                                                : stowport::demo::SessionKeyring::State::Unlocked;
            if (!keyring.start(folder.getChildFile("keyring-" + mode), state))
            {
                std::fprintf(stderr, "%s keyring: the session bus or the keyring did not start\n",
                             mode.toRawUTF8());
                ++failures;
                continue;
            }
            setenv("DBUS_SESSION_BUS_ADDRESS", keyring.busAddress().toRawUTF8(), 1);
        }

        const auto result = measure(runs, bare, stowport);
        if (!result)
        {
            std::fprintf(stderr, "%s: a probe did not report (is there a display?)\n", mode.toRawUTF8());
            ++failures;
            continue;
        }

        std::printf("start-up to window on screen, median of %d runs, keyring: %s\n", runs, mode.toRawUTF8());
        std::printf("  bare JUCE window: %8.1f ms\n", result->bare);
        std::printf("  Stowport:         %8.1f ms\n", result->stowport);
        std::printf("  ratio:            %8.2f (goal: at most 1.30)\n", result->stowport / result->bare);
    }

    folder.deleteRecursively();
    return failures == 0 ? 0 : 1;
}
