#include "mainwindow/MainComponent.h"

#include "view/utils/GetMainWindow.h"

MainComponent::MainComponent() : activityOverlay({}, juce::Colour(0x80000000)), tooltipWindow(nullptr, 700)
{
    // Every view is drawn through the program's look and feel, so it is in place before the views
    // are built (onInit, once the window gives this component a peer).
    lookAndFeel = std::make_unique<QDR::Presentation::QDRLookAndFeel>();
    addChildComponent(tooltipWindow);
}

MainComponent::~MainComponent()
{
    if (listening)
        if (auto* app = StowportApplication::getApp())
            app->appListeners.remove(this);
}

juce::String MainComponent::onInit()
{
    titleView = std::make_unique<TitleView>();
    buildsView = std::make_unique<BuildsViewContainer>();
    sidebarView = std::make_unique<SidebarView>();
    progressView = std::make_unique<ProgressView>();

    addAndMakeVisible(*titleView);
    addAndMakeVisible(*sidebarView);
    addAndMakeVisible(*buildsView);
    addChildComponent(*progressView);
    addChildComponent(activityOverlay);

    setBounds(getX(), getY(), 750, 600);

    if (auto* app = StowportApplication::getApp(); app != nullptr && !listening)
    {
        app->appListeners.add(this);
        listening = true;
    }

    return {};
}

void MainComponent::resized()
{
    if (titleView == nullptr)
        return;

    auto area = getLocalBounds();
    area.removeFromTop(juce::jmin(area.getHeight(), topMargin));
    titleView->setBounds(area.removeFromTop(juce::jmin(area.getHeight(), titleHeight)));

    if (progressView->isVisible())
        progressView->setBounds(area.removeFromBottom(juce::jmin(area.getHeight(), progressHeight)));

    sidebarView->setBounds(area.removeFromLeft(juce::jmin(area.getWidth(), sidebarWidth)));
    buildsView->setBounds(area);

    activityOverlay.setBounds(getLocalBounds());
}

void MainComponent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(backgroundArgb));

    if (titleView == nullptr)
        return;

    g.setColour(juce::Colour(separatorArgb));

    if (const auto title = titleView->getBounds(); title.getHeight() > 0)
        g.fillRect(title.getX(), title.getBottom() - 1, title.getWidth(), 1);

    if (const auto sidebar = sidebarView->getBounds(); sidebar.getWidth() > 0)
        g.fillRect(sidebar.getRight() - 1, sidebar.getY(), 1, sidebar.getHeight());

    if (progressView->isVisible())
        if (const auto progress = progressView->getBounds(); progress.getHeight() > 0)
            g.fillRect(progress.getX(), progress.getY(), progress.getWidth(), 1);
}

// Presses on the free background move the window.

void MainComponent::mouseDown(const juce::MouseEvent& e)
{
    if (auto* window = pz::View::Utils::GetMainWindowHooks())
        window->onMouseDown(e);
}

void MainComponent::mouseDrag(const juce::MouseEvent& e)
{
    if (auto* window = pz::View::Utils::GetMainWindowHooks())
        window->onMouseDrag(e);
}

void MainComponent::mouseUp(const juce::MouseEvent& e)
{
    if (auto* window = pz::View::Utils::GetMainWindowHooks())
        window->onMouseUp(e);
}

// --- the model -----------------------------------------------------------------------------------

void MainComponent::OnModelChanged(ClientId selected, std::vector<BuildInfo> const& builds)
{
    if (sidebarView == nullptr)
        return;

    sidebarView->syncUI(selected);
    buildsView->setBuildData(builds);
}

void MainComponent::OnFileWatcherUpdate()
{
    if (buildsView != nullptr)
        buildsView->onFileWatcherUpdate();
}

void MainComponent::setClientTabs(std::vector<ClientId> const& clientIds)
{
    if (sidebarView != nullptr)
        sidebarView->setClientIds(clientIds);
}

// --- reports of the application --------------------------------------------------------------------
// These may come from any thread; what changes on screen is posted to the message thread and
// dropped when this component has gone by the time it runs.

void MainComponent::setLoginStatus(bool, bool signInExpired)
{
    // The views are reached on the message thread only, and only while they exist.
    juce::MessageManager::callAsync(
        [self = juce::Component::SafePointer<MainComponent>(this), signInExpired]
        {
            if (self == nullptr || self->sidebarView == nullptr)
                return;

            self->sidebarView->updateLoginStatus();
            self->buildsView->updateLoginStatus(signInExpired);
        });
}

void MainComponent::showActivitySpinner(bool show)
{
    juce::MessageManager::callAsync(
        [self = juce::Component::SafePointer<MainComponent>(this), show]
        {
            if (self == nullptr)
                return;

            // Offline, the overlay says so until the internet is back, whatever the checks that
            // end or start meanwhile say about their own spinner.
            if (self->lookingForInternet)
                return;

            auto& overlay = self->activityOverlay;
            overlay.setMessage(show ? "Getting updates..." : "");
            if (!show)
                overlay.stop();
            else if (!overlay.isVisible())
                overlay.start();
        });
}

void MainComponent::setInternetStatus(bool online)
{
    juce::MessageManager::callAsync(
        [self = juce::Component::SafePointer<MainComponent>(this), online]
        {
            if (self == nullptr)
                return;

            // The band stays empty until the next layout.
            if (self->progressView != nullptr && self->progressView->isVisible())
                self->progressView->setVisible(false);

            self->lookingForInternet = !online;
            auto& overlay = self->activityOverlay;
            overlay.setMessage(online ? "" : "Looking for Internet...");
            if (online)
                overlay.stop();
            else
                overlay.start();
        });
}

void MainComponent::updateDownloadStatus(BuildInfo const& build, DownloadStatus status, float progress,
                                         bool cancelled)
{
    if (buildsView == nullptr)
        return;

    routeDownloadStatus(*buildsView, *progressView, build, status, progress, cancelled);

    // Only the band's presence changes the layout; the views repaint what their reports change.
    resized();
}

void MainComponent::routeDownloadStatus(BuildsViewContainer& builds, ProgressView& progress,
                                        BuildInfo const& build, DownloadStatus status, float value,
                                        bool cancelled)
{
    // The row of the build takes the report; a start or an end leaves no progress to show.
    const auto shown = builds.applyDownloadStatus(build, status, value, cancelled);

    const bool visible = shown > 0.0f && !cancelled;
    progress.setVisible(visible);
    if (visible)
        progress.updateProgress(build, shown);
}
