// Switching products in the full main window: two products of 1,000 builds each; each switch is a
// click on the other product's tab as the sidebar handles it (the application's product selection
// and model update, the tabs' dots, the list's rows rebuilt and laid out), timed to the next painted
// frame of the window. Needs a display (tools/with-display.sh); run by hand:
//   tools/with-display.sh build/bench/stowport_bench_switch [builds-per-product] [switches]

#include "BenchSupport.h"

#include "app/StowportApplication.h"
#include "mainwindow/MainComponent.h"
#include "mainwindow/MainWindow.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
using ClientId = pz::Features::UpdateManager::ClientId;
using Clock = std::chrono::steady_clock;
} // namespace

int main(int argc, char* argv[])
{
    const int perProduct = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int switches = argc > 2 ? std::atoi(argv[2]) : 20;

    juce::ScopedJuceInitialiser_GUI juce;
    {
        StowportApplication app;
        app.buildCache.getBuilds(ClientId::Corvel) =
            stowport::bench::makeBuilds(perProduct, {ClientId::Corvel});
        app.buildCache.getBuilds(ClientId::Pennic) =
            stowport::bench::makeBuilds(perProduct, {ClientId::Pennic});
        app.showAddOns = false;

        const auto opening = Clock::now();
        MainWindow window("Stowport");
        window.getPeer()->performAnyPendingRepaintsNow();
        std::printf("main window built and painted once: %.1f ms\n",
                    std::chrono::duration<double, std::milli>(Clock::now() - opening).count());
        auto* main = dynamic_cast<MainComponent*>(window.getContentComponent());
        main->setClientTabs({ClientId::Corvel, ClientId::Pennic});
        app.setClientId(ClientId::Corvel);
        auto* peer = window.getPeer();
        peer->performAnyPendingRepaintsNow();

        std::vector<double> times;
        for (int i = 0; i < switches; ++i)
        {
            auto& tab = *main->sidebarView->tabButtons[static_cast<size_t>((i + 1) % 2)];
            const auto start = Clock::now();
            tab.onClick();
            peer->performAnyPendingRepaintsNow();
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        }

        std::sort(times.begin(), times.end());
        std::printf("switch between two products of %d builds each, %d switches: median %.1f ms, "
                    "fastest %.1f ms, slowest %.1f ms (%zu rows listed)\n",
                    perProduct, switches, times[times.size() / 2], times.front(), times.back(),
                    main->buildsView->listView->items.size());
    }
    return 0;
}
