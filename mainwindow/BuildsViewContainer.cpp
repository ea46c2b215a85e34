#include "mainwindow/BuildsViewContainer.h"

#include "app/StowportApplication.h"
#include "platform/Platform.h"
#include "tnapi/ApiClient.h"

namespace
{
const juce::String signInText = "Please sign in to Tonmere...";
const juce::String expiredText = "Your session has expired. Please sign in to Tonmere again...";
} // namespace

BuildsViewContainer::BuildsViewContainer() = default;

BuildsViewContainer::~BuildsViewContainer()
{
    viewport.setViewedComponent(nullptr, false);
    listView.reset();
}

juce::String BuildsViewContainer::onInit()
{
    listView = std::make_unique<BuildListView>();
    viewport.setViewedComponent(listView.get(), false);
    addAndMakeVisible(viewport);

    signInButton.setColour(pz::View::Components::Button::backgroundColourId, juce::Colour(stripArgb));
    signInButton.setColour(pz::View::Components::Button::textColourId, juce::Colour(stripTextArgb));
    signInButton.setButtonText(signInText);
    signInButton.onClick = []
    {
        // The sign-in checks the internet itself, on a worker, and starts nothing while it is away.
        if (auto* app = StowportApplication::getApp())
            app->DoUserLogin(-1);
    };
    addChildComponent(signInButton);

    return {};
}

void BuildsViewContainer::resized()
{
    if (listView == nullptr)
        return;

    auto h = juce::jmax(0, getHeight() - 24);
    const auto w = juce::jmax(0, getWidth() - 24);

    // The strip's place is kept while nobody is signed in, whether it shows or not.
    auto top = 12;
    if (!signedIn)
    {
        const auto strip = juce::jmin(h, stripHeight);
        top += strip;
        h -= strip;
    }

    listView->setBounds(12, top, juce::jmax(0, w - viewport.getScrollBarThickness()),
                        juce::jmax(0, listView->contentHeight));
    viewport.setBounds(12, top, w, h);
    signInButton.setBounds(0, 0, getWidth(), juce::jmin(getHeight(), stripHeight));
}

void BuildsViewContainer::setBuildData(std::vector<BuildInfo> const& builds)
{
    if (listView == nullptr)
        return;

    // The list is hidden while its rows change: a component that is showing asks the window system
    // whether the window is minimised on every move of it or of a child, a round trip per call,
    // which made a switch to a long list cost a few hundred milliseconds.
    const bool wasVisible = listView->isVisible();
    listView->setVisible(false);

    // Off the list first: a row someone still holds leaves the list at once all the same.
    listView->removeAllChildren();
    listView->items.clear();
    listView->items.reserve(builds.size());

    // Every row looks for its installer and installed version in the user's folders.
    const pz::Platform::FactsSnapshot folders;
    for (const auto& build : builds)
    {
        auto row = std::make_shared<VersionItem>(build);
        listView->addAndMakeVisible(*row);
        listView->items.push_back(std::move(row));
    }
    listView->contentHeight =
        (listView->rowGap / 2 + listView->rowHeight) * static_cast<int>(listView->items.size());

    listView->resized();
    resized();
    listView->setVisible(wasVisible);
}

void BuildsViewContainer::onFileWatcherUpdate()
{
    if (listView == nullptr)
        return;

    // A refresh may rebuild the list; the rows of this pass stay alive until it ends.
    const auto rows = listView->items;
    const pz::Platform::FactsSnapshot folders;
    for (const auto& row : rows)
        row->refreshVersionStatus();
}

void BuildsViewContainer::updateLoginStatus(bool expired)
{
    signedIn = pz::TNAPI::ApiClient::instance().hasStoredAccount();

    // The application's last finding, not a probe: this may run on the message thread.
    const auto* app = StowportApplication::getApp();
    const bool online = app == nullptr || app->internetReachable.load();

    juce::MessageManager::callAsync(
        [self = juce::Component::SafePointer<BuildsViewContainer>(this), online, expired]
        {
            if (self == nullptr)
                return;

            self->signInButton.setButtonText(expired ? expiredText : signInText);
            self->signInButton.setVisible(online && !self->signedIn);
            self->resized();
        });
}

std::shared_ptr<VersionItem> BuildsViewContainer::findItem(juce::Uuid const& id) const
{
    if (listView == nullptr)
        return {};

    for (const auto& row : listView->items)
        if (row->buildInfo.uuid == id)
            return row;

    return {};
}

float BuildsViewContainer::applyDownloadStatus(BuildInfo const& build, DownloadStatus status, float progress,
                                               bool cancelled)
{
    // Held for the call: a row's reaction may rebuild the list.
    const auto row = findItem(build.uuid);
    if (row == nullptr)
        return progress;

    const auto phase = status == DownloadStatus::InProgress && cancelled ? DownloadStatus::Ended : status;
    switch (phase)
    {
    case DownloadStatus::Started:
        row->onDownloadStarted(build.uuid);
        return 0.0f;

    case DownloadStatus::InProgress:
        row->onDownloadProgress(build.uuid, progress);
        return progress;

    case DownloadStatus::Ended:
        row->onDownloadEnded(build.uuid, cancelled);
        return 0.0f;
    }

    return progress;
}
