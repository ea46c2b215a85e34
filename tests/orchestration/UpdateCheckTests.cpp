// The chain of update checks, the internet and sign-in checks, and the sign-in callbacks.

#include "OrchestrationFixture.h"

#include "app/Endpoints.h"
#include "features/account/SignInManager.h"
#include "features/update/UpdateManager.h"
#include "mainwindow/MainWindow.h"
#include "tnapi/ApiClient.h"

#include <future>

using pz::Features::UpdateManager;
using stowport::test::OrchestrationTest;
using stowport::test::pumpFor;
using stowport::test::pumpUntil;
using stowport::test::readSettings;

namespace
{
TEST_F(OrchestrationTest, StartUpChecksTheProgramThenEveryProductAndPublishesTheirTabs)
{
    signIn();
    start();

    ASSERT_TRUE(waitForTabs());
    // The program itself, then each product of this build: four requests in all.
    EXPECT_EQ(versionRequests(), 4);
    EXPECT_EQ(view.tabs.back(), (std::vector<ClientId>{ClientId::Pennic, ClientId::Corvel, ClientId::Wqd}));
    // Only the offer of the program's newer build (answered No).
    EXPECT_EQ(presenter.titles(), std::vector<juce::String>{"Update Available"});

    // The selected product (this build's default) keeps its place and its builds reach the views.
    EXPECT_EQ((*app)->clientId, ClientId::Corvel);
    ASSERT_FALSE(model.models.empty());
    EXPECT_EQ(model.models.back().first, ClientId::Corvel);
    EXPECT_FALSE(model.models.back().second.empty());
    EXPECT_TRUE(pumpUntil([this] { return !view.spinnerShowing(); }));

    for (const auto& [id, started] : (*app)->clientChecksStarted)
        EXPECT_TRUE(started) << id;
    EXPECT_TRUE((*app)->loggedIn);
}

TEST_F(OrchestrationTest, ASignedOutUserGetsNoRequestAndTheSignInPrompt)
{
    start();

    ASSERT_TRUE(pumpUntil([this] { return !view.loginStatus.empty(); }));
    pumpFor(300);
    EXPECT_EQ(versionRequests(), 0);
    EXPECT_EQ(view.loginStatus.back(), std::make_pair(false, false));
    EXPECT_FALSE((*app)->loggedIn);
    EXPECT_FALSE(view.spinnerShowing());
}

TEST_F(OrchestrationTest, OfflineShowsOneNoticeAndTheReturnOfTheInternetChecksAgain)
{
    signIn();
    service.setRootMode(stowport::demo::DemoService::RootMode::Unavailable);
    start();

    ASSERT_TRUE(pumpUntil([this] { return !presenter.shown.empty(); }));
    EXPECT_EQ(presenter.titles(), std::vector<juce::String>{"Cannot Reach Internet"});
    EXPECT_EQ(
        presenter.shown.front().text,
        "The requested service requires an internet connection. Please check your internet connection, or "
        "firewall settings, and try again.");
    EXPECT_TRUE((*app)->isTimerRunning(0));
    EXPECT_FALSE((*app)->internetReachable);
    ASSERT_FALSE(view.internetStatus.empty());
    EXPECT_FALSE(view.internetStatus.back());

    // Known to be offline: a second check neither asks nor shows anything again.
    (*app)->doUpdateCheck(ClientId::Stowport, true);
    pumpFor(500);
    EXPECT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(versionRequests(), 0);
    EXPECT_FALSE(view.spinnerShowing());

    // Timer 0 keeps probing; once the internet is back it checks the program itself.
    service.setRootMode(stowport::demo::DemoService::RootMode::Ok);
    ASSERT_TRUE(pumpUntil([this] { return versionRequests() > 0; }, 12000));
    // The probe's answer is posted to the message thread and may arrive after the request it let go.
    EXPECT_TRUE(pumpUntil([this] { return (*app)->internetReachable && !(*app)->isTimerRunning(0); }));
    EXPECT_TRUE(view.internetStatus.back());
}

TEST_F(OrchestrationTest, NoProductWithBuildsEndsTheChainWithANotice)
{
    signIn();
    service.versions().setCatalogue(R"({"updates": {"stowport": {"production": {"versions": [
        {"releaseDate": "2026-09-02T09:00:00Z", "version": "1.0.0.096", "versionNameShort": "1.0",
         "downloadWin": {"installer": "{{base}}/assets/stowport-1.0.0.096-x64.sh", "installerFileSize": 1}}]}}}})");
    start();

    ASSERT_TRUE(pumpUntil([this] { return !presenter.shown.empty(); }, 20000));
    EXPECT_EQ(presenter.shown.front().title, "No Products Available");
    EXPECT_EQ(presenter.shown.front().text,
              "No products available in Stowport catalog. Please try again later.");
    EXPECT_TRUE(view.tabs.empty());
    EXPECT_FALSE(view.spinnerShowing()); // nothing stays covered by "Getting updates..."
}

TEST_F(OrchestrationTest, ARefreshStartsTheWholeChainAgain)
{
    signIn();
    start();
    ASSERT_TRUE(waitForTabs());
    const auto before = versionRequests();

    (*app)->resetUpdateChecks();
    ASSERT_TRUE(pumpUntil([this] { return view.tabs.size() == 2; }, 20000));
    EXPECT_EQ(versionRequests(), before + 4);
    EXPECT_TRUE(std::find(view.spinner.begin(), view.spinner.end(), true) != view.spinner.end());
    EXPECT_TRUE(pumpUntil([this] { return !view.spinnerShowing(); }));
}

TEST_F(OrchestrationTest, InstalledVersionsAreAnsweredPerChannel)
{
    const auto versions = stowport::test::testHome().getChildFile(".local/share/Brevant/Versions");
    versions.createDirectory();
    versions.getChildFile("plix.json").replaceWithText(R"({"plix": {"version": "1.8.0.210"}})");
    versions.getChildFile("ostinel.json").replaceWithText(R"({"ostinel": {"version": "4.0.2.11"}})");

    using Item = UpdateManager::DownloadableItemData;
    using Type = UpdateManager::UpdateType;
    struct Case
    {
        ClientId client;
        Type type;
        std::string key;
        bool parsed;
        std::string installed;
    };

    for (const auto& c : {Case{ClientId::Stowport, Type::Production, "", true, "1.0.0.096"},
                          Case{ClientId::Pennic, Type::Production, "", true, "1.8.0.210"},
                          Case{ClientId::Corvel, Type::Production, "", true, ""},
                          Case{ClientId::Pennic, Type::AddOns, "ostinel", true, "4.0.2.11"},
                          Case{ClientId::Pennic, Type::AddOns, "unknown", true, ""},
                          Case{ClientId::Pennic, Type::Beta, "", false, ""},
                          Case{ClientId::Pennic, Type::EarlyAccess, "", false, ""}})
    {
        Item item;
        item.clientId = c.client;
        item.updateType = c.type;
        item.itemKey = c.key;
        EXPECT_EQ((*app)->UpdateItemData(item, false), c.parsed) << c.client << " " << c.key;
        EXPECT_EQ(item.installedVersion, c.installed) << c.client << " " << c.key;
    }
}

TEST_F(OrchestrationTest, ASignInWhileOfflineStoresNothing)
{
    // Only the settings store, no start-up chain: the sign-in's own probe is the first to fail.
    (*app)->appSettings = pz::Settings::AppSettings::getOrCreate();
    service.setRootMode(stowport::demo::DemoService::RootMode::Unavailable);

    (*app)->OnUserLogin("someone", "secret", "u-1");
    ASSERT_TRUE(pumpUntil([this] { return !presenter.shown.empty(); }, 10000));
    EXPECT_EQ(presenter.shown.front().title, "Cannot Reach Internet");
    pumpFor(200);

    (*app)->appSettings->saveIfNeeded();
    const auto values = readSettings();
    EXPECT_EQ(values.count("UserName"), 0u);
    EXPECT_EQ(values.count("UserId"), 0u);
    for (const auto& [key, value] : values)
        EXPECT_FALSE(value.contains("secret")) << key;
}

TEST_F(OrchestrationTest, ASignInStoresTheAccountAndChecksAgain)
{
    start();
    pumpFor(300);
    const auto user = stowport::demo::AccountRoutes::demoUser();
    pz::TNAPI::ApiClient::instance().SetRefreshToken(service.account().issueRefreshToken(user.id));
    pz::TNAPI::ApiClient::instance().SetUserName(user.name);

    // As the sign-in thread delivers it: off the message thread.
    std::thread(
        [this, user]
        {
            (*app)->OnAcquireRefreshToken("rt-new");
            (*app)->OnUserLogin(user.name, "", user.id);
        })
        .join();

    ASSERT_TRUE(pumpUntil([this] { return versionRequests() > 0; }, 10000));
    app->shutDown();
    const auto values = readSettings();
    EXPECT_EQ(values.at("UserName"), juce::String(user.name));
    EXPECT_EQ(values.at("UserId"), juce::String(user.id));
}

TEST_F(OrchestrationTest, TheTestEndpointsSettingMovesOnlyTheVersionsRequest)
{
    // A second service plays the test deployment of the account service and the web API; the
    // addresses come from the settings file alone.
    stowport::demo::DemoService testDeployment;
    ASSERT_TRUE(testDeployment.start());
    for (const char* name :
         {"STOWPORT_ACCOUNT_URL", "STOWPORT_API_URL", "STOWPORT_WEB_ROOT", "STOWPORT_VERSIONS_URL"})
        ::unsetenv(name);

    using Keys = pz::App::Endpoints::Keys;
    const juce::String production(service.baseUrl());
    const juce::String test(testDeployment.baseUrl());
    const auto user = stowport::demo::AccountRoutes::demoUser();
    stowport::test::writeSettings({{"UseTestEndpoints", "1"},
                                   {Keys::accountService, production},
                                   {Keys::accountServiceTest, test},
                                   {Keys::webApiHost, production},
                                   {Keys::webApiHostTest, test},
                                   {Keys::webRoot, production},
                                   {Keys::versionsService, production},
                                   {"ApiRefreshToken", service.account().issueRefreshToken(user.id)},
                                   {"UserName", user.name}});
    // No access token is left from an earlier test: the start-up's sign-in check asks for one.
    pz::TNAPI::ApiClient::instance().SetAccessToken({});
    start();
    ASSERT_TRUE(waitForTabs());

    // The catalogue comes from the test endpoint, every time.
    EXPECT_EQ(service.requestsTo(stowport::demo::VersionsRoutes::testPath).size(), 4u);
    EXPECT_EQ(versionRequests(), 0);

    // The account stays with the production services, with the production credential.
    auto& api = pz::TNAPI::ApiClient::instance();
    const auto tokenRequests = service.requestsTo("/oauth/connect/token");
    ASSERT_FALSE(tokenRequests.empty());
    for (const auto& request : tokenRequests)
        EXPECT_EQ(request.param("client_secret"), pz::App::Endpoints::defaults().clientSecret.toStdString());

    // No user id was stored: it is looked up by name, at the production web API.
    auto lookup = std::async(std::launch::async, [&api] { return api.GetUserId(); });
    ASSERT_TRUE(pumpUntil(
        [&] { return lookup.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000));
    EXPECT_EQ(lookup.get(), user.id);
    EXPECT_FALSE(service.requestsTo("/api/v1.3/users/" + user.name).empty());
    EXPECT_TRUE(testDeployment.requests().empty());

    // The credential follows the client's own test switch: with it set, the next token request
    // carries the test credential (to the same account service).
    api.useTestApi = true;
    (*app)->setClientId((*app)->clientId);
    api.SetAccessToken({});
    service.clearRequests();
    auto refresh = std::async(std::launch::async, [&api] { return api.GetAuthCredentials(); });
    const bool refreshed = pumpUntil(
        [&] { return refresh.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000);
    api.useTestApi = false;
    ASSERT_TRUE(refreshed);
    refresh.get();
    const auto testTokenRequests = service.requestsTo("/oauth/connect/token");
    ASSERT_EQ(testTokenRequests.size(), 1u);
    EXPECT_EQ(testTokenRequests[0].param("client_secret"),
              pz::App::Endpoints::defaults().testClientSecret.toStdString());
    EXPECT_TRUE(testDeployment.requests().empty());
    (*app)->setClientId((*app)->clientId);
}

TEST_F(OrchestrationTest, TheSignInIsStartedOverTheMainWindow)
{
    start();
    ASSERT_NE((*app)->mainWindow, nullptr);

    // A manager of the test's making (on a free port); the sign-in reuses it. The browser cannot
    // be opened, so the attempt ends with a notice, over the parent the sign-in was given.
    (*app)->signInManager = std::make_unique<pz::Features::Account::SignInManager>(-1);
    (*app)->signInManager->port = 0;
    pz::TNAPI::ApiClient::instance().loginFlow = 1;

    (*app)->DoUserLogin(-1);

    ASSERT_TRUE(pumpUntil([this] { return presenter.count("Error Launching Browser") > 0; }, 10000));
    for (const auto& message : presenter.shown)
    {
        if (message.title == "Error Launching Browser")
        {
            EXPECT_EQ(message.parent, static_cast<juce::Component*>((*app)->mainWindow.get()));
        }
    }

    EXPECT_EQ(browser.launches.load(), 1);
    browser.launches = 0; // this test is the one that may start a sign-in
}
} // namespace
