// The embedded sign-in end to end: the web engine shows the demo service's sign-in page in the
// window, the user presses its button, and the redirect it ends with signs the user in.

#include "WebEngineChild.h"
#include "account/SignInTestSupport.h"

#include "features/account/AuthorizationRequest.h"
#include "platform/windows/OauthWebView.h"
#include "platform/windows/WebViewWrapper.h"
#include "platform/windows/WebviewDialog.h"
#include "view/Dialog.h"

#include <algorithm>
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

constexpr int flowNumber = 3;

/** What the web engine reported to a sign-in view, kept apart from the view so that it outlives it. */
class NavigationLog
{
public:
    void record(juce::String const& event)
    {
        const std::lock_guard<std::mutex> guard(lock);
        events.push_back(event);
    }

    bool saw(juce::String const& prefix) const
    {
        const std::lock_guard<std::mutex> guard(lock);
        return std::any_of(events.begin(), events.end(), [&](auto const& e) { return e.startsWith(prefix); });
    }

    std::vector<juce::String> all() const
    {
        const std::lock_guard<std::mutex> guard(lock);
        return events;
    }

    /** True when an event starting with `later` came after one starting with `first`. */
    bool sawAfter(juce::String const& first, juce::String const& later) const
    {
        const std::lock_guard<std::mutex> guard(lock);
        const auto start =
            std::find_if(events.begin(), events.end(), [&](auto const& e) { return e.startsWith(first); });
        return start != events.end() && std::any_of(std::next(start), events.end(),
                                                    [&](auto const& e) { return e.startsWith(later); });
    }

private:
    mutable std::mutex lock;
    std::vector<juce::String> events;
};

/** The sign-in view, recording what the web engine reports to it. */
class ObservedWebView : public OauthWebView
{
public:
    ObservedWebView(std::shared_ptr<NavigationLog> logToUse, int flow, AuthorizationRequest request,
                    SignInNavigation::Rules rules)
        : OauthWebView(flow, std::move(request), std::move(rules)), log(std::move(logToUse))
    {
    }

    bool pageAboutToLoad(const juce::String& url) override
    {
        const bool allowed = OauthWebView::pageAboutToLoad(url);
        log->record((allowed ? "load " : "refuse ") + url);
        return allowed;
    }

    void pageFinishedLoading(const juce::String& url) override
    {
        OauthWebView::pageFinishedLoading(url);
        log->record("finished " + url);
    }

    bool pageLoadHadNetworkError(const juce::String& error) override
    {
        log->record("error " + error);
        return OauthWebView::pageLoadHadNetworkError(error);
    }

private:
    const std::shared_ptr<NavigationLog> log;
};

std::string joined(std::vector<juce::String> const& events)
{
    juce::StringArray lines;
    for (auto const& e : events)
        lines.add(e);
    return lines.joinIntoString(" | ").toStdString();
}

/** Runs a program of the desktop to its end. */
bool run(juce::StringArray const& command)
{
    juce::ChildProcess process;
    return process.start(command, 0) && process.waitForProcessToFinish(20000) && process.getExitCode() == 0;
}

/** Takes a picture of part of the screen, as the user sees it (the page is drawn by the web engine's
    own process, into a window of its own). */
juce::Image screenshot(juce::Rectangle<int> area, juce::File const& file)
{
    file.deleteFile();
    const auto geometry = juce::String(area.getWidth()) + "x" + juce::String(area.getHeight()) + "+" +
                          juce::String(area.getX()) + "+" + juce::String(area.getY());
    if (!run({"import", "-window", "root", "-crop", geometry, "+repage", file.getFullPathName()}))
        return {};
    return juce::ImageFileFormat::loadFrom(file);
}

bool isButtonGreen(juce::Colour c)
{
    // The demo sign-in page's button, #35E081.
    return std::abs(c.getRed() - 0x35) < 12 && std::abs(c.getGreen() - 0xe0) < 12 &&
           std::abs(c.getBlue() - 0x81) < 12;
}

class WebViewSignInFlow : public AccountServiceTest
{
protected:
    void SetUp() override
    {
        AccountServiceTest::SetUp();
        service.account().setShowLoginPage(true);
        accountService = juce::URL(juce::String(service.baseUrl()));
    }

    /** A view for a fresh attempt against the demo service, its engine already started. */
    std::unique_ptr<ObservedWebView> makeView()
    {
        return makeWebView<ObservedWebView>(
            log, flowNumber, request,
            SignInNavigation::rulesFor(pz::App::Endpoints::current(), accountService, request.state));
    }

    /** Opens the sign-in page in the view (on the screen by now), waits until the page is drawn,
        saves what the user sees and presses the page's button as the user would. */
    void signInThroughThePage(OauthWebView& view, juce::String const& artifactName)
    {
        view.showSignInPage(accountService, api().getClientId());
        ASSERT_TRUE(pumpUntil(
            [&] { return log->saw("finished " + accountService.toString(false) + "/login"); }, 60000))
            << "the web engine did not load the sign-in page: " << joined(log->all());

        // The page is drawn a moment after it has loaded.
        const auto artifact = artifactsFolder().getChildFile(artifactName);
        const auto area = view.getScreenBounds();
        const juce::Point<int> button(area.getWidth() / 2, area.getHeight() - 52);
        juce::Image picture;
        ASSERT_TRUE(pumpUntil(
            [&]
            {
                picture = screenshot(area, artifact);
                return picture.isValid() && isButtonGreen(picture.getPixelAt(button.x, button.y));
            },
            20000))
            << "no sign-in page on the screen (see " << artifact.getFullPathName() << ")";

        // The page's own background, not the holder's dark fill, covers the view.
        EXPECT_NE(picture.getPixelAt(5, 5).getARGB(), 0xff121212u);
        EXPECT_NE(picture.getPixelAt(5, 5).getARGB(), 0xff212121u);

        // The user continues; the page goes on to the authorise step, which redirects to the callback.
        const auto click = area.getPosition() + button;
        ASSERT_TRUE(
            run({"xdotool", "mousemove", juce::String(click.x), juce::String(click.y), "click", "1"}));

        ASSERT_TRUE(pumpUntil([&] { return events.attemptCount() == 1; }, 60000)) << joined(log->all());
    }

    /** The user is signed in with the attempt's own code and verifier; the redirect was caught and
        refused, and the interruption that caused was not taken for an error. */
    void expectSignedIn()
    {
        const auto user = AccountRoutes::demoUser();
        EXPECT_EQ(events.all(), (std::vector<std::string>{"refresh", "login " + user.name + "  " + user.id,
                                                          "attempt 0 " + std::to_string(flowNumber)}));
        EXPECT_EQ(api().getStoredUserId(), user.id);
        EXPECT_FALSE(storedRefreshToken().empty());

        const auto exchanges = service.requestsTo("/oauth/connect/token");
        ASSERT_EQ(exchanges.size(), 1u);
        EXPECT_EQ(exchanges[0].param("code_verifier"), request.codeVerifier);

        EXPECT_TRUE(log->saw("load " + accountService.toString(false) + "/oauth/connect/authorize?"));
        EXPECT_TRUE(log->saw("refuse http://localhost:4342/callback?code="));
        EXPECT_TRUE(waitUntilTheEngineIsQuiet());
        pumpFor(500);
        EXPECT_TRUE(presenter.shown.empty());
        for (auto const& event : log->all())
        {
            if (event.startsWith("error "))
            {
                EXPECT_EQ(event, juce::String("error ") + OauthWebView::interruptedByRefusal);
            }
        }
    }

    /** After the refused redirect the engine reports the interrupted load and the page it stays on;
        then it has nothing more to say. A view must not be deleted while its engine still reports:
        the toolkit's bridge to the engine would wait for the message thread while the message
        thread waits for it. */
    bool waitUntilTheEngineIsQuiet()
    {
        return pumpUntil([&] { return log->sawAfter("refuse http://localhost:4342/callback", "finished "); },
                         20000);
    }

    ScriptedPresenter presenter;
    juce::URL accountService;
    const AuthorizationRequest request = AuthorizationRequest::create();
    const std::shared_ptr<NavigationLog> log = std::make_shared<NavigationLog>();
};

TEST_F(WebViewSignInFlow, TheWindowShowsTheSignInPageAndTheSignInCompletes)
{
    auto view = makeView();
    auto* webView = view.get();

    WebviewDialog window("Sign In", std::make_unique<WebViewWrapper>(std::move(view)));
    window.centreWithSize(480, 560);
    window.addToDesktop();
    window.setVisible(true);
    window.toFront(true);

    signInThroughThePage(*webView, "webview-signin.png");
    if (HasFatalFailure())
        return;
    expectSignedIn();
    EXPECT_TRUE(webView->isAuthorised());

    // A window is not a dialog: it stays open for its owner to close.
    EXPECT_TRUE(window.isVisible());
}

TEST_F(WebViewSignInFlow, InAModalDialogTheSignInEndsTheDialog)
{
    auto holder = std::make_shared<WebViewWrapper>(makeView());
    holder->setSize(480, 560);
    const juce::Component::SafePointer<OauthWebView> webView(holder->webView.get());

    auto results = std::make_shared<std::vector<int>>();
    pz::View::Dialog::showModalAsync(nullptr, "Sign In", holder, false, nullptr,
                                     [results](int result) { results->push_back(result); });

    // A test that fails half-way does not leave its dialog to the next one.
    const auto closeLeftOver = [&webView, &results]
    {
        if (webView != nullptr && results->empty())
            webView->closeParentDialog();
        pumpUntil([&] { return !results->empty(); }, 20000);
    };

    signInThroughThePage(*webView, "webview-signin-dialog.png");
    if (HasFatalFailure())
        return closeLeftOver();

    // The dialog ends with Cancel, as any closed dialog does, and lets go of its content.
    const bool closed = pumpUntil([&] { return !results->empty(); }, 20000);
    closeLeftOver();
    ASSERT_TRUE(closed);
    EXPECT_EQ(*results, std::vector<int>{pz::View::Dialog::Cancel});
    expectSignedIn();

    // The test held the content too, until the engine had said all it had to say: now the view goes.
    EXPECT_EQ(holder.use_count(), 1);
    holder.reset();
    EXPECT_EQ(webView.getComponent(), nullptr);
}

TEST(WebViewChildProcess, TheProgramLetsTheWebEnginesChildStartBeforeItStartsItself)
{
    // Started as the web engine's child (here without its pipes), the program hands over to the
    // toolkit at once: no window, no second instance, an immediate end.
    juce::ChildProcess program;
    ASSERT_TRUE(program.start(juce::StringArray{STOWPORT_APP_EXECUTABLE, "--juce-gtkwebkitfork-child"}, 0));
    const bool ended = program.waitForProcessToFinish(15000);
    if (!ended)
        program.kill();
    ASSERT_TRUE(ended);
    EXPECT_EQ(program.getExitCode(), 255u);
}

} // namespace
} // namespace stowport::test
