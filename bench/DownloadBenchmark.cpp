// Throughput and memory of an installer download through the web API client, side by side with
// curl fetching the same URL from the same in-process demo service on loopback. Run by hand:
//   stowport_bench_download [size in MiB, default 1024] [rounds, default 2]
// Prints each round, the best throughput of each, their ratio and the client's peak RSS above
// the idle program.

#include "tnapi/ApiClient.h"

#include "AssetRoutes.h"
#include "DemoService.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace
{
using pz::TNAPI::ApiClient;

juce::int64 statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stoll(line.substr(std::string(field).size()));
    return -1;
}

void resetPeakRss()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

class EndWatcher : public pz::TNAPI::ITNAPIProgressListener
{
public:
    void XferBegin(juce::Uuid const&, pz::TNAPI::XferType, pz::TNAPI::XferDirection) override {}
    void XferProgress(juce::Uuid const&, juce::File const&, pz::TNAPI::XferType, pz::TNAPI::XferDirection,
                      float value, bool&) override
    {
        if (value >= 0.99f)
            scope.reset();
    }
    void XferRetry(juce::Uuid const&, juce::File const&, pz::TNAPI::XferType, pz::TNAPI::XferDirection,
                   bool&) override
    {
    }
    void XferEnd(juce::Uuid const&, pz::TNAPI::XferType, pz::TNAPI::XferDirection, bool, int result) override
    {
        scope.reset();
        lastResult = result;
        ended = true;
    }

    std::unique_ptr<ApiClient::AutoBroadcastXferScope> scope;
    bool ended = false;
    int lastResult = 0;
};

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double downloadWithClient(const std::string& url, const juce::File& target, juce::int64 size,
                          EndWatcher& watcher, juce::int64& peakAboveIdleKiB)
{
    target.deleteFile();
    auto& api = ApiClient::instance();
    api.InitInstance();

    const auto idle = statusKiB("VmRSS:");
    resetPeakRss();

    const juce::Uuid id;
    watcher.ended = false;
    watcher.scope = std::make_unique<ApiClient::AutoBroadcastXferScope>(id, pz::TNAPI::InstallerDownload,
                                                                        pz::TNAPI::Download);
    const auto start = std::chrono::steady_clock::now();
    juce::URL source(url);
    api.DownloadAssetWithUrl(source, id, pz::TNAPI::InstallerDownload, target, false, size);

    while (!watcher.ended)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);

    const auto seconds = secondsSince(start);
    peakAboveIdleKiB = statusKiB("VmHWM:") - idle;
    if (watcher.lastResult != 200 || target.getSize() != size)
        std::printf("  client download FAILED (result %d, %lld bytes)\n", watcher.lastResult,
                    static_cast<long long>(target.getSize()));
    return seconds;
}

double downloadWithCurl(const std::string& url, const juce::File& target, juce::int64 size)
{
    target.deleteFile();
    juce::ChildProcess curl;
    const auto start = std::chrono::steady_clock::now();
    if (!curl.start(juce::StringArray{"curl", "-s", "-o", target.getFullPathName(), juce::String(url)}, 0))
        return -1.0;
    curl.waitForProcessToFinish(-1);
    const auto seconds = secondsSince(start);
    if (target.getSize() != size)
        std::printf("  curl download FAILED (%lld bytes)\n", static_cast<long long>(target.getSize()));
    return seconds;
}
} // namespace

int main(int argc, char* argv[])
{
    const juce::int64 mib = argc > 1 ? std::atoll(argv[1]) : 1024;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 2;
    const juce::int64 size = mib * 1024 * 1024;

    const juce::ScopedJuceInitialiser_GUI juce;
    stowport::demo::DemoService service;
    if (!service.start())
        return 1;
    service.assets().addGeneratedAsset("big.bin", size);
    const auto url = service.assets().urlFor("big.bin");

    const auto folder = juce::File::createTempFile("stowport-bench");
    folder.createDirectory();
    const auto target = folder.getChildFile("big.bin");

    EndWatcher watcher;
    ApiClient::instance().AddProgressListener(&watcher);

    double bestClient = 1e300, bestCurl = 1e300;
    juce::int64 worstPeak = 0;
    std::printf("Downloading %lld MiB from %s\n", static_cast<long long>(mib), url.c_str());
    for (int round = 1; round <= rounds; ++round)
    {
        juce::int64 peak = 0;
        const auto client = downloadWithClient(url, target, size, watcher, peak);
        const auto curl = downloadWithCurl(url, target, size);
        std::printf("  round %d: client %.2f s (%.0f MiB/s, peak RSS +%.1f MiB), curl %.2f s (%.0f MiB/s)\n",
                    round, client, static_cast<double>(mib) / client, static_cast<double>(peak) / 1024.0,
                    curl, static_cast<double>(mib) / curl);
        bestClient = std::min(bestClient, client);
        bestCurl = std::min(bestCurl, curl);
        worstPeak = std::max(worstPeak, peak);
    }

    std::printf(
        "Best: client %.0f MiB/s, curl %.0f MiB/s, ratio %.2f x curl; client peak RSS above idle %.1f MiB\n",
        static_cast<double>(mib) / bestClient, static_cast<double>(mib) / bestCurl, bestCurl / bestClient,
        static_cast<double>(worstPeak) / 1024.0);

    ApiClient::instance().RemoveProgressListener(&watcher);
    service.stop();
    folder.deleteRecursively();
    return 0;
}
