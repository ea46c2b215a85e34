// The embedded sign-in's reactions, driven through the web view's own callbacks: the redirect with
// its state and code (exchanged with the demo service), error redirects, network errors, pages for
// the system browser, and the holder and window around the view.

#include "WebEngineChild.h"
#include "account/SignInTestSupport.h"

#include "features/account/AuthorizationRequest.h"
#include "features/account/BrowserLauncher.h"
#include "platform/windows/OauthWebView.h"
#include "platform/windows/WebViewWrapper.h"
#include "platform/windows/WebviewDialog.h"
#include "view/Dialog.h"

#include <gmock/gmock.h>

#include <mutex>

namespace stowport::test
{
namespace
{

using pz::Features::Account::AuthorizationRequest;
using pz::Features::Account::OauthWebView;
using pz::Features::Account::SignInNavigation;
using pz::Features::Account::WebViewWrapper;
using pz::View::WebviewDialog;
using stowport::demo::AccountRoutes;

// The flow number every fixture view is made with; it ends each "attempt" event string, which
// shows the view reports its own flow.
constexpr int flowNumber = 7;

/** Stands in for the system browser: records what it was asked to open. */
class RecordingLauncher : public pz::Features::Account::BrowserLauncher
{
public:
    // Registers itself as the process-wide browser launcher for as long as it lives, and the
    // destructor clears the registration, so only one may exist at a time.
    RecordingLauncher() { BrowserLauncher::set(this); }
    ~RecordingLauncher() override { BrowserLauncher::set(nullptr); }

    // Called from launch workers, hence the lock; it returns succeeds, so a test can make the
    // browser launch fail.
    bool openInBrowser(juce::URL const& url) override
    {
        const std::lock_guard<std::mutex> guard(lock);
        opened.push_back(url.toString(true));
        return succeeds;
    }

    std::vector<juce::String> addresses() const
    {
        const std::lock_guard<std::mutex> guard(lock);
        return opened;
    }

    // Atomic because the workers read it while the test thread writes it.
    std::atomic<bool> succeeds{true};

private:
    mutable std::mutex lock;
    std::vector<juce::String> opened;
};

/** A dialog that counts the close requests it gets. */
class CountingDialog : public pz::View::Dialog
{
public:
    CountingDialog() : Dialog("Sign In", true, false) {}
    // Counts the request, then forwards it so the dialog still closes as usual.
    void closeButtonPressed() override
    {
        ++closes;
        Dialog::closeButtonPressed();
    }
    int closes = 0;
};

/** The view under test, which tells when its web engine has shown its first, blank page. */
class SettlingWebView : public OauthWebView
{
public:
    using OauthWebView::OauthWebView;

    // The base class handles the page first; the flag goes up only for exactly about:blank.
    void pageFinishedLoading(const juce::String& url) override
    {
        OauthWebView::pageFinishedLoading(url);
        if (url == "about:blank")
            blankPageShown = true;
    }

    bool blankPageShown = false;
};

class OauthWebViewTest : public AccountServiceTest
{
protected:
    // The rules combine the current endpoints, the demo service as account service and this
    // attempt's state; the wrapper owns the view and the dialog owns the wrapper, so webView stays
    // valid only until the dialog is reset.
    void SetUp() override
    {
        AccountServiceTest::SetUp();
        request = AuthorizationRequest::create();
        const juce::URL accountService(juce::String(service.baseUrl()));
        auto view = makeSettledView(flowNumber, SignInNavigation::rulesFor(pz::App::Endpoints::current(),
                                                                           accountService, request.state));
        // The raw pointer is taken before the view is moved into the wrapper.
        webView = view.get();
        dialog = std::make_unique<CountingDialog>();
        dialog->setContentOwned(new WebViewWrapper(std::move(view)), false);
        dialog->setSize(480, 600);
    }

    /** A view whose engine has shown its blank first page. The tests play the engine's part
        themselves, so nothing of the engine's own may come between; and a view whose engine is still
        reporting must not be deleted (the toolkit's bridge to the engine would wait for the message
        thread while the message thread waits for it). */
    std::unique_ptr<SettlingWebView> makeSettledView(int flow, SignInNavigation::Rules rules,
                                                     AuthorizationRequest const* attempt = nullptr)
    {
        auto view =
            makeWebView<SettlingWebView>(flow, attempt != nullptr ? *attempt : request, std::move(rules));
        auto* settling = view.get();
        // A failed wait is reported, but the view is still returned and used.
        EXPECT_TRUE(pumpUntil([settling] { return settling->blankPageShown; }, 30000))
            << "the web engine did not start";
        return view;
    }

    void TearDown() override
    {
        // The dialog, and with it the view, goes away before the base fixture's teardown runs.
        dialog.reset();
        AccountServiceTest::TearDown();
    }

    /** The demo's authorise step for this view's attempt: the redirect it answers with. */
    juce::String authoriseRedirect()
    {
        const auto address =
            request.authorizeUrl(juce::URL(juce::String(service.baseUrl())), "brevant_stowport");
        // httplib takes only the path and query, so the service's base is cut off the front of the
        // authorise address.
        const auto target =
            address.toString(true).fromFirstOccurrenceOf(juce::String(service.baseUrl()), false, false);

        httplib::Client client("127.0.0.1", service.port());
        // Redirects are not followed, so the 302's Location, the address the web view would be
        // sent to, can be read; any other reply gives an empty string.
        client.set_follow_location(false);
        const auto response = client.Get(target.toRawUTF8());
        if (!response || response->status != 302)
            return {};
        return juce::String(response->get_header_value("Location"));
    }

    juce::String callback(juce::String const& query) const
    {
        // The callback address the rules watch for; it matches the redirect_uri the exchange must
        // carry (see 661).
        return "http://localhost:4342/callback?" + query;
    }

    // How many token exchanges the demo service has received so far.
    size_t tokenRequests() const { return service.requestsTo("/oauth/connect/token").size(); }

    ScriptedPresenter presenter;
    AuthorizationRequest request;
    OauthWebView* webView = nullptr;
    std::unique_ptr<CountingDialog> dialog;
};

TEST_F(OauthWebViewTest, TheRedirectWithTheAttemptsStateIsExchangedAndEndsTheSignIn)
{
    const auto redirect = authoriseRedirect();
    ASSERT_TRUE(redirect.startsWith("http://localhost:4342/callback?code="));

    // False refuses the load: the view takes the redirect over itself instead of loading it.
    EXPECT_FALSE(webView->pageAboutToLoad(redirect));

    ASSERT_TRUE(pumpUntil([&] { return events.attemptCount() == 1; }, 10000));
    const auto user = AccountRoutes::demoUser();
    // The exchange leads to a refresh, then a login with the demo user's name and id, then attempt
    // result 0 with this view's flow.
    EXPECT_EQ(events.all(), (std::vector<std::string>{"refresh", "login " + user.name + "  " + user.id,
                                                      "attempt 0 " + std::to_string(flowNumber)}));
    EXPECT_TRUE(webView->isAuthorised());
    EXPECT_FALSE(storedAccessToken().empty());
    EXPECT_EQ(dialog->closes, 1);
    EXPECT_TRUE(presenter.shown.empty());

    // The exchange carried the attempt's verifier.
    const auto exchanges = service.requestsTo("/oauth/connect/token");
    ASSERT_EQ(exchanges.size(), 1u);
    EXPECT_EQ(exchanges[0].param("code_verifier"), request.codeVerifier);
    EXPECT_EQ(exchanges[0].param("redirect_uri"), "http://localhost:4342/callback");

    // The refusal interrupts the load; the view reports that and nothing comes of it.
    EXPECT_FALSE(webView->pageLoadHadNetworkError(OauthWebView::interruptedByRefusal));
    EXPECT_EQ(dialog->closes, 1);

    // The attempt is over: a second redirect is not exchanged again.
    EXPECT_FALSE(webView->pageAboutToLoad(redirect));
    pumpFor(200);
    EXPECT_EQ(tokenRequests(), 1u);
    EXPECT_EQ(events.attemptCount(), 1u);
}

TEST_F(OauthWebViewTest, ARedirectWithAnotherStateOrNoneIsRefusedAndNothingIsExchanged)
{
    const auto redirect = authoriseRedirect();
    const auto code = SignInNavigation::firstParameter(redirect, "code");
    ASSERT_FALSE(code.empty());

    // A forged state, no state at all, and a forged state placed before the code are all refused,
    // and none is exchanged.
    for (const auto& query : {"code=" + code + "&state=forged", "code=" + code, "state=forged&code=" + code})
        EXPECT_FALSE(webView->pageAboutToLoad(callback(query))) << query;

    pumpFor(300);
    EXPECT_EQ(tokenRequests(), 0u);
    EXPECT_EQ(events.attemptCount(), 0u);
    EXPECT_FALSE(webView->isAuthorised());
    EXPECT_EQ(dialog->closes, 0);
    EXPECT_TRUE(presenter.shown.empty());

    // The attempt's own redirect still counts afterwards.
    EXPECT_FALSE(webView->pageAboutToLoad(redirect));
    ASSERT_TRUE(pumpUntil([&] { return events.attemptCount() == 1; }, 10000));
    EXPECT_EQ(events.attemptResults(), std::vector<int>{0});
}

TEST_F(OauthWebViewTest, AnErrorRedirectEndsTheAttemptWithMinusOne)
{
    // In Deny mode the demo service answers the authorise step with an error=access_denied
    // redirect.
    service.account().setAuthorizeMode(AccountRoutes::AuthorizeMode::Deny);
    const auto redirect = authoriseRedirect();
    ASSERT_TRUE(redirect.contains("error=access_denied"));

    EXPECT_FALSE(webView->pageAboutToLoad(redirect));
    ASSERT_TRUE(pumpUntil([&] { return events.attemptCount() == 1; }, 5000));
    // A denied attempt reports only its -1 result, with no refresh or login before it.
    EXPECT_EQ(events.all(), std::vector<std::string>{"attempt -1 " + std::to_string(flowNumber)});
    EXPECT_EQ(dialog->closes, 1);
    EXPECT_EQ(tokenRequests(), 0u);
    EXPECT_TRUE(presenter.shown.empty()); // the user declined: nothing to explain
}

TEST_F(OauthWebViewTest, AnErrorOtherThanTheUsersRefusalIsExplained)
{
    // An error that carries the right state but is not a refusal gets a box parented to the web
    // view.
    EXPECT_FALSE(webView->pageAboutToLoad(callback("error=server_error&state=" + request.state)));
    ASSERT_TRUE(pumpUntil([&] { return events.attemptCount() == 1; }, 5000));
    EXPECT_EQ(events.attemptResults(), std::vector<int>{-1});
    EXPECT_EQ(presenter.titles(), std::vector<juce::String>{"Sign-In Error Occurred"});
    EXPECT_EQ(presenter.shown.front().parent, webView);
}

TEST_F(OauthWebViewTest, AFailedExchangeEndsWithMinusOneAndABox)
{
    // The token endpoint answers with an invalid grant, so the code the redirect brings cannot be
    // exchanged.
    service.account().setTokenFailure(AccountRoutes::TokenFailure::InvalidGrant);
    EXPECT_FALSE(webView->pageAboutToLoad(authoriseRedirect()));

    ASSERT_TRUE(pumpUntil([&] { return events.attemptCount() == 1; }, 10000));
    EXPECT_EQ(events.attemptResults(), std::vector<int>{-1});
    EXPECT_FALSE(webView->isAuthorised());
    EXPECT_EQ(dialog->closes, 1);
    // The box can arrive after the attempt's result, so it is waited for on its own.
    ASSERT_TRUE(pumpUntil([&] { return !presenter.shown.empty(); }, 2000));
    EXPECT_EQ(presenter.titles(), std::vector<juce::String>{"Sign-In Error Occurred"});
    EXPECT_EQ(presenter.shown.front().text,
              "Could not authorize this account. Please try to sign in later with "
              "a different account or credentials.");
    EXPECT_TRUE(storedAccessToken().empty());
}

TEST_F(OauthWebViewTest, ARedirectWithoutACodeClosesTheDialogAndReportsNothing)
{
    // A missing code and an empty code: the first ends the attempt and closes the dialog, the
    // second finds the attempt already over, and neither reports a result.
    for (const auto& query : {"state=" + request.state, "code=&state=" + request.state})
    {
        EXPECT_FALSE(webView->pageAboutToLoad(callback(query)));
    }
    pumpFor(200);
    EXPECT_EQ(dialog->closes, 1); // the first ended the attempt
    EXPECT_EQ(events.attemptCount(), 0u);
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_EQ(tokenRequests(), 0u);
}

TEST_F(OauthWebViewTest, NetworkErrorsAreShownUntilTheUserIsSignedIn)
{
    // Not after a refusal of the view's own: a real error.
    EXPECT_FALSE(webView->pageLoadHadNetworkError(OauthWebView::interruptedByRefusal));
    EXPECT_FALSE(webView->pageLoadHadNetworkError("Could not connect: Connection refused"));
    EXPECT_EQ(dialog->closes, 2);
    ASSERT_EQ(presenter.titles(),
              (std::vector<juce::String>{"A Network Error Occurred", "A Network Error Occurred"}));
    // The box text is the engine's error message, a blank line, then "Please try again later."
    EXPECT_EQ(presenter.shown[1].text, "Could not connect: Connection refused\n\nPlease try again later.");
    EXPECT_EQ(presenter.shown[1].parent, webView);

    // After a refusal, only the interruption it causes is passed over.
    presenter.shown.clear();
    // After a refused load only the exact interruptedByRefusal text is passed over; other wording,
    // as at 763, still gets a box and a close, which is how closes reaches 3.
    EXPECT_FALSE(webView->pageAboutToLoad("file:///etc/passwd"));
    EXPECT_FALSE(webView->pageLoadHadNetworkError("Frame load interrupted by policy change"));
    EXPECT_EQ(presenter.titles().size(), 1u);
    EXPECT_FALSE(webView->pageAboutToLoad("file:///etc/passwd"));
    EXPECT_FALSE(webView->pageLoadHadNetworkError(OauthWebView::interruptedByRefusal));
    EXPECT_EQ(presenter.titles().size(), 1u);
    EXPECT_EQ(dialog->closes, 3);

    // Signed in: errors close the dialog without a box.
    EXPECT_FALSE(webView->pageAboutToLoad(authoriseRedirect()));
    ASSERT_TRUE(pumpUntil([&] { return webView->isAuthorised(); }, 10000));
    presenter.shown.clear();
    EXPECT_FALSE(webView->pageLoadHadNetworkError("Server disconnected"));
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_EQ(dialog->closes, 5);
}

TEST_F(OauthWebViewTest, SignInPagesStayOtherWebPagesGoToTheSystemBrowser)
{
    RecordingLauncher browser;
    const auto accountPage = juce::String(service.baseUrl()) + "/login?ReturnUrl=x";

    // True lets the page load. Exactly about:blank, account service pages and the other sign-in
    // host may load; the fragment form of about:blank is refused, other web pages are refused and
    // opened in the browser, and non-web schemes are refused and opened nowhere.
    EXPECT_TRUE(webView->pageAboutToLoad("about:blank"));
    EXPECT_TRUE(webView->pageAboutToLoad(accountPage));
    EXPECT_TRUE(webView->pageAboutToLoad("https://accounts.google.example/o/oauth2/auth"));
    EXPECT_FALSE(webView->pageAboutToLoad("about:blank#top"));
    EXPECT_FALSE(webView->pageAboutToLoad("https://www.brevant.example/privacy?a=1&b=%20"));
    EXPECT_FALSE(webView->pageAboutToLoad("smb://server/share"));

    // New windows: only sign-in pages, and only to the system browser.
    webView->newWindowAttemptingToLoad("https://accounts.google.example/popup");
    webView->newWindowAttemptingToLoad("https://www.brevant.example/terms");
    webView->newWindowAttemptingToLoad("ms-settings:privacy");

    // Waits for the two expected launches, then 200 ms more so that a third, unwanted one would
    // show.
    ASSERT_TRUE(pumpUntil([&] { return browser.addresses().size() == 2; }, 5000));
    pumpFor(200);
    // Each launch runs on a worker of its own, so they may arrive in either order.
    EXPECT_THAT(browser.addresses(),
                ::testing::UnorderedElementsAre(juce::String("https://www.brevant.example/privacy?a=1&b=%20"),
                                                juce::String("https://accounts.google.example/popup")));
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_EQ(dialog->closes, 0);

    // A failed browser launch gets a box with no parent window.
    browser.succeeds = false;
    webView->newWindowAttemptingToLoad("https://accounts.google.example/popup");
    ASSERT_TRUE(pumpUntil([&] { return !presenter.shown.empty(); }, 5000));
    EXPECT_EQ(presenter.titles(), std::vector<juce::String>{"Error Launching Browser"});
    EXPECT_EQ(presenter.shown.front().parent, nullptr);
}

TEST_F(OauthWebViewTest, AnAttemptForTheConfiguredAccountServiceKeepsItsPagesAndWaitsForItsOwnState)
{
    // A fresh attempt for the configured account service: its own state, different from the
    // fixture's, and rules that wait for that same state.
    const auto attempt = OauthWebView::attemptForAccountService();
    EXPECT_EQ(attempt.accountService.toString(false), juce::String(service.baseUrl()));
    EXPECT_EQ(attempt.clientId, api().getClientId());
    EXPECT_NE(attempt.request.state, request.state);
    EXPECT_EQ(attempt.rules.state, attempt.request.state);

    // Flow 5 differs from the fixture's, which shows the view keeps the flow it is given.
    auto made = makeSettledView(5, attempt.rules, &attempt.request);
    EXPECT_EQ(made->getSignInFlow(), 5);
    EXPECT_FALSE(made->isAuthorised());
    EXPECT_TRUE(made->pageAboutToLoad(juce::String(service.baseUrl()) + "/login?ReturnUrl=x"));
    EXPECT_TRUE(made->pageAboutToLoad(juce::String(service.baseUrl()) + "/oauth/connect/authorize?x=1"));

    // This fixture's attempt is not the made view's: its redirect is not taken there.
    EXPECT_FALSE(made->pageAboutToLoad(authoriseRedirect()));
    pumpFor(300);
    EXPECT_EQ(tokenRequests(), 0u);
    EXPECT_EQ(events.attemptCount(), 0u);
}

TEST_F(OauthWebViewTest, TheAuthorizationCodeIsTheFirstCodeParameter)
{
    // The first code parameter, percent-decoded; a parameter such as "codes" does not count, and
    // no code gives an empty string.
    EXPECT_EQ(webView->getAuthorizationCode("http://localhost:4342/callback?state=s&code=a%2Fb&code=c"),
              "a/b");
    EXPECT_EQ(webView->getAuthorizationCode("http://localhost:4342/callback?codes=x&state=s"), "");
    EXPECT_EQ(webView->getAuthorizationCode("http://localhost:4342/callback"), "");
}

TEST_F(OauthWebViewTest, OutsideADialogTheRedirectIsStillTakenAndTheWindowStays)
{
    // Without the fixture's dialog, the new view lives in a WebviewDialog, where no closes are
    // counted; the sign-in must still succeed.
    dialog.reset();

    auto view = makeSettledView(
        flowNumber, SignInNavigation::rulesFor(pz::App::Endpoints::current(),
                                               juce::URL(juce::String(service.baseUrl())), request.state));
    auto* inWindow = view.get();
    WebviewDialog window("Sign In", std::make_unique<WebViewWrapper>(std::move(view)));
    window.setSize(400, 500);

    EXPECT_FALSE(inWindow->pageAboutToLoad(authoriseRedirect()));
    ASSERT_TRUE(pumpUntil([&] { return events.attemptCount() == 1; }, 10000));
    EXPECT_EQ(events.attemptResults(), std::vector<int>{0});
    EXPECT_TRUE(inWindow->isAuthorised());
}

TEST_F(OauthWebViewTest, TheHolderAndTheWindowGiveTheirContentAllOfTheirRoom)
{
    dialog.reset();

    auto holder = std::make_unique<WebViewWrapper>(
        makeSettledView(flowNumber, SignInNavigation::Rules{{}, {}, request.state}));
    auto* holderPtr = holder.get();
    WebviewDialog window("Sign In", std::move(holder));
    window.setSize(420, 380);
    // The holder and its web view both fill the window's whole area.
    EXPECT_EQ(holderPtr->getBounds(), juce::Rectangle<int>(0, 0, 420, 380));
    EXPECT_EQ(holderPtr->webView->getBounds(), juce::Rectangle<int>(0, 0, 420, 380));

    // Without content or web view there is nothing to place, and the fills show.
    WebviewDialog empty("Sign In", nullptr);
    empty.setSize(200, 100);
    EXPECT_EQ(empty.getContent(), nullptr);

    WebViewWrapper bare;
    bare.setSize(60, 40);
    const auto picture = bare.createComponentSnapshot(bare.getLocalBounds());
    // With no web view inside, the snapshot shows the holder's own fill colour.
    EXPECT_EQ(picture.getPixelAt(30, 20).getARGB(), 0xff121212u);

    juce::Image canvas(juce::Image::ARGB, 20, 20, true);
    {
        juce::Graphics g(canvas);
        // The empty window's background fill is painted into the canvas to check its colour.
        empty.fillBackground(g);
    }
    EXPECT_EQ(canvas.getPixelAt(10, 10).getARGB(), 0xff212121u);
    {
        juce::Graphics g(canvas);
        // The web view's paint covers the canvas again, and its own colour replaces the window's.
        holderPtr->webView->paint(g);
    }
    EXPECT_EQ(canvas.getPixelAt(10, 10).getARGB(), 0xffffffffu);
}

} // namespace
} // namespace stowport::test
