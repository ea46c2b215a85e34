// Throughput and memory of an installer download through the web API client, side by side with
// `curl -o` fetching the same URL. The demo service runs as a process of its own and serves a real
// file from its data folder. For each size the two alternate (which one goes first alternates too),
// the target file deleted before every run. Run by hand:
//   stowport_bench_download [pairs, default 5] [sizes in MiB..., default 256 1024]
// Prints every run, then per size the median throughput of each, their ratio and the client's
// peak RSS above the idle program; the last line is the ratio over all sizes.

#include "BenchSupport.h"
#include "tnapi/ApiClient.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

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

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class EndWatcher : public pz::TNAPI::ITNAPIProgressListener
{
public:
    void XferBegin(juce::Uuid const&, pz::TNAPI::XferType, pz::TNAPI::XferDirection) override {}
    void XferProgress(juce::Uuid const&, juce::File const&, pz::TNAPI::XferType, pz::TNAPI::XferDirection,
                      float value, bool&) override
    {
        if (value >= 0.99f)
            scope.reset(); // as the application does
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

/** A file of the given size whose bytes are not all alike (and not an XML document). */
bool writeAsset(const juce::File& file, juce::int64 size)
{
    std::vector<char> block(1 << 20);
    juce::Random random(42);
    for (auto& byte : block)
        byte = static_cast<char>(random.nextInt(256));
    block[0] = 'M';
    block[1] = 'Z';

    juce::FileOutputStream out(file);
    if (!out.openedOk())
        return false;
    for (juce::int64 written = 0; written < size;)
    {
        const auto n = static_cast<size_t>(
            std::min<juce::int64>(static_cast<juce::int64>(block.size()), size - written));
        if (!out.write(block.data(), n))
            return false;
        written += static_cast<juce::int64>(n);
    }
    out.flush();
    return out.getStatus().wasOk();
}

struct Run
{
    double seconds = 0.0;
    juce::int64 peakAboveIdleKiB = 0;
    bool ok = false;
};

Run downloadWithClient(const juce::String& url, const juce::File& target, juce::int64 size,
                       EndWatcher& watcher)
{
    target.deleteFile();
    auto& api = ApiClient::instance();
    api.InitInstance();

    Run run;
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
        juce::MessageManager::getInstance()->runDispatchLoopUntil(2);

    run.seconds = secondsSince(start);
    run.peakAboveIdleKiB = statusKiB("VmHWM:") - idle;
    run.ok = watcher.lastResult == 200 && target.getSize() == size;
    return run;
}

Run downloadWithCurl(const juce::String& url, const juce::File& target, juce::int64 size)
{
    target.deleteFile();
    Run run;
    juce::ChildProcess curl;
    const auto start = std::chrono::steady_clock::now();
    if (!curl.start(juce::StringArray{"curl", "-s", "-o", target.getFullPathName(), url}, 0))
        return run;
    curl.waitForProcessToFinish(-1);
    run.seconds = secondsSince(start);
    run.ok = curl.getExitCode() == 0 && target.getSize() == size;
    return run;
}

/** The demo service executable, serving the data folder on a port of its own choosing. */
class DemoProcess
{
public:
    ~DemoProcess()
    {
        if (process.isRunning())
            process.kill();
    }

    bool start(const juce::File& dataFolder, const juce::File& portFile)
    {
        if (!process.start(juce::StringArray{STOWPORT_DEMO_EXECUTABLE, "--data", dataFolder.getFullPathName(),
                                             "--port-file", portFile.getFullPathName()},
                           0))
            return false;

        for (int i = 0; i < 500 && portFile.loadFileAsString().trim().getIntValue() <= 0; ++i)
            juce::Thread::sleep(10);
        port = portFile.loadFileAsString().trim().getIntValue();
        return port > 0;
    }

    int port = 0;

private:
    juce::ChildProcess process;
};
} // namespace

int main(int argc, char* argv[])
{
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<juce::int64> sizesMiB;
    for (int i = 2; i < argc; ++i)
        sizesMiB.push_back(std::atoll(argv[i]));
    if (sizesMiB.empty())
        sizesMiB = {256, 1024};

    const juce::ScopedJuceInitialiser_GUI juce;

    const auto folder = juce::File::createTempFile("stowport-bench-download");
    const auto dataFolder = folder.getChildFile("data");
    const auto targets = folder.getChildFile("downloads");
    dataFolder.getChildFile("assets").createDirectory();
    targets.createDirectory();

    for (const auto mib : sizesMiB)
        if (!writeAsset(dataFolder.getChildFile("assets/asset-" + juce::String(mib) + ".bin"),
                        mib * 1024 * 1024))
        {
            std::fprintf(stderr, "cannot write the %lld MiB asset\n", static_cast<long long>(mib));
            folder.deleteRecursively();
            return 1;
        }

    DemoProcess service;
    if (!service.start(dataFolder, folder.getChildFile("port")))
    {
        std::fprintf(stderr, "the demo service did not start\n");
        folder.deleteRecursively();
        return 1;
    }

    EndWatcher watcher;
    ApiClient::instance().AddProgressListener(&watcher);

    std::vector<double> ratios;
    bool allOk = true;
    for (const auto mib : sizesMiB)
    {
        const auto size = mib * 1024 * 1024;
        const auto name = "asset-" + juce::String(mib) + ".bin";
        const auto url = "http://127.0.0.1:" + juce::String(service.port) + "/assets/" + name;
        const auto target = targets.getChildFile(name);

        std::vector<double> client, curl;
        juce::int64 worstPeakKiB = 0;
        std::printf("%lld MiB from %s, %d pairs\n", static_cast<long long>(mib), url.toRawUTF8(), pairs);
        for (int pair = 0; pair < pairs; ++pair)
        {
            Run ours, theirs;
            if (pair % 2 == 0)
            {
                ours = downloadWithClient(url, target, size, watcher);
                theirs = downloadWithCurl(url, target, size);
            }
            else
            {
                theirs = downloadWithCurl(url, target, size);
                ours = downloadWithClient(url, target, size, watcher);
            }
            target.deleteFile();

            allOk = allOk && ours.ok && theirs.ok;
            client.push_back(static_cast<double>(mib) / ours.seconds);
            curl.push_back(static_cast<double>(mib) / theirs.seconds);
            worstPeakKiB = std::max(worstPeakKiB, ours.peakAboveIdleKiB);
            std::printf(
                "  pair %d: client %.3f s (%.0f MiB/s, peak RSS +%.1f MiB)%s, curl %.3f s (%.0f MiB/s)%s\n",
                pair + 1, ours.seconds, client.back(), static_cast<double>(ours.peakAboveIdleKiB) / 1024.0,
                ours.ok ? "" : " FAILED", theirs.seconds, curl.back(), theirs.ok ? "" : " FAILED");
        }

        const auto ratio = stowport::bench::median(client) / stowport::bench::median(curl);
        ratios.push_back(ratio);
        std::printf(
            "  median: client %.0f MiB/s, curl %.0f MiB/s, ratio %.2f; client peak RSS above idle %.1f MiB\n",
            stowport::bench::median(client), stowport::bench::median(curl), ratio,
            static_cast<double>(worstPeakKiB) / 1024.0);
    }

    ApiClient::instance().RemoveProgressListener(&watcher);
    folder.deleteRecursively();

    if (!allOk)
        std::printf("some downloads FAILED\n");
    std::printf("ratio %.2f (client / curl, median throughput; goal at least 0.90)\n",
                *std::min_element(ratios.begin(), ratios.end()));
    return allOk ? 0 : 1;
}
