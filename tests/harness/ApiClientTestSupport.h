/*
 * Test support for the process-wide API client: two listeners store every login-state and transfer
 * callback in public vectors that tests inspect, and a fixture connects them to the client. SetUp
 * starts the in-process demo service, points the client's endpoints at it, clears the client's
 * credentials and registers both listeners. TearDown undoes this in reverse order, after it has
 * cancelled and drained any transfer. A download runs as startDownload followed by runToEnd, and
 * both share the fixture's transferId and scope. The client is a single instance for the whole
 * process, so every test relies on resetClient to clear what the previous test left behind.
 */
#pragma once

#include "app/DownloadCoordinator.h"
#include "tnapi/ApiClient.h"

#include "AccountRoutes.h"
#include "AssetRoutes.h"
#include "DemoService.h"
#include "harness/TestHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace stowport::test
{

using pz::TNAPI::ApiClient;

/** Records every login-state call (they arrive on the message thread or the calling thread). */
class RecordingLoginListener : public ApiClient::ITNAPILoginStateListener
{
public:
    void DoUserLogin(int flow) override
    {
        // The two vectors grow together, so index i of signInOnMessageThread tells on which thread
        // sign-in request i arrived.
        signInRequests.push_back(flow);
        signInOnMessageThread.push_back(juce::MessageManager::existsAndIsCurrentThread());
    }
    void OnUserLogin(std::string const&, std::string const&, std::string const&) override {}
    void OnAcquireRefreshToken(std::string const&) override {}
    void OnAcquireAccessToken(std::string const& token) override
    {
        accessTokens.push_back(token);
        // The hook runs after the token is stored, so it already finds that token in accessTokens.
        if (onAccessToken)
            onAccessToken();
    }
    void OnSignOut() override { ++signOuts; }
    void OnUserAttemptedAuthorization(int result, int request) override
    {
        attempts.emplace_back(result, request);
    }
    void OnUserProfileAcquired(std::string const& reply) override { profiles.push_back(reply); }

    std::vector<int> signInRequests;
    std::vector<bool> signInOnMessageThread;
    std::vector<std::string> accessTokens;
    std::vector<std::string> profiles;
    std::vector<std::pair<int, int>> attempts;
    int signOuts = 0;
    std::function<void()> onAccessToken;
};

/** Records every transfer call; all of them arrive on the message thread. */
class RecordingProgressListener : public pz::TNAPI::ITNAPIProgressListener
{
public:
    struct End
    {
        juce::Uuid id;
        bool cancelled = false;
        pz::TNAPI::WebApiResult result = 0;
    };

    void XferBegin(juce::Uuid const&, pz::TNAPI::XferType, pz::TNAPI::XferDirection) override { ++begins; }
    void XferProgress(juce::Uuid const&, juce::File const&, pz::TNAPI::XferType, pz::TNAPI::XferDirection,
                      float value, bool& cancel) override
    {
        // EXPECT rather than ASSERT, so a callback on the wrong thread is reported but the
        // transfer still continues.
        EXPECT_TRUE(juce::MessageManager::existsAndIsCurrentThread());
        progress.push_back(value);
        // The hook gets the client's own cancel flag by reference, so a test can set it from here.
        if (onProgress)
            onProgress(value, cancel);
    }
    void XferRetry(juce::Uuid const&, juce::File const&, pz::TNAPI::XferType, pz::TNAPI::XferDirection,
                   bool&) override
    {
        ++retries;
    }
    void XferEnd(juce::Uuid const& id, pz::TNAPI::XferType, pz::TNAPI::XferDirection, bool cancelled,
                 pz::TNAPI::WebApiResult result) override
    {
        EXPECT_TRUE(juce::MessageManager::existsAndIsCurrentThread());
        ends.push_back({id, cancelled, result});
    }

    int begins = 0;
    int retries = 0;
    std::vector<float> progress;
    std::vector<End> ends;
    std::function<void(float, bool&)> onProgress;
};

/** A fresh client state and an in-process demo service the client is pointed at. */
class ApiClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so no test runs against a service that did
        // not start.
        ASSERT_TRUE(service.start());
        useDemoService(service);
        resetClient();
        api().AddLoginStateListener(&login);
        api().AddProgressListener(&transfers);
    }

    void TearDown() override
    {
        // The transfer is cancelled and the scope dropped before the wait, so a running download
        // can come to its end.
        api().SetXferCancelled(true);
        scope.reset();
        pumpUntil([] { return !ApiClient::instance().IsXferActive(true, juce::Uuid::null()); }, 5000);
        // The extra 50 ms delivers callbacks that are still queued while the listeners are
        // registered, instead of after they are removed.
        pumpFor(50);
        api().RemoveLoginStateListener(&login);
        api().RemoveProgressListener(&transfers);
        // The second reset keeps this test's tokens and user from reaching the next test.
        resetClient();
        service.stop();
        // These variables are removed from the environment, so endpoint settings read later do not
        // pick up the values left by this test.
        for (const char* name :
             {"STOWPORT_ACCOUNT_URL", "STOWPORT_API_URL", "STOWPORT_WEB_ROOT", "STOWPORT_VERSIONS_URL"})
            ::unsetenv(name);
    }

    static ApiClient& api() { return ApiClient::instance(); }

    static void resetClient()
    {
        auto& client = api();
        client.InitInstance();
        client.SetRefreshToken({});
        client.SetAccessToken({});
        client.SetUserName({});
        client.SetUserId({});
        client.SetClientId("tonmere-web");
        client.SetClientSecret({});
        // Set back to the flow value that every test starts with.
        client.loginFlow = 1;
    }

    /** Signs the demo user in as a stored session would: refresh token, name and id. */
    std::string signInDemoUser()
    {
        // This sets only the refresh token, name and id, and no access token, so the client must
        // get an access token from the demo service itself.
        const auto user = stowport::demo::AccountRoutes::demoUser();
        const auto token = service.account().issueRefreshToken(user.id);
        api().SetRefreshToken(token);
        api().SetUserName(user.name);
        api().SetUserId(user.id);
        return token;
    }

    juce::File downloadsFolder() const { return testHome().getChildFile("Downloads/Brevant"); }

    /** Opens a transfer scope and starts downloading the asset as the application does. */
    juce::String startDownload(const std::string& asset, const juce::File& target,
                               juce::int64 expectedSize = -1)
    {
        target.getParentDirectory().createDirectory();
        api().InitInstance();
        // The scope is created only once, so a second startDownload in the same test reuses the
        // open scope and the same transferId.
        if (scope == nullptr)
            scope = std::make_unique<ApiClient::AutoBroadcastXferScope>(
                transferId, pz::TNAPI::InstallerDownload, pz::TNAPI::Download);
        juce::URL url(service.assets().urlFor(asset));
        return api().DownloadAssetWithUrl(url, transferId, pz::TNAPI::InstallerDownload, target, false,
                                          expectedSize);
    }

    /** Runs the transfer to its end: the scope goes when the application's own rule lets the
        transfer go, or when the transfer ended by itself. */
    bool runToEnd(int timeoutMs = 30000)
    {
        const bool ended = pumpUntil(
            [this]
            {
                // An XferEnd callback ends the wait at once.
                if (!transfers.ends.empty())
                    return true;
                // After each progress value, DownloadCoordinator's rule decides whether the scope
                // may go now. The predicate still returns false, so pumping continues until
                // XferEnd or the timeout.
                if (scope != nullptr && !transfers.progress.empty() &&
                    pz::App::DownloadCoordinator::letsTransferGo(transfers.progress.back()))
                    scope.reset();
                return false;
            },
            timeoutMs);
        // This covers the timeout and the case where the transfer ended before the rule let the
        // scope go.
        scope.reset();
        // The result of this wait is ignored; runToEnd reports only whether an end was recorded
        // within timeoutMs.
        pumpUntil([] { return !ApiClient::instance().IsXferActive(false, juce::Uuid::null()); }, 5000);
        return ended;
    }

    stowport::demo::DemoService service;
    RecordingLoginListener login;
    RecordingProgressListener transfers;
    // A default-constructed juce::Uuid is random, so each fixture's transfers get their own id.
    juce::Uuid transferId;
    std::unique_ptr<ApiClient::AutoBroadcastXferScope> scope;
};

} // namespace stowport::test
