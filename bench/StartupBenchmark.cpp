// Start-up time of Stowport against a bare JUCE window program built the same way: from process
// start to the window being on screen (and initialise returned), median of several runs each.
// Run it inside a display, e.g.: tools/with-display.sh build/bench/stowport_bench_startup

#include "DemoService.h"

#include "app/JuceIncludes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}
} // namespace

int main(int argc, char* argv[])
{
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    const juce::ScopedJuceInitialiser_GUI juce;

    // Stowport's endpoints point at the local demo service, in a home of its own.
    stowport::demo::DemoService service;
    service.start();
    service.exportEndpoints();
    const auto home = juce::File::createTempFile("stowport-bench-home");
    home.createDirectory();
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);

    const auto folder =
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getParentDirectory();
    const auto bare = folder.getChildFile("stowport_bench_bare_window").getFullPathName();
    const auto stowport = folder.getChildFile("stowport_bench_stowport_probe").getFullPathName();

    std::vector<double> bareTimes, stowportTimes;
    startOnce(bare); // warm the caches for both
    startOnce(stowport);
    for (int i = 0; i < runs; ++i)
    {
        bareTimes.push_back(startOnce(bare));
        stowportTimes.push_back(startOnce(stowport));
    }

    home.deleteRecursively();

    if (std::any_of(bareTimes.begin(), bareTimes.end(), [](double t) { return t < 0; }) ||
        std::any_of(stowportTimes.begin(), stowportTimes.end(), [](double t) { return t < 0; }))
    {
        std::fprintf(stderr, "a probe did not report (is there a display?)\n");
        return 1;
    }

    const auto bareMedian = median(bareTimes);
    const auto stowportMedian = median(stowportTimes);
    std::printf("start-up to window on screen, median of %d runs\n", runs);
    std::printf("  bare JUCE window: %8.1f ms\n", bareMedian);
    std::printf("  Stowport:         %8.1f ms\n", stowportMedian);
    std::printf("  ratio:            %8.2f (goal: at most 1.30)\n", stowportMedian / bareMedian);
    return 0;
}
