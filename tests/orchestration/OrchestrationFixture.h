#pragma once

#include "RecordingView.h"
#include "harness/NoBrowser.h"

#include "AccountRoutes.h"
#include "AssetRoutes.h"
#include "DemoService.h"
#include "VersionsRoutes.h"
#include "features/account/BrowserLauncher.h"
#include "harness/AppUnderTest.h"
#include "harness/ScriptedPresenter.h"
#include "harness/TestHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace stowport::test
{

/** Records the model the application hands to its views. */
class RecordingModelListener : public StowportApplication::AppListener
{
public:
    void OnModelChanged(StowportApplication::ClientId id,
                        std::vector<StowportApplication::BuildInfo> const& builds) override
    {
        models.emplace_back(id, builds);
    }

    void OnFileWatcherUpdate() override { ++fileWatchUpdates; }

    std::vector<std::pair<StowportApplication::ClientId, std::vector<StowportApplication::BuildInfo>>> models;
    int fileWatchUpdates = 0;
};

/** The application against the demo service, observed through a recording view. */
class OrchestrationTest : public ::testing::Test
{
protected:
    using ClientId = StowportApplication::ClientId;
    using BuildInfo = StowportApplication::BuildInfo;

    void SetUp() override;
    void TearDown() override;

    /** Stores a signed-in account in the settings, as an earlier run would have. */
    void signIn();

    /** Initialises the application with the recording view and model listener in place. */
    void start(const juce::String& commandLine = {});

    /** Waits until the chain of checks has published its tabs. */
    bool waitForTabs(int timeoutMs = 20000);

    int versionRequests() const;

    /** A build of a generated asset of the given size, served by the demo service. */
    BuildInfo generatedBuild(const std::string& name, std::int64_t size, ClientId client = ClientId::Pennic);

    juce::File targetFor(const BuildInfo& build);

    stowport::test::NoBrowser browser;
    stowport::demo::DemoService service;
    ScriptedPresenter presenter;
    RecordingView view;
    RecordingModelListener model;
    std::unique_ptr<AppUnderTest> app;
};

} // namespace stowport::test
