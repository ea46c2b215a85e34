/*
 * Shared fixtures for sign-in tests. SignInEvents receives the API client's login notifications
 * and logs them as text, and AccountServiceTest registers it on a freshly prepared client that
 * uses the program's client id. Notifications may arrive on any thread, so one mutex guards both
 * lists, and a flag records whether any notification was handled off the message thread.
 */
#pragma once

#include "FakeBrowser.h"
#include "app/SharedConstants.h"
#include "features/account/SignInManager.h"
#include "harness/ApiClientTestSupport.h"
#include "harness/ScriptedPresenter.h"
#include "harness/TestHarness.h"
#include "tnapi/ApiClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace stowport::test
{

using pz::Features::Account::SignInManager;

/** Records the sign-in notifications in the order they arrive, and whether every one of them
    arrived on the message thread. */
class SignInEvents : public ApiClient::ITNAPILoginStateListener
{
public:
    void DoUserLogin(int) override {}
    void OnUserLogin(std::string const& name, std::string const& password, std::string const& id) override
    {
        record("login " + name + " " + password + " " + id);
    }
    void OnAcquireRefreshToken(std::string const& token) override
    {
        // Only whether a token was present is logged, so expected logs never depend on token
        // values.
        record(token.empty() ? "refresh?" : "refresh");
    }
    void OnAcquireAccessToken(std::string const&) override {}
    void OnSignOut() override {}
    // Each result goes both into the text log and into the attempts list used by attemptCount and
    // attemptResults.
    void OnUserAttemptedAuthorization(int result, int request) override
    {
        record("attempt " + std::to_string(result) + " " + std::to_string(request));
        const std::lock_guard<std::mutex> guard(lock);
        attempts.push_back(result);
    }

    // Copies are taken under the lock, so callers never read a vector while a notification is
    // appending to it.
    std::vector<std::string> all() const
    {
        const std::lock_guard<std::mutex> guard(lock);
        return events;
    }

    size_t attemptCount() const
    {
        const std::lock_guard<std::mutex> guard(lock);
        return attempts.size();
    }

    std::vector<int> attemptResults() const
    {
        const std::lock_guard<std::mutex> guard(lock);
        return attempts;
    }

    std::atomic<bool> allOnMessageThread{true};

private:
    void record(std::string const& event)
    {
        // The flag only ever moves from true to false, so a single notification off the message
        // thread is enough to fail the check.
        if (!juce::MessageManager::existsAndIsCurrentThread())
            allOnMessageThread = false;
        const std::lock_guard<std::mutex> guard(lock);
        events.push_back(event);
    }

    mutable std::mutex lock;
    std::vector<std::string> events;
    std::vector<int> attempts;
};

/** The web API client's test set-up (demo service, fresh client state), with the program's own
    client credentials and a listener for the sign-in notifications. */
class AccountServiceTest : public ApiClientTest
{
protected:
    void SetUp() override
    {
        ApiClientTest::SetUp();
        api().SetClientId(pz::TNAPI::ClientIds::Stowport);
        api().SetClientSecret("demo-client-secret");
        api().AddLoginStateListener(&events);
    }

    void TearDown() override
    {
        // The listener is removed only after pumpFor(50), so late notifications are still recorded
        // while it is registered.
        pumpFor(50);
        api().RemoveLoginStateListener(&events);
        ApiClientTest::TearDown();
    }

    static std::string storedRefreshToken() { return api().getStoredRefreshToken(); }
    static std::string storedAccessToken() { return api().getStoredAccessToken(); }

    // As a member, events keeps the same address from registration in SetUp until removal in
    // TearDown.
    SignInEvents events;
};

} // namespace stowport::test
