// Throughput and memory of an installer download through the application itself (its download
// coordinator with its checks, its rule for when a transfer is let go, and the web API client),
// side by side with `curl -o` fetching the same URL from the same demo service, which serves a
// real file from its data folder. For each size the two alternate (which one goes first
// alternates too), the target file deleted before every run. Run by hand:
//   stowport_bench_download [pairs, default 5] [sizes in MiB..., default 256 1024]
// Prints every run, then per size the median throughput of each, their ratio and the program's
// peak RSS above idle; the last line is the ratio over all sizes.

#include "AccountRoutes.h"
#include "BenchSupport.h"
#include "DemoService.h"
#include "app/AppSettings.h"
#include "app/StowportApplication.h"
#include "tnapi/ApiClient.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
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

/** Stands in for the main window: it only notes the end of each download the application reports. */
class EndView : public MainView
{
public:
    void setLoginStatus(bool, bool) override {}
    void setInternetStatus(bool) override {}
    void showActivitySpinner(bool) override {}
    void updateDownloadStatus(pz::Features::UpdateManager::BuildInfo const& build, DownloadStatus status,
                              float, bool cancelled) override
    {
        if (status == DownloadStatus::Ended)
        {
            ended = build.uuid;
            endedCancelled = cancelled;
            endedAt = std::chrono::steady_clock::now(); // a nested message loop may report it
        }
    }
    void setClientTabs(std::vector<pz::Features::UpdateManager::ClientId> const&) override {}
    juce::Component* getMessageParent() override { return nullptr; }

    juce::Uuid ended = juce::Uuid::null();
    bool endedCancelled = false;
    std::chrono::steady_clock::time_point endedAt;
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

Run downloadWithApplication(StowportApplication& app, EndView& view, const juce::String& url,
                            juce::int64 size)
{
    pz::Features::UpdateManager::BuildInfo build;
    build.clientId = pz::Features::UpdateManager::ClientId::Pennic;
    build.version = "1.0.0.1";
    build.displayVersion = "1.0";
    build.versionStatus = 1;
    build.downloadSize = size;
    build.downloadUrl = juce::URL(url);
    const auto target =
        app.getInstallerDownloadFolder().getChildFile(url.fromLastOccurrenceOf("/", false, false));
    target.deleteFile();

    Run run;
    const auto idle = statusKiB("VmRSS:");
    resetPeakRss();

    const auto start = std::chrono::steady_clock::now();
    app.queueDownload(build, target);
    const bool ended = stowport::bench::pumpUntil([&] { return view.ended == build.uuid; }, 600000);

    run.seconds = std::chrono::duration<double>(view.endedAt - start).count();
    run.peakAboveIdleKiB = statusKiB("VmHWM:") - idle;
    run.ok = ended && !view.endedCancelled && target.getSize() == size;
    target.deleteFile();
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

    // Everything the program writes stays in a home of the benchmark's own.
    const auto folder = juce::File::createTempFile("stowport-bench-download");
    const auto dataFolder = folder.getChildFile("data");
    const auto home = folder.getChildFile("home");
    dataFolder.getChildFile("assets").createDirectory();
    home.createDirectory();
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");

    for (const auto mib : sizesMiB)
        if (!writeAsset(dataFolder.getChildFile("assets/asset-" + juce::String(mib) + ".bin"),
                        mib * 1024 * 1024))
        {
            std::fprintf(stderr, "cannot write the %lld MiB asset\n", static_cast<long long>(mib));
            folder.deleteRecursively();
            return 1;
        }

    stowport::demo::DemoService::Options options;
    options.dataFolder = dataFolder.getFullPathName().toStdString();
    stowport::demo::DemoService service(options);
    if (!service.start())
    {
        std::fprintf(stderr, "the demo service did not start\n");
        folder.deleteRecursively();
        return 1;
    }
    service.exportEndpoints();

    // The application as it runs downloads, signed in to the demo service; without a window.
    auto app = std::make_unique<StowportApplication>();
    app->quitHandler = [] {};
    EndView view;
    app->viewOverride = &view;
    auto& api = ApiClient::instance();
    api.SetEndpoints(pz::App::Endpoints::current());
    const auto user = stowport::demo::AccountRoutes::demoUser();
    api.SetRefreshToken(service.account().issueRefreshToken(user.id));
    api.SetUserName(user.name);
    api.SetUserId(user.id);
    api.AddProgressListener(app.get());

    std::vector<double> ratios;
    bool allOk = true;
    for (const auto mib : sizesMiB)
    {
        const auto size = mib * 1024 * 1024;
        const auto name = "asset-" + juce::String(mib) + ".bin";
        const auto url = juce::String(service.baseUrl()) + "/assets/" + name;
        const auto curlTarget = folder.getChildFile(name);

        std::vector<double> ours, curls;
        juce::int64 worstPeakKiB = 0;
        std::printf("%lld MiB from %s, %d pairs\n", static_cast<long long>(mib), url.toRawUTF8(), pairs);
        for (int pair = 0; pair < pairs; ++pair)
        {
            Run program, curl;
            if (pair % 2 == 0)
            {
                program = downloadWithApplication(*app, view, url, size);
                curl = downloadWithCurl(url, curlTarget, size);
            }
            else
            {
                curl = downloadWithCurl(url, curlTarget, size);
                program = downloadWithApplication(*app, view, url, size);
            }
            curlTarget.deleteFile();

            allOk = allOk && program.ok && curl.ok;
            ours.push_back(static_cast<double>(mib) / program.seconds);
            curls.push_back(static_cast<double>(mib) / curl.seconds);
            worstPeakKiB = std::max(worstPeakKiB, program.peakAboveIdleKiB);
            std::printf(
                "  pair %d: program %.3f s (%.0f MiB/s, peak RSS +%.1f MiB)%s, curl %.3f s (%.0f MiB/s)%s\n",
                pair + 1, program.seconds, ours.back(),
                static_cast<double>(program.peakAboveIdleKiB) / 1024.0, program.ok ? "" : " FAILED",
                curl.seconds, curls.back(), curl.ok ? "" : " FAILED");
        }

        const auto ratio = stowport::bench::median(ours) / stowport::bench::median(curls);
        ratios.push_back(ratio);
        std::printf("  median: program %.0f MiB/s, curl %.0f MiB/s, ratio %.2f; program peak RSS above idle "
                    "%.1f MiB\n",
                    stowport::bench::median(ours), stowport::bench::median(curls), ratio,
                    static_cast<double>(worstPeakKiB) / 1024.0);
    }

    api.RemoveProgressListener(app.get());
    app->shutdown();
    app.reset();
    delete pz::Settings::AppSettings::getInstance();
    service.stop();
    folder.deleteRecursively();

    if (!allOk)
        std::printf("some downloads FAILED\n");
    std::printf("ratio %.2f (program / curl, median throughput; goal at least 1.00)\n",
                stowport::bench::median(ratios));
    return allOk ? 0 : 1;
}
