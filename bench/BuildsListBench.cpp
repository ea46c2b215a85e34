// How the builds list scales with the number of builds: for each count, the time to build the rows
// and lay them out, the time to paint one frame of the list as the main window shows it (at the top
// and in the middle of the list), how many rows that frame painted, a file-watch refresh of every
// row, and the resident memory each row adds. Needs a display (tools/with-display.sh); run by hand:
//   tools/with-display.sh build/bench/stowport_bench_builds [count...]   (default 100 1000 10000)
// Each count is best run in a process of its own for the memory figure: freed rows of an earlier
// count are reused by the next one.

#include "BenchSupport.h"

#include "app/StowportApplication.h"
#include "mainwindow/BuildsViewContainer.h"
#include "view/presentation/PlixSharedLookAndFeel.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace
{
using BuildInfo = pz::Features::UpdateManager::BuildInfo;
using ClientId = pz::Features::UpdateManager::ClientId;
using Clock = std::chrono::steady_clock;

// The builds view's share of the main window at its smallest size.
constexpr int viewWidth = 550;
constexpr int viewHeight = 489;
constexpr int frames = 50;

/** The shared look and feel, counting the labels it draws: each painted row draws its labels. */
class CountingLookAndFeel : public pz::View::Presentation::PlixSharedLookAndFeel
{
public:
    using PlixSharedLookAndFeel::drawLabel;

    void drawLabel(juce::Graphics& g, juce::Label& label) override
    {
        ++labelsDrawn;
        PlixSharedLookAndFeel::drawLabel(g, label);
    }

    int labelsDrawn = 0;
};

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long residentBytes()
{
    long pages = 0;
    long resident = 0;
    if (auto* statm = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

/** Builds of four products; every fourth is an add-on of the fourth. */
std::vector<BuildInfo> makeBuilds(int count)
{
    auto builds = stowport::bench::makeBuilds(
        count, {ClientId::Pennic, ClientId::Corvel, ClientId::Wqd, ClientId::Ostinel});
    for (size_t i = 3; i < builds.size(); i += 4)
    {
        builds[i].updateType = pz::Features::UpdateManager::UpdateType::AddOns;
        builds[i].itemKey = pz::Features::UpdateManager::getClientKey(ClientId::Ostinel);
    }
    return builds;
}

/** The builds view in a window of its own, as the main window holds it. */
class Host : public juce::Component
{
public:
    Host()
    {
        addAndMakeVisible(view);
        setBounds(40, 40, viewWidth, viewHeight);
        addToDesktop(juce::ComponentPeer::windowIsTemporary);
        setVisible(true);
        view.setBounds(getLocalBounds());
    }

    ~Host() override { removeFromDesktop(); }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff242424)); }

    BuildsViewContainer view;
};

/** Paints frames of the whole view, as a repaint of the window does; milliseconds per frame. */
double paintFrames(Host& host, juce::Image& canvas, CountingLookAndFeel& lf, int& labelsPerFrame)
{
    juce::Graphics g(canvas);
    host.paintEntireComponent(g, false); // warm the glyph caches

    lf.labelsDrawn = 0;
    const auto start = Clock::now();
    for (int frame = 0; frame < frames; ++frame)
        host.paintEntireComponent(g, false);
    const auto elapsed = millisecondsSince(start);
    labelsPerFrame = lf.labelsDrawn / frames;
    return elapsed / frames;
}

void run(int count, Host& host, CountingLookAndFeel& lf)
{
    auto& view = host.view;
    const auto builds = makeBuilds(count);
    juce::Image canvas(juce::Image::ARGB, viewWidth, viewHeight, true);

    const auto rssBefore = residentBytes();
    auto start = Clock::now();
    view.setBuildData(builds);
    const auto buildMs = millisecondsSince(start);
    const auto rssAfter = residentBytes();

    int topLabels = 0;
    const auto topMs = paintFrames(host, canvas, lf, topLabels);

    view.viewport.setViewPosition(0, view.listView->contentHeight / 2);
    int middleLabels = 0;
    const auto middleMs = paintFrames(host, canvas, lf, middleLabels);

    start = Clock::now();
    view.onFileWatcherUpdate();
    const auto refreshMs = millisecondsSince(start);

    start = Clock::now();
    view.setBuildData({});
    const auto clearMs = millisecondsSince(start);

    std::printf("%6d builds: rows built and laid out in %8.1f ms (%5.1f us/row); frame at top %5.2f ms, "
                "in the middle %5.2f ms (%d / %d labels drawn); refresh of every row %7.1f ms; "
                "RSS +%.1f KiB/row; cleared in %6.1f ms\n",
                count, buildMs, 1000.0 * buildMs / count, topMs, middleMs, topLabels, middleLabels, refreshMs,
                static_cast<double>(rssAfter - rssBefore) / 1024.0 / count, clearMs);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    // The rows read installed versions and look for installers under HOME: use an empty one.
    const auto home = juce::File::createTempFile("stowport-bench-home");
    home.createDirectory();
    ::setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CONFIG_HOME");

    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts = {100, 1000, 10000};

    {
        const juce::ScopedJuceInitialiser_GUI juce;
        CountingLookAndFeel lf;
        lf.useColourScheme(juce::LookAndFeel_V4::getDarkColourScheme());
        juce::LookAndFeel::setDefaultLookAndFeel(&lf);

        {
            // The rows ask the application for product names and the download folder.
            StowportApplication app;
            Host host;
            for (const auto count : counts)
                run(count, host, lf);
            app.shutdown();
        }

        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }

    home.deleteRecursively();
    return 0;
}
