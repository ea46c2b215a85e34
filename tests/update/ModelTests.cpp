/*
 * Tests the application's model updates. It checks the build list handed to listeners for a
 * product, how add-ons join it, when the view's spinner is stopped, how finished checks are
 * filtered into the cache, and what choosing a product does to the API client. The fixture fills
 * Pennic's cache slot, index 2, with a production build, a beta and one add-on.
 * RecordingModelListener keeps every OnModelChanged call with a copy of its list, and
 * RecordingView records spinner changes.
 */
#include "app/SharedConstants.h"
#include "app/StowportApplication.h"
#include "harness/TestHarness.h"
#include "orchestration/RecordingView.h"

#include <gtest/gtest.h>

namespace
{
using pz::Features::UpdateManager;
using ClientId = UpdateManager::ClientId;

struct RecordingModelListener : StowportApplication::AppListener
{
    void OnModelChanged(ClientId id, std::vector<UpdateManager::BuildInfo> const& builds) override
    {
        calls.emplace_back(id, builds);
    }
    void OnFileWatcherUpdate() override {}

    // Each entry is a copy of the list as it was, so later cache changes do not alter what was
    // recorded.
    std::vector<std::pair<ClientId, std::vector<UpdateManager::BuildInfo>>> calls;
};

UpdateManager::BuildInfo build(UpdateManager::UpdateType type, const char* version)
{
    UpdateManager::BuildInfo b;
    b.clientId = ClientId::Pennic;
    b.updateType = type;
    b.version = version;
    return b;
}

std::vector<juce::Uuid> uuidsOf(const std::vector<UpdateManager::BuildInfo>& builds)
{
    std::vector<juce::Uuid> ids;
    for (const auto& b : builds)
        ids.push_back(b.uuid);
    return ids;
}

class Model : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app.buildCache.clientBuilds[2] = {build(UpdateManager::UpdateType::Production, "1.0"),
                                          build(UpdateManager::UpdateType::Beta, "1.1")};
        app.buildCache.clientAddOns[2] = {build(UpdateManager::UpdateType::AddOns, "4.0")};
    }

    // Clears the override so the application stops referring to the view once the test is over.
    void TearDown() override { app.viewOverride = nullptr; }

    stowport::test::RecordingView view; // outlives the application, which may still report to it
    StowportApplication app;
    RecordingModelListener listener;
};

TEST_F(Model, AddOnsAreAppendedOnceHoweverOftenTheModelIsUpdated)
{
    app.appListeners.add(&listener);
    app.showAddOns = true;
    // Two updates with add-ons shown give the two builds plus the add-on once each time, with the
    // same records by uuid.
    app.updateModel(ClientId::Pennic);
    app.updateModel(ClientId::Pennic);

    ASSERT_EQ(listener.calls.size(), 2u);
    EXPECT_EQ(listener.calls[0].first, ClientId::Pennic);
    EXPECT_EQ(listener.calls[0].second.size(), 3u);
    EXPECT_EQ(uuidsOf(listener.calls[0].second), uuidsOf(listener.calls[1].second));
    EXPECT_EQ(listener.calls[1].second.back().updateType, UpdateManager::UpdateType::AddOns);

    // With add-ons hidden, the list is exactly Pennic's cached builds.
    app.showAddOns = false;
    app.updateModel(ClientId::Pennic);
    EXPECT_EQ(uuidsOf(listener.calls[2].second), uuidsOf(app.buildCache.clientBuilds[2]));
}

TEST_F(Model, BeforeAnyListenerNobodyIsToldAndTheSpinnerStillGoes)
{
    app.viewOverride = &view;
    // With no listener, nobody is told, but a spinner-off is posted to the view and arrives on a
    // later pump.
    app.updateModel(ClientId::Pennic);
    EXPECT_TRUE(view.spinner.empty()); // posted, not yet run
    ASSERT_TRUE(stowport::test::pumpUntil([this] { return !view.spinner.empty(); }));
    EXPECT_EQ(view.spinner, std::vector<bool>{false});
    EXPECT_TRUE(listener.calls.empty());

    // A listener added later hears the next update alone; the spinner goes after it has been told.
    app.appListeners.add(&listener);
    // A listener is told synchronously inside updateModel, while the spinner-off is still posted
    // and arrives only afterwards.
    app.updateModel(ClientId::Pennic);
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_EQ(listener.calls[0].second.size(), 3u);
    EXPECT_EQ(view.spinner.size(), 1u);
    ASSERT_TRUE(stowport::test::pumpUntil([this] { return view.spinner.size() == 2u; }));
    EXPECT_FALSE(view.spinner.back());
}

TEST_F(Model, TheDemoProjectsAddOnNeverReachesTheLists)
{
    const auto parsed = [](UpdateManager::UpdateType type, const char* key, const char* version)
    {
        auto b = build(type, version);
        b.itemKey = key;
        b.displayVersion = version;
        b.versionStatus = 1;
        return b;
    };

    app.buildCache.reset();
    app.viewOverride = &view;
    app.appListeners.add(&listener);
    app.clientOrder = {ClientId::Pennic};
    // Marking every product's check as started makes this completion the last of the chain, so its
    // results are filed and the model is updated.
    for (auto& entry : app.clientChecksStarted)
        entry.second = true; // the last check of the chain

    app.OnAllUpdateChecksComplete(ClientId::Pennic,
                                  {parsed(UpdateManager::UpdateType::Production, "", "2.1.0.5"),
                                   parsed(UpdateManager::UpdateType::AddOns, "demoProjects", "1.0.0.1"),
                                   parsed(UpdateManager::UpdateType::AddOns, "corePlugins", "2.4.0.7")});
    // A short pump lets the posted work run.
    stowport::test::pumpFor(20);

    // demoProjects is dropped, and only corePlugins remains in Pennic's add-on slot.
    const auto& addOns = app.buildCache.clientAddOns[2];
    ASSERT_EQ(addOns.size(), 1u);
    EXPECT_EQ(addOns[0].itemKey, "corePlugins");

    // The list the window gets: the build and the one add-on.
    ASSERT_FALSE(listener.calls.empty());
    const auto& shown = listener.calls.back().second;
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].version, "2.1.0.5");
    EXPECT_EQ(shown[1].itemKey, "corePlugins");
}

TEST_F(Model, ProductsWithoutCachedListsGetTheEmptyList)
{
    app.appListeners.add(&listener);
    // Thrumwell has no cache slot, so listeners get an empty list. The API client gets an empty
    // product code and keeps the Stowport client id.
    app.setClientId(ClientId::Thrumwell);

    EXPECT_EQ(app.clientId, ClientId::Thrumwell);
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_EQ(listener.calls[0].first, ClientId::Thrumwell);
    EXPECT_TRUE(listener.calls[0].second.empty());

    auto& api = pz::TNAPI::ApiClient::instance();
    EXPECT_EQ(api.getProductCode(), "");
    EXPECT_EQ(api.getClientId(), pz::TNAPI::ClientIds::Stowport);
}

TEST_F(Model, ProductsDifferOnlyInTheirProductCode)
{
    auto& api = pz::TNAPI::ApiClient::instance();
    // Each product changes only the product code. The client id stays Stowport for every row, None
    // included.
    const std::pair<ClientId, const char*> table[] = {{ClientId::Wqd, "KTMV100"},
                                                      {ClientId::Corvel, "KVRL100"},
                                                      {ClientId::Pennic, "KPNC100"},
                                                      {ClientId::Stowport, "QDR100"},
                                                      {ClientId::None, ""}};
    for (const auto& [id, code] : table)
    {
        app.setClientId(id);
        EXPECT_EQ(api.getProductCode(), code);
        EXPECT_EQ(api.getClientId(), pz::TNAPI::ClientIds::Stowport);
    }
}

TEST_F(Model, ProductNamesAndTheRunningApplication)
{
    EXPECT_EQ(StowportApplication::getApp(), &app);
    // Names are looked up by integer id. 4, 5, 19 and the out-of-range values have no name.
    EXPECT_EQ(app.getProductName(0), "Brevant by Tonmere");
    EXPECT_EQ(app.getProductName(3), "Brevant Stowport");
    EXPECT_EQ(app.getProductName(13), "Wqd Local Help");
    EXPECT_EQ(app.getProductName(18), "Additional Trellane Modules");
    for (int id : {4, 5, 19, 100, -1})
        EXPECT_TRUE(app.getProductName(id).isEmpty()) << id;
}
} // namespace
