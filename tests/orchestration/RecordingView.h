/*
 * Implements the main view by appending every call the application makes to a public vector in
 * arrival order, so tests can read the whole history rather than only the latest state. Each
 * override first checks that it runs on the message thread. A failure there is non-fatal, so the
 * call is still recorded. Download reports can also be passed to onDownload as they arrive,
 * letting a test react mid-download. The query helpers only read the recorded vectors.
 */
#pragma once

#include "mainwindow/MainView.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace stowport::test
{

/** Stands in for the main window's content: records what the application asks of it, and lets a
    test act on a download's end the way the version row does. */
class RecordingView : public MainView
{
public:
    using BuildInfo = pz::Features::UpdateManager::BuildInfo;
    using ClientId = pz::Features::UpdateManager::ClientId;

    // One updateDownloadStatus call, kept in full, so later queries can filter by build and
    // status.
    struct DownloadReport
    {
        juce::Uuid uuid;
        DownloadStatus status;
        float progress;
        bool cancelled;
    };

    void setLoginStatus(bool loggedIn, bool expired) override
    {
        EXPECT_MESSAGE_THREAD();
        loginStatus.emplace_back(loggedIn, expired);
    }

    void setInternetStatus(bool online) override
    {
        EXPECT_MESSAGE_THREAD();
        internetStatus.push_back(online);
    }

    void showActivitySpinner(bool show) override
    {
        EXPECT_MESSAGE_THREAD();
        spinner.push_back(show);
    }

    void updateDownloadStatus(BuildInfo const& build, DownloadStatus status, float progress,
                              bool cancelled) override
    {
        EXPECT_MESSAGE_THREAD();
        downloads.push_back({build.uuid, status, progress, cancelled});
        // Runs after the report is stored, so the callback already sees it in downloads.
        if (onDownload)
            onDownload(build, status, progress, cancelled);
    }

    void setClientTabs(std::vector<ClientId> const& ids) override
    {
        EXPECT_MESSAGE_THREAD();
        tabs.push_back(ids);
    }

    // No parent component is offered, so nothing the application opens is attached to this view.
    juce::Component* getMessageParent() override { return nullptr; }

    // Gives the last state requested, and false when the spinner was never touched.
    bool spinnerShowing() const { return !spinner.empty() && spinner.back(); }

    // Counts every Ended report for the build rather than stopping at the first, so a test can
    // tell one ending from repeated ones.
    int endsOf(const juce::Uuid& uuid) const
    {
        int count = 0;
        for (const auto& report : downloads)
            if (report.uuid == uuid && report.status == DownloadStatus::Ended)
                ++count;
        return count;
    }

    // Build ids in the order their Started reports came in; a build started twice appears twice.
    std::vector<juce::Uuid> startOrder() const
    {
        std::vector<juce::Uuid> order;
        for (const auto& report : downloads)
            if (report.status == DownloadStatus::Started)
                order.push_back(report.uuid);
        return order;
    }

    std::vector<std::pair<bool, bool>> loginStatus;
    std::vector<bool> internetStatus;
    std::vector<bool> spinner;
    std::vector<DownloadReport> downloads;
    std::vector<std::vector<ClientId>> tabs;
    std::function<void(BuildInfo const&, DownloadStatus, float, bool)> onDownload;

private:
    static void EXPECT_MESSAGE_THREAD() { EXPECT_TRUE(juce::MessageManager::existsAndIsCurrentThread()); }
};

} // namespace stowport::test
