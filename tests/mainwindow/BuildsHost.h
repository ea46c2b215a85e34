// The builds view and the progress view in a window of their own, wired to the application the
// way the main window's content wires them: the model, the file-watch refresh, the sign-in state
// and the download reports reach the views through it, the reports by the main component's own rule.
#pragma once

#include "RowSupport.h"
#include "app/StowportApplication.h"
#include "harness/DarkLookAndFeel.h"
#include "harness/TestHarness.h"
#include "mainwindow/BuildsViewContainer.h"
#include "mainwindow/MainComponent.h"
#include "mainwindow/MainView.h"
#include "mainwindow/ProgressView.h"
#include "view/presentation/PlixSharedLookAndFeel.h"

#include <optional>
#include <vector>

namespace stowport::test
{

// A window of its own that stands in for both the application's main view and its model listener.
// Each download report is routed to the views by the main component's rule and then recorded along
// with what the views showed. Tests can then read the start order and end counts from the record
// without touching the views.
class BuildsHost : public juce::Component, public MainView, public StowportApplication::AppListener
{
public:
    using BuildInfo = pz::Features::UpdateManager::BuildInfo;
    using ClientId = pz::Features::UpdateManager::ClientId;

    // One handled download report. The first four fields are the arguments as they came in. The
    // rest are read back from the row and the progress view just after routing, so a test can
    // check that the views agreed with the report.
    struct Report
    {
        juce::Uuid uuid;
        DownloadStatus status;
        float progress;
        bool cancelled;
        // What the views showed once the report was handled.
        float rowProgress = 0.0f;
        bool progressShown = false;
        juce::String percent;
        juce::String rowAction;
    };

    // Pixels taken from the bottom of the host for the progress view while it is visible. The
    // builds view gets the rest: at the default size that is 489 - 114 = 375.
    static constexpr int progressBand = 114;

    explicit BuildsHost(int width = 550, int height = 489)
    {
        setOpaque(true);
        addAndMakeVisible(builds);
        // Added hidden; only the routing of a download report makes it visible.
        addChildComponent(progress);
        setBounds(40, 40, width, height);
        // A temporary desktop window gives the host a peer of its own, so it can be painted and
        // snapshotted without a main window.
        addToDesktop(juce::ComponentPeer::windowIsTemporary);
        setVisible(true);
    }

    ~BuildsHost() override { removeFromDesktop(); }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(0xff242424));
        // A one-pixel line along the top edge of the progress view separates it from the list. It
        // is skipped while the view is hidden or has no height.
        if (progress.isVisible() && progress.getHeight() > 0)
        {
            g.setColour(juce::Colour(0xff3b3b3b));
            g.fillRect(progress.getX(), progress.getY(), progress.getWidth(), 1);
        }
    }

    void resized() override
    {
        auto area = getLocalBounds();
        if (progress.isVisible())
            progress.setBounds(area.removeFromBottom(juce::jmin(area.getHeight(), progressBand)));
        builds.setBounds(area);
    }

    // Model listener.
    void OnModelChanged(ClientId, std::vector<BuildInfo> const& list) override
    {
        // Counted so that tests can tell the model was delivered again and every row rebuilt.
        ++modelChanges;
        builds.setBuildData(list);
    }

    void OnFileWatcherUpdate() override { builds.onFileWatcherUpdate(); }

    // What the application asks of its main view.
    void setLoginStatus(bool, bool expired) override { builds.updateLoginStatus(expired); }
    // Only recorded, for tests to inspect; nothing on screen follows it.
    void setInternetStatus(bool online) override { internet.push_back(online); }
    void showActivitySpinner(bool) override {}

    void updateDownloadStatus(BuildInfo const& build, DownloadStatus status, float value,
                              bool cancelled) override
    {
        // Routing may show or hide the progress view, so resized is called straight after. That
        // way the list shrinks or grows before the views are read back.
        MainComponent::routeDownloadStatus(builds, progress, build, status, value, cancelled);
        resized();

        // No row may show the build. The record then keeps a progress of 0 and an empty action.
        const auto item = builds.findItem(build.uuid);
        reports.push_back({build.uuid, status, value, cancelled, item != nullptr ? item->progress : 0.0f,
                           progress.isVisible(), progress.percentLabel.getText(),
                           item != nullptr ? actionOf(*item) : juce::String()});
    }

    void setClientTabs(std::vector<ClientId> const& ids) override { tabs.push_back(ids); }
    juce::Component* getMessageParent() override { return this; }

    std::shared_ptr<VersionItem> row(const juce::Uuid& id) const { return builds.findItem(id); }

    std::vector<std::shared_ptr<VersionItem>> rows() const { return rowsOf(builds); }

    // Uuids of Started reports in arrival order; a build started twice appears twice.
    std::vector<juce::Uuid> startOrder() const
    {
        std::vector<juce::Uuid> order;
        for (const auto& report : reports)
            if (report.status == DownloadStatus::Started)
                order.push_back(report.uuid);
        return order;
    }

    // Number of Ended reports for the build; tests wait for it to exceed zero.
    int endsOf(const juce::Uuid& id) const
    {
        int count = 0;
        for (const auto& report : reports)
            if (report.uuid == id && report.status == DownloadStatus::Ended)
                ++count;
        return count;
    }

    BuildsViewContainer builds;
    ProgressView progress;
    std::vector<Report> reports;
    std::vector<bool> internet;
    std::vector<std::vector<ClientId>> tabs;
    int modelChanges = 0;
};

} // namespace stowport::test
