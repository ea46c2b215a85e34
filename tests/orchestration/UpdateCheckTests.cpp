// The chain of update checks, the internet and sign-in checks, and the sign-in callbacks.

#include "OrchestrationFixture.h"

#include "features/update/UpdateManager.h"
#include "tnapi/ApiClient.h"

using pz::Features::UpdateManager;
using stowport::test::OrchestrationTest;
using stowport::test::pumpFor;
using stowport::test::pumpUntil;
using stowport::test::readSettings;

namespace
{
std::vector<juce::String> noticeTitles(const stowport::test::ScriptedPresenter& presenter)
{
    std::vector<juce::String> titles;
    for (const auto& message : presenter.shown)
        titles.push_back(message.title);
    return titles;
}

TEST_F(OrchestrationTest, StartUpChecksTheProgramThenEveryProductAndPublishesTheirTabs)
{
    signIn();
    start();

    ASSERT_TRUE(waitForTabs());
    // The program itself, then each product of this build: four requests in all.
    EXPECT_EQ(versionRequests(), 4);
    EXPECT_EQ(view.tabs.back(), (std::vector<ClientId>{ClientId::Pennic, ClientId::Corvel, ClientId::Wqd}));
    // Only the offer of the program's newer build (answered No).
    EXPECT_EQ(noticeTitles(presenter), std::vector<juce::String>{"Update Available"});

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
    EXPECT_EQ(noticeTitles(presenter), std::vector<juce::String>{"Cannot Reach Internet"});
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
    EXPECT_TRUE((*app)->internetReachable);
    EXPECT_FALSE((*app)->isTimerRunning(0));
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
} // namespace
