/*
 * A web view that shows the sign-in page and judges every navigation by the SignInNavigation
 * rules: pages that may load, the sign-in redirect, and pages that go to the system browser. The
 * first redirect ends the attempt: an error ends it at once, while a code is exchanged for a token
 * on a background worker whose result comes back to finishExchange on the message thread. Each end
 * reports its status through endAttempt and closes the nearest ancestor Dialog. The destructor
 * drains the worker so no posted result reaches a view that is gone.
 */
#include "platform/windows/OauthWebView.h"

#include "app/Endpoints.h"
#include "app/MessagePresenter.h"
#include "app/MessageThread.h"
#include "features/account/BrowserLauncher.h"
#include "tnapi/ApiClient.h"
#include "view/Dialog.h"

namespace pz::Features::Account
{

namespace
{
using pz::App::MessagePresenter;
using pz::TNAPI::ApiClient;

// The statuses passed to SetAuthCompletionStatus.
constexpr int signedIn = 0;
constexpr int notSignedIn = -1;

// The service's answer when the user declined to sign in: nothing went wrong that a box could explain.
const std::string userDeclined = "access_denied";

void showBox(juce::String const& title, juce::String const& text, juce::Component* parent)
{
    // parent may be null; the notice is then shown without one.
    MessagePresenter::get().showNotice({MessagePresenter::Icon::Info, title, text, parent});
}

void showSignInErrorBox(juce::Component* parent)
{
    showBox("Sign-In Error Occurred",
            "Could not authorize this account. Please try to sign in later with a different account or "
            "credentials.",
            parent);
}

void showBrowserLaunchError()
{
    showBox("Error Launching Browser",
            "You must have a web browser installed on your computer and be connected to the internet in "
            "order to access the help document.",
            nullptr);
}
} // namespace

OauthWebView::OauthWebView(int flow, AuthorizationRequest request, SignInNavigation::Rules rules)
    : signInFlow(flow), authorization(std::move(request)), navigation(std::move(rules))
{
}

OauthWebView::~OauthWebView()
{
    // A late exchange result must not reach a view that is going.
    background.drain();
}

OauthWebView::Attempt OauthWebView::attemptForAccountService()
{
    // Reads the shared API client's settings, so it runs on the message thread only.
    JUCE_ASSERT_MESSAGE_THREAD

    auto& api = ApiClient::instance();
    const auto endpoints = pz::App::Endpoints::current();

    Attempt attempt;
    // The test-accounts flag picks the test account service.
    attempt.accountService =
        api.useTestAccounts.load() ? endpoints.accountServiceTest : endpoints.accountService;
    attempt.clientId = api.getClientId();
    // Each attempt gets a fresh request, and its rules are made with that request's state.
    attempt.request = AuthorizationRequest::create();
    attempt.rules = SignInNavigation::rulesFor(endpoints, attempt.accountService, attempt.request.state);
    return attempt;
}

std::unique_ptr<OauthWebView> OauthWebView::createForAccountService(int flow)
{
    auto attempt = attemptForAccountService();
    // The request goes in by value; the rules are moved in.
    auto view = std::make_unique<OauthWebView>(flow, attempt.request, std::move(attempt.rules));
    // Navigation starts before the caller places the view.
    view->showSignInPage(attempt.accountService, attempt.clientId);
    return view;
}

void OauthWebView::showSignInPage(juce::URL const& accountService, std::string const& clientId)
{
    goToURL(authorization.loginUrl(accountService, clientId).toString(true));
}

void OauthWebView::visibilityChanged()
{
    juce::WebBrowserComponent::visibilityChanged();
}

void OauthWebView::paint(juce::Graphics& g)
{
    // Fills white behind the page.
    g.fillAll(juce::Colour(0xffffffffu));
}

bool OauthWebView::pageAboutToLoad(const juce::String& newURL)
{
    // about:blank always loads and clears any pending refusal.
    if (newURL == "about:blank")
    {
        refusedLoad = false;
        return true;
    }

    const auto decision = navigation.judge(newURL);
    if (decision.verdict == SignInNavigation::Verdict::load)
    {
        refusedLoad = false;
        return true;
    }

    // Whatever happens next, this page is not loaded here.
    refusedLoad = true;

    // Any other verdict is simply refused.
    if (decision.verdict == SignInNavigation::Verdict::signInRedirect)
        handleRedirect(decision);
    else if (decision.verdict == SignInNavigation::Verdict::openInBrowser)
        openInSystemBrowser(newURL);

    // False tells the web view not to load the page.
    return false;
}

void OauthWebView::pageFinishedLoading(const juce::String&) {}

bool OauthWebView::pageLoadHadNetworkError(const juce::String& errorInfo)
{
    // Refusing a page interrupts its load, and the web view reports that as an error of its own.
    if (refusedLoad && errorInfo == interruptedByRefusal)
    {
        // Cleared so that only the one error that comes from this refusal is ignored.
        refusedLoad = false;
        return false;
    }

    // The error box is shown only before authorisation; the dialog closes either way.
    if (!authorised)
        showBox("A Network Error Occurred", errorInfo + "\n\nPlease try again later.", this);

    closeParentDialog();
    return false;
}

// Requests from the page to close its window do nothing here.
void OauthWebView::windowCloseRequest() {}

void OauthWebView::newWindowAttemptingToLoad(const juce::String& newURL)
{
    // Only sign-in pages leave for the system browser; the view itself never opens a second window.
    if (navigation.mayOpenNewWindow(newURL))
        openInSystemBrowser(newURL);
}

std::string OauthWebView::getAuthorizationCode(juce::String url)
{
    // The value of the first "code" parameter of the address.
    return SignInNavigation::firstParameter(url, "code");
}

bool OauthWebView::exchangeAuthorizationCode(std::string code)
{
    // True when the token request gives a non-empty answer.
    return !ApiClient::instance()
                .RequestAccessTokenWithAuthorizationCode(code, authorization.codeVerifier)
                .empty();
}

void OauthWebView::showSignInError()
{
    showSignInErrorBox(this);
}

void OauthWebView::closeParentDialog()
{
    // The nearest Dialog among the ancestors is closed; with none, nothing happens.
    for (auto* ancestor = getParentComponent(); ancestor != nullptr;
         ancestor = ancestor->getParentComponent())
    {
        if (auto* dialog = dynamic_cast<pz::View::Dialog*>(ancestor))
        {
            dialog->closeButtonPressed();
            return;
        }
    }
}

void OauthWebView::handleRedirect(SignInNavigation::Decision const& decision)
{
    // The attempt ends with its first redirect.
    if (redirectTaken)
        return;
    // Set first, so a second redirect that arrives during closing does nothing.
    redirectTaken = true;

    if (!decision.error.empty())
    {
        authorised = false;
        endAttempt(notSignedIn);
        // Closing the dialog may delete this view; the SafePointer then gives null and the box
        // shows without a parent. A declined sign-in shows no box.
        const juce::Component::SafePointer<OauthWebView> self(this);
        closeParentDialog();
        if (decision.error != userDeclined)
            showSignInErrorBox(self.getComponent());
        return;
    }

    // With neither an error nor a code, the dialog is closed and nothing more is done.
    if (decision.code.empty())
    {
        closeParentDialog();
        return;
    }

    // The token endpoint may take seconds: the exchange runs on a worker and the view keeps working.
    const bool started = background.start(
        [this, code = decision.code, verifier = authorization.codeVerifier](pz::App::Workers::Job& job)
        {
            const auto grant = ApiClient::instance().exchangeAuthorizationCode(
                code, verifier, [&job] { return job.shouldStop(); });
            const bool succeeded = !grant.accessToken.empty();
            // The result is posted back, so finishExchange runs on the message thread.
            job.post([this, succeeded] { finishExchange(succeeded); });
        });

    // A worker that did not start counts as a failed exchange.
    if (!started)
        finishExchange(false);
}

void OauthWebView::finishExchange(bool succeeded)
{
    authorised = succeeded;
    endAttempt(succeeded ? signedIn : notSignedIn);

    // Same pattern as for an error redirect: the box's parent is null if closing the dialog
    // deleted the view.
    const juce::Component::SafePointer<OauthWebView> self(this);
    closeParentDialog();

    if (!succeeded)
        showSignInErrorBox(self.getComponent());
}

void OauthWebView::openInSystemBrowser(juce::String const& url)
{
    // Launching can take a moment; the box, if any, is the user's to see even after the view is gone.
    const auto address = juce::URL::createWithoutParsing(url);
    const bool started = background.start(
        [address](pz::App::Workers::Job&)
        {
            // The failure box needs no view, so it is posted to the message thread even after the
            // view is gone.
            if (!BrowserLauncher::get().openInBrowser(address))
                pz::App::MessageThread::post(showBrowserLaunchError);
        });

    if (!started)
        showBrowserLaunchError();
}

void OauthWebView::endAttempt(int status)
{
    // The flow goes with the status, so the client knows which sign-in flow ended.
    ApiClient::instance().SetAuthCompletionStatus(status, signInFlow);
}

} // namespace pz::Features::Account
