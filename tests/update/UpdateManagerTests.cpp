/*
 * Runs UpdateManager's update checks against the local demo service and records every listener
 * callback together with the thread it came on. The fixture starts the demo, points the program at
 * it and registers a RecordingListener. check() starts one check and pumps the message loop until
 * the listener's cumulative count of OnAllUpdateChecksComplete calls reaches the wanted number, so
 * later checks in one test pass a higher count. The tests cover refusals that send no request, the
 * endpoint and key header used, the state the manager publishes, error boxes for bad replies, the
 * callback order, and exceptions thrown by a download chooser. They also cover dropped entries, a
 * manager destroyed during a check, and overlapping checks.
 */
#include "app/Endpoints.h"
#include "features/update/UpdateManager.h"
#include "harness/ScriptedPresenter.h"
#include "harness/TestHarness.h"
#include "tnapi/ApiClient.h"

#include <AssetRoutes.h>
#include <DemoService.h>
#include <VersionsRoutes.h>
#include <gtest/gtest.h>

#include <mutex>

namespace
{
using pz::Features::UpdateManager;
using ClientId = UpdateManager::ClientId;
using UpdateType = UpdateManager::UpdateType;
using Reply = stowport::demo::VersionsRoutes::Reply;

/** Logs every call with its arguments and whether it came on the message thread. */
class RecordingListener : public UpdateManager::UpdateManagerListener
{
public:
    // One row per callback; only the fields that callback carries are filled, and the rest keep
    // their defaults.
    struct Call
    {
        std::string name;
        UpdateManager::BuildInfo build;
        bool updateAvailable = false;
        bool showErrors = false;
        ClientId clientId = ClientId::None;
        std::vector<UpdateManager::BuildInfo> builds;
        bool onMessageThread = false;
    };

    // Accepts every entry by default; tests replace it to set an entry's installed version or to
    // drop entries, and its result becomes UpdateItemData's return value.
    std::function<bool(UpdateManager::DownloadableItemData&)> onItem = [](auto&) { return true; };

    bool UpdateItemData(UpdateManager::DownloadableItemData& item, bool showErrors) override
    {
        // onItem runs before logging, so it can edit the item, such as its installedVersion,
        // before the manager goes on with it.
        const bool use = onItem(item);
        Call call;
        call.name = "UpdateItemData";
        call.showErrors = showErrors;
        call.build.channelKey = item.channelKey;
        call.build.itemKey = item.itemKey;
        add(std::move(call));
        return use;
    }

    bool CheckBuildExpiration() override
    {
        Call call;
        call.name = "CheckBuildExpiration";
        add(std::move(call));
        // Without a hook the build is reported as not expired.
        return onExpiry ? onExpiry() : false;
    }

    std::function<bool()> onExpiry;

    void OnUpdateCheckCompleted(UpdateManager::BuildInfo const& build, bool updateAvailable,
                                bool showErrors) override
    {
        Call call;
        call.name = "OnUpdateCheckCompleted";
        call.build = build;
        call.updateAvailable = updateAvailable;
        call.showErrors = showErrors;
        add(std::move(call));
    }

    void OnAllUpdateChecksComplete(ClientId clientId,
                                   std::vector<UpdateManager::BuildInfo> const& builds) override
    {
        Call call;
        call.name = "OnAllUpdateChecksComplete";
        call.clientId = clientId;
        call.builds = builds;
        add(std::move(call));
    }

    // Returns a copy taken under the lock, so callers can iterate while another thread appends;
    // UpdateItemData rows are left out unless asked for because they arrive off the message thread
    // and are not part of the reported order.
    std::vector<Call> calls(bool withItems = false) const
    {
        const std::lock_guard<std::mutex> guard(lock);
        std::vector<Call> result;
        for (const auto& call : log)
            if (withItems || call.name != "UpdateItemData")
                result.push_back(call);
        return result;
    }

    // Counts completions over the whole log, so the count keeps growing across several checks in
    // one test.
    int completedChecks() const
    {
        int count = 0;
        for (const auto& call : calls())
            count += call.name == "OnAllUpdateChecksComplete" ? 1 : 0;
        return count;
    }

private:
    void add(Call call)
    {
        // The thread is recorded before taking the lock, on the thread that made the callback.
        call.onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        const std::lock_guard<std::mutex> guard(lock);
        log.push_back(std::move(call));
    }

    // Mutable so the const calls() can lock it.
    mutable std::mutex lock;
    std::vector<Call> log;
};

class UpdateService : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failing ASSERT in SetUp stops the test before any check runs against a server that is
        // not there.
        ASSERT_TRUE(demo.start());
        stowport::test::useDemoService(demo);
        service->addListener(&listener);
    }

    void TearDown() override
    {
        service->removeListener(&listener);
        // Pumps briefly after removing the listener so work already posted to the message loop is
        // handled before the fixture is destroyed.
        stowport::test::pumpFor(20);
    }

    // Returns false at once when the manager refuses the check; otherwise waits up to 15 s. For
    // example, a second check in one test passes checks = 2 because the first completion is still
    // in the log.
    bool check(ClientId id, bool showErrors, std::int64_t checkTime = 0, int checks = 1)
    {
        if (!service->CheckForUpdate(id, checkTime, showErrors))
            return false;
        return stowport::test::pumpUntil([&] { return listener.completedChecks() >= checks; }, 15000);
    }

    /** A catalogue of one product from its product entry. */
    void serveProduct(const char* key, const char* entry)
    {
        demo.versions().setCatalogue(std::string(R"({"updates": {")") + key + "\": " + entry + "}}");
    }

    // For example, "OnUpdateCheckCompleted(production:1, true, false)" gives channel key,
    // versionStatus, updateAvailable and showErrors; "OnAllUpdateChecksComplete(2, 1)" gives the
    // client id as an integer and the number of builds.
    static std::string summary(const RecordingListener::Call& call)
    {
        if (call.name == "OnUpdateCheckCompleted")
            return call.name + "(" + call.build.channelKey.toStdString() + ":" +
                   std::to_string(call.build.versionStatus) + ", " +
                   (call.updateAvailable ? "true" : "false") + ", " + (call.showErrors ? "true" : "false") +
                   ")";
        if (call.name == "OnAllUpdateChecksComplete")
            return call.name + "(" + std::to_string(static_cast<int>(call.clientId)) + ", " +
                   std::to_string(call.builds.size()) + ")";
        return call.name;
    }

    std::vector<std::string> summaries() const
    {
        std::vector<std::string> result;
        for (const auto& call : listener.calls())
        {
            // Every reported call, apart from UpdateItemData, must arrive on the message thread.
            EXPECT_TRUE(call.onMessageThread) << call.name;
            result.push_back(summary(call));
        }
        return result;
    }

    stowport::demo::DemoService demo;
    stowport::test::ScriptedPresenter presenter;
    RecordingListener listener;
    // Held in a shared_ptr so a test can destroy the manager while a check is running.
    std::shared_ptr<UpdateManager> service = std::make_shared<UpdateManager>();
};

TEST_F(UpdateService, NoProductStartsNothingAndChangesNothing)
{
    // Preset state that a refused check must leave untouched.
    service->currentClientId = ClientId::Corvel;
    service->minSupportedVersion = "1.0";
    EXPECT_FALSE(service->CheckForUpdate(ClientId::None, 0, true));
    EXPECT_EQ(service->currentClientId, ClientId::Corvel);
    EXPECT_EQ(service->minSupportedVersion, "1.0");
    EXPECT_TRUE(demo.requestsTo(stowport::demo::VersionsRoutes::releasePath).empty());
}

TEST_F(UpdateService, UnreachableInternetStartsNothing)
{
    // With the root unreachable, the check is refused before any versions request goes out.
    demo.setRootMode(stowport::demo::DemoService::RootMode::Unavailable);
    EXPECT_FALSE(service->CheckForUpdate(ClientId::Pennic, 0, true));
    EXPECT_TRUE(demo.requestsTo(stowport::demo::VersionsRoutes::releasePath).empty());
}

TEST_F(UpdateService, SendsTheKeyHeaderToTheReleaseOrTestEndpoint)
{
    ASSERT_TRUE(check(ClientId::Stowport, false));
    const auto release = demo.requestsTo(stowport::demo::VersionsRoutes::releasePath);
    ASSERT_EQ(release.size(), 1u);
    EXPECT_EQ(release[0].method, "GET");
    // The x-api-key header carries the default endpoints' versions key.
    EXPECT_EQ(release[0].header("x-api-key"), pz::App::Endpoints::defaults().versionsApiKey.toStdString());

    // With test endpoints on, the second check goes to the test path and the release path count
    // stays at 1.
    service->useTestEndpoints = true;
    ASSERT_TRUE(check(ClientId::Stowport, false, 0, 2));
    EXPECT_EQ(demo.requestsTo(stowport::demo::VersionsRoutes::testPath).size(), 1u);
    EXPECT_EQ(demo.requestsTo(stowport::demo::VersionsRoutes::releasePath).size(), 1u);
}

TEST_F(UpdateService, ARunningTransferRefusesTheCheckBeforeAnythingIsSent)
{
    auto& api = pz::TNAPI::ApiClient::instance();

    // A transfer being set up or finishing: only its scope is open.
    {
        // The scope alone, with no download running, is enough to refuse the check.
        const pz::TNAPI::ApiClient::AutoBroadcastXferScope scope(juce::Uuid(), pz::TNAPI::InstallerDownload,
                                                                 pz::TNAPI::Download);
        demo.clearRequests();
        EXPECT_FALSE(service->CheckForUpdate(ClientId::Stowport, 0, true));
        EXPECT_TRUE(demo.requests().empty()); // not even the reachability probe
    }
    stowport::test::pumpFor(50);

    // A download under way without a scope.
    demo.assets().addGeneratedAsset("held.bin", 256 * 1024);
    // The server stops halfway through the asset, so the download stays active while the check is
    // attempted.
    stowport::demo::AssetRoutes::Behaviour held;
    held.pauseAtFraction = 0.5;
    demo.assets().setBehaviour("held.bin", held);
    const auto target = stowport::test::testHome().getChildFile("Downloads/Brevant/held.bin");
    target.getParentDirectory().createDirectory();
    api.InitInstance();
    juce::URL url(demo.assets().urlFor("held.bin"));
    api.DownloadAssetWithUrl(url, juce::Uuid(), pz::TNAPI::InstallerDownload, target, false, 256 * 1024);
    ASSERT_TRUE(stowport::test::pumpUntil([this] { return demo.assets().isPaused(); }, 10000));

    demo.clearRequests();
    EXPECT_FALSE(service->CheckForUpdate(ClientId::Stowport, 0, true));
    EXPECT_TRUE(demo.requests().empty());
    EXPECT_EQ(listener.completedChecks(), 0);
    // A refused check reports nothing and shows no box.
    EXPECT_TRUE(presenter.shown.empty());

    // Once the transfer is gone, the same check goes out.
    api.SetXferCancelled(true);
    demo.assets().resume();
    ASSERT_TRUE(
        stowport::test::pumpUntil([&api] { return !api.IsXferActive(true, juce::Uuid::null()); }, 10000));
    api.InitInstance();
    EXPECT_TRUE(check(ClientId::Stowport, false));
}

TEST_F(UpdateService, PublishesTheReportedCheck)
{
    ASSERT_TRUE(check(ClientId::Stowport, false));
    EXPECT_EQ(service->currentClientId, ClientId::Stowport);
    // These values come from the sample catalogue's expiration and production entries.
    EXPECT_EQ(service->minSupportedVersion, "1.0.0.090");
    EXPECT_EQ(service->terminalVersions, juce::StringArray({"1.0.0.050", "1.0.0.071"}));
    EXPECT_EQ(service->latestProductionVersion, "1.0.1.102");
    ASSERT_EQ(service->builds.size(), 2u); // expiration (not a channel) and production
    EXPECT_EQ(service->builds[1].version, "1.0.1.102");
    EXPECT_TRUE(
        service->builds[1].downloadUrl.toString(false).startsWith(juce::String(demo.baseUrl()) + "/assets/"));
}

TEST_F(UpdateService, TheExpiryTestReadsTheDataOfTheCheckItFollows)
{
    // What the listener sees when it is asked, check by check.
    struct Seen
    {
        ClientId product;
        juce::String minimum;
        juce::StringArray terminal;
    };
    std::vector<Seen> seen;
    // The hook captures the manager's state at the moment CheckBuildExpiration is called.
    listener.onExpiry = [&]
    {
        seen.push_back({service->currentClientId, service->minSupportedVersion, service->terminalVersions});
        return false;
    };

    // The very first check of the service: its own data, not the empty state before it.
    demo.versions().setOwnBuild(stowport::demo::VersionsRoutes::OwnBuild::BelowMinimum);
    ASSERT_TRUE(check(ClientId::Stowport, false));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].product, ClientId::Stowport);
    EXPECT_EQ(seen[0].minimum, "1.0.1.102");
    EXPECT_EQ(seen[0].terminal, juce::StringArray({"1.0.0.050", "1.0.0.071"}));

    // A product without expiry data: nothing of the program's check is left over.
    ASSERT_TRUE(check(ClientId::Corvel, false, 0, 2));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].product, ClientId::Corvel);
    EXPECT_TRUE(seen[1].minimum.isEmpty());
    EXPECT_TRUE(seen[1].terminal.isEmpty());

    // The program's build listed as terminal.
    demo.versions().setOwnBuild(stowport::demo::VersionsRoutes::OwnBuild::Terminal, "1.0.0.96");
    ASSERT_TRUE(check(ClientId::Stowport, false, 0, 3));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].minimum, "1.0.0.090");
    EXPECT_EQ(seen[2].terminal, juce::StringArray({"1.0.0.050", "1.0.0.071", "1.0.0.96"}));
}

struct BadReplyCase
{
    const char* name;
    Reply reply;
    // The exact text expected in the error box when errors are shown.
    const char* message; // null: the reply is valid
};

class UpdateServiceBadReply : public UpdateService, public ::testing::WithParamInterface<BadReplyCase>
{
};

TEST_P(UpdateServiceBadReply, ShowsTheFailureOnlyWhenAskedAndReportsNoResult)
{
    const auto& c = GetParam();
    demo.versions().setReply(c.reply);

    // Runs with showErrors true and then false; the second round waits for a cumulative count of
    // 2.
    for (const bool showErrors : {true, false})
    {
        presenter.shown.clear();
        const auto before = listener.calls().size();
        ASSERT_TRUE(check(ClientId::Pennic, showErrors, 0, showErrors ? 1 : 2)) << c.name;
        stowport::test::pumpFor(50);

        const auto calls = listener.calls();
        // Each bad reply gives exactly two callbacks: one empty result with status 0 and no
        // update, then a completion for client 2 with no builds.
        ASSERT_EQ(calls.size() - before, 2u) << c.name;
        EXPECT_EQ(summary(calls[before]),
                  std::string("OnUpdateCheckCompleted(:0, false, ") + (showErrors ? "true" : "false") + ")");
        EXPECT_EQ(calls[before].build.clientId, ClientId::Pennic);
        EXPECT_EQ(summary(calls[before + 1]), "OnAllUpdateChecksComplete(2, 0)");
        EXPECT_TRUE(calls[before].onMessageThread && calls[before + 1].onMessageThread);

        if (showErrors)
        {
            ASSERT_EQ(presenter.shown.size(), 1u) << c.name;
            EXPECT_EQ(presenter.shown[0].title, "Update Check Error");
            EXPECT_EQ(presenter.shown[0].text, c.message);
            EXPECT_EQ(presenter.shown[0].icon, pz::App::MessagePresenter::Icon::Warning);
        }
        else
        {
            EXPECT_TRUE(presenter.shown.empty()) << c.name;
        }
    }
}

// Box text for replies that yield no usable JSON, shown with the code (1).
constexpr const char* noResponse =
    "Update check request failed or timed out (1).\nPlease try again later.\n\nError: No Response";

// With a non-zero code such as 403, the text has no error line; with code 0, only the errors array
// case adds its message, while the errors object case shows none.
INSTANTIATE_TEST_SUITE_P(
    Table, UpdateServiceBadReply,
    ::testing::Values(BadReplyCase{"empty", Reply::Empty, noResponse},
                      BadReplyCase{"notJson", Reply::NotJson, noResponse},
                      BadReplyCase{"redirectNotFollowed", Reply::Redirect, noResponse},
                      BadReplyCase{
                          "errorCode", Reply::ErrorCode,
                          "Update check request failed or timed out (403).\nPlease try again later."},
                      BadReplyCase{"errorsArray", Reply::ErrorsArray,
                                   "Update check request failed or timed out (0).\nPlease try again later."
                                   "\n\nError: Catalogue temporarily unavailable"},
                      BadReplyCase{"errorsObject", Reply::ErrorsObject,
                                   "Update check request failed or timed out (0).\nPlease try again later."},
                      // Past the bounds the program reads a catalogue within: malformed replies.
                      BadReplyCase{"deepNesting", Reply::DeepNesting, noResponse},
                      BadReplyCase{"oversized", Reply::Oversized, noResponse},
                      BadReplyCase{"truncated", Reply::Truncated, noResponse}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(UpdateService, BytesThatAreNoUtf8AreReadWithoutHarm)
{
    demo.versions().setReply(Reply::InvalidUtf8);
    ASSERT_TRUE(check(ClientId::Pennic, true));
    EXPECT_TRUE(presenter.shown.empty());
    // Invalid UTF-8 is still read into more than five builds, with no error box.
    EXPECT_GT(listener.calls().back().builds.size(), 5u);
}

TEST_F(UpdateService, RedirectIsNotFollowed)
{
    demo.versions().setReply(Reply::Redirect);
    ASSERT_TRUE(check(ClientId::Pennic, false));
    // The redirect target path must never be requested.
    EXPECT_TRUE(demo.requestsTo(stowport::demo::VersionsRoutes::movedPath).empty());
}

TEST_F(UpdateService, WrongKeyIsRefused)
{
    demo.versions().setApiKey("another key");
    ASSERT_TRUE(check(ClientId::Pennic, true));
    stowport::test::pumpFor(50);
    ASSERT_EQ(presenter.shown.size(), 1u);
    // A non-zero error code decides; the reply's messages are not shown with it.
    EXPECT_EQ(presenter.shown[0].text,
              "Update check request failed or timed out (403).\nPlease try again later.");
}

TEST_F(UpdateService, NullErrorsCountAsNone)
{
    demo.versions().setReply(Reply::ErrorsNull);
    ASSERT_TRUE(check(ClientId::Pennic, true));
    EXPECT_TRUE(presenter.shown.empty());
    // A null errors field is treated like no errors, and the catalogue is read normally.
    EXPECT_GT(listener.calls().back().builds.size(), 5u);
}

TEST_F(UpdateService, ASlowReplyPastTheTimeoutIsNoResponse)
{
    auto& api = pz::TNAPI::ApiClient::instance();
    const auto timeout = api.tokenTimeoutMs;
    // The timeout is lowered to 1 s while the server waits 4 s, so the reply arrives too late; the
    // old value is put back after the check.
    api.tokenTimeoutMs = 1000;
    demo.versions().setReply(Reply::Slow);
    demo.versions().setSlowDelayMs(4000);

    ASSERT_TRUE(check(ClientId::Pennic, true));
    api.tokenTimeoutMs = timeout;
    stowport::test::pumpFor(50);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].text, noResponse);
}

TEST_F(UpdateService, AnEmptyObjectIsValidButHasNoProduct)
{
    demo.versions().setCatalogue("{}");
    ASSERT_TRUE(check(ClientId::Corvel, true));
    stowport::test::pumpFor(50);
    EXPECT_TRUE(presenter.shown.empty());
    // An empty object is valid JSON, so no box is shown; it gives one empty result and a
    // completion for client 1 with no builds.
    EXPECT_EQ(summaries(), (std::vector<std::string>{"OnUpdateCheckCompleted(:0, false, true)",
                                                     "OnAllUpdateChecksComplete(1, 0)"}));
    // The manager still records Corvel as the current product.
    EXPECT_EQ(service->currentClientId, ClientId::Corvel);
}

struct OrderCase
{
    const char* name;
    const char* productEntry;
    const char* installed;
    std::int64_t checkTimeOffset;
    bool showErrors;
    std::vector<std::string> expected;
};

class UpdateServiceDelivery : public UpdateService, public ::testing::WithParamInterface<OrderCase>
{
};

TEST_P(UpdateServiceDelivery, ReportsInTheDocumentedOrder)
{
    const auto& c = GetParam();
    serveProduct("plix", c.productEntry);
    const std::string installed = c.installed;
    listener.onItem = [installed](UpdateManager::DownloadableItemData& item)
    {
        item.installedVersion = installed;
        return true;
    };

    // For example, an offset of 3600 gives a check time one hour after now, in seconds.
    const auto checkTime =
        c.checkTimeOffset == 0 ? 0 : juce::Time::currentTimeMillis() / 1000 + c.checkTimeOffset;
    ASSERT_TRUE(check(ClientId::Pennic, c.showErrors, checkTime));
    EXPECT_EQ(summaries(), c.expected);

    for (const auto& call : listener.calls(true))
    {
        // UpdateItemData is called on a background thread, never on the message thread.
        EXPECT_TRUE(call.name != "UpdateItemData" || !call.onMessageThread);
    }
}

constexpr const char* productAndAddOn = R"({"production": {"version": "2.0.0.0"},
    "addOns": {"ostinel": {"version": "4.0.0.0"}}})";
constexpr const char* productionOnly = R"({"production": {"version": "1.0.0.0"}})";
constexpr const char* productionUnparsed = R"({"production": {"versionNameShort": "no version"}})";
constexpr const char* earlyAccessInstalled = R"({"production": {"version": "2.0.0.0"},
    "earlyAccess": {"version": "2.1.0.1", "versionNameShort": "2.1 EA",
                    "download": {"installer": "https://a.example/i.exe", "updater": "https://a.example/u.exe"}}})";

INSTANTIATE_TEST_SUITE_P(
    Table, UpdateServiceDelivery,
    ::testing::Values(
        OrderCase{"newerProductionAndAddOn",
                  productAndAddOn,
                  "1.0.0.0",
                  0,
                  false,
                  {"CheckBuildExpiration", "OnUpdateCheckCompleted(production:1, true, false)",
                   "OnUpdateCheckCompleted(addOns:1, true, false)", "OnAllUpdateChecksComplete(2, 2)"}},
        OrderCase{"productionNotNewer",
                  productionOnly,
                  "1.0.0.0",
                  0,
                  true,
                  {"CheckBuildExpiration", "OnUpdateCheckCompleted(production:2, false, true)",
                   "OnUpdateCheckCompleted(production:2, false, true)", "OnAllUpdateChecksComplete(2, 1)"}},
        OrderCase{"productionUnparsed",
                  productionUnparsed,
                  "1.0.0.0",
                  0,
                  false,
                  {"CheckBuildExpiration", "OnUpdateCheckCompleted(production:0, false, false)",
                   "OnUpdateCheckCompleted(production:0, false, true)",
                   "OnUpdateCheckCompleted(production:0, false, false)", "OnAllUpdateChecksComplete(2, 1)"}},
        OrderCase{"installedEarlyAccessInsteadOfProduction",
                  earlyAccessInstalled,
                  "2.1.0.1",
                  0,
                  false,
                  {"CheckBuildExpiration", "OnUpdateCheckCompleted(earlyAccess:2, false, false)",
                   "OnUpdateCheckCompleted(production:2, false, false)",
                   "OnUpdateCheckCompleted(earlyAccess:2, false, false)", "OnAllUpdateChecksComplete(2, 2)"}},
        OrderCase{"checkTimeInTheFuture",
                  productAndAddOn,
                  "1.0.0.0",
                  3600,
                  false,
                  {"CheckBuildExpiration", "OnUpdateCheckCompleted(:0, false, false)",
                   "OnAllUpdateChecksComplete(2, 2)"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(UpdateService, AnEntryThatThrowsIsPostedAsABoxAndStillFiled)
{
    serveProduct("plix", productAndAddOn);
    service->setDownloadChooser(
        [](const juce::var& version, juce::String&) -> juce::var
        {
            if (version.getProperty("version", {}) == "4.0.0.0")
                throw std::runtime_error("unreadable add-on");
            return version.getProperty("download", {});
        });

    ASSERT_TRUE(check(ClientId::Pennic, true));
    stowport::test::pumpFor(50);

    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].title, "Update Check Exception");
    // The exception is shown in one box, its message prefixed with "getLatestBuildInfo: ", even
    // though showErrors is the only switch given.
    EXPECT_EQ(presenter.shown[0].text, "getLatestBuildInfo: unreadable add-on");

    const auto builds = listener.calls().back().builds;
    ASSERT_EQ(builds.size(), 2u);
    // The production build still gets status 1, and the failed add-on is filed with status 0.
    EXPECT_EQ(builds[0].versionStatus, 1);
    EXPECT_EQ(builds[1].itemKey, "ostinel");
    EXPECT_EQ(builds[1].versionStatus, 0);
}

TEST_F(UpdateService, DroppedEntriesGetNoBuildButEveryEntryIsAsked)
{
    // Returning false drops the beta entry from the results but does not stop it from being asked.
    listener.onItem = [](UpdateManager::DownloadableItemData& item) { return item.channelKey != "beta"; };
    ASSERT_TRUE(check(ClientId::Pennic, false));

    int asked = 0;
    for (const auto& call : listener.calls(true))
        asked += call.name == "UpdateItemData" ? 1 : 0;
    EXPECT_EQ(asked, 3 + 7); // production, beta, earlyAccess, seven add-ons; "addOns" itself is no entry

    const auto builds = listener.calls().back().builds;
    // Ten entries are asked and the dropped beta entry leaves 9 builds, none of them of Beta type.
    EXPECT_EQ(builds.size(), 9u);
    for (const auto& build : builds)
        EXPECT_NE(build.updateType, UpdateType::Beta);
}

TEST_F(UpdateService, AServiceDestroyedDuringACheckReportsNothing)
{
    demo.versions().setReply(Reply::Slow);
    // A 600 ms reply keeps the check running while the manager is destroyed.
    demo.versions().setSlowDelayMs(600);
    ASSERT_TRUE(service->CheckForUpdate(ClientId::Pennic, 0, true));
    service->removeListener(&listener);
    service->addListener(&listener);
    service.reset();

    // Pumping for 1.5 s gives the late reply time to arrive; nothing may be reported and no box
    // shown.
    stowport::test::pumpFor(1500);
    EXPECT_TRUE(listener.calls(true).empty());
    EXPECT_TRUE(presenter.shown.empty());
    // A new manager is created so TearDown has an object to remove the listener from.
    service = std::make_shared<UpdateManager>();
}

TEST_F(UpdateService, OverlappingChecksOfDifferentProductsStaySeparate)
{
    // Three checks start back to back without waiting, so their replies can overlap.
    ASSERT_TRUE(service->CheckForUpdate(ClientId::Pennic, 0, false));
    ASSERT_TRUE(service->CheckForUpdate(ClientId::Corvel, 0, false));
    ASSERT_TRUE(service->CheckForUpdate(ClientId::Stowport, 0, false));
    ASSERT_TRUE(stowport::test::pumpUntil([&] { return listener.completedChecks() == 3; }, 15000));

    std::map<ClientId, std::size_t> sizes;
    ClientId current = ClientId::None;
    for (const auto& call : listener.calls())
    {
        ASSERT_TRUE(call.onMessageThread);
        // Each check's run begins with CheckBuildExpiration, and every call after it, until the
        // next one, must carry the same client id.
        if (call.name == "CheckBuildExpiration")
        {
            current = ClientId::None;
            continue;
        }

        const auto id = call.name == "OnAllUpdateChecksComplete" ? call.clientId : call.build.clientId;
        if (current == ClientId::None)
            current = id;
        EXPECT_EQ(id, current) << "calls of two checks interleaved";

        for (const auto& build : call.builds)
            EXPECT_EQ(build.clientId, call.clientId);
        if (call.name == "OnAllUpdateChecksComplete")
            sizes[call.clientId] = call.builds.size();
    }

    // Each product's own entries: plix 3 channels + 7 add-ons, Corvel 3 channels + 2 add-ons,
    // stowport expiration + production.
    EXPECT_EQ(sizes[ClientId::Pennic], 10u);
    EXPECT_EQ(sizes[ClientId::Corvel], 5u);
    EXPECT_EQ(sizes[ClientId::Stowport], 2u);
}
} // namespace
