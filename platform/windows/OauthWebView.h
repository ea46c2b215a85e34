#pragma once

#include "app/JuceIncludes.h"
#include "app/Workers.h"
#include "features/account/AuthorizationRequest.h"
#include "platform/windows/SignInNavigation.h"

#include <memory>
#include <string>

namespace pz::Features::Account
{

/** The account service's sign-in page inside the program.

    Every page the view is about to load goes through the navigation filter: sign-in hosts stay in
    the view, other web pages go to the system browser, and the loopback redirect that carries this
    attempt's `state` is caught before it is loaded. Its code is exchanged (with the attempt's PKCE
    verifier) on a worker; the outcome goes to the API client's login-state listeners as a completion
    status (0 signed in, -1 not), and the enclosing dialog is closed.
*/
class OauthWebView : public juce::WebBrowserComponent
{
public:
    /** A view for one sign-in attempt; `signInFlow` is handed back in its completion status. */
    OauthWebView(int signInFlow, AuthorizationRequest request, SignInNavigation::Rules rules);
    ~OauthWebView() override;

    /** What a fresh attempt against the account service as configured now is made of. */
    struct Attempt
    {
        AuthorizationRequest request;
        SignInNavigation::Rules rules;
        juce::URL accountService;
        std::string clientId;
    };

    /** A fresh attempt against the account service as configured now. Message thread. */
    static Attempt attemptForAccountService();

    /** A view for a fresh attempt against the account service as configured now, already on its way
        to the sign-in page. Message thread. */
    static std::unique_ptr<OauthWebView> createForAccountService(int signInFlow);

    /** Opens the account service's sign-in page, which continues to the attempt's authorise step. */
    void showSignInPage(juce::URL const& accountService, std::string const& clientId);

    void visibilityChanged() override;
    void paint(juce::Graphics& g) override;
    bool pageAboutToLoad(const juce::String& newURL) override;
    void pageFinishedLoading(const juce::String& url) override;
    bool pageLoadHadNetworkError(const juce::String& errorInfo) override;
    void windowCloseRequest() override;
    void newWindowAttemptingToLoad(const juce::String& newURL) override;

    /** The first "code" parameter of an address, decoded; empty when there is none. */
    std::string getAuthorizationCode(juce::String url);

    /** Exchanges a code of this attempt for tokens and answers whether an access token came back.
        Blocks until the token endpoint has answered: never on the message thread. */
    bool exchangeAuthorizationCode(std::string code);

    void showSignInError();

    /** Closes the nearest enclosing pz::View::Dialog, if there is one. */
    void closeParentDialog();

    bool isAuthorised() const { return authorised; }
    int getSignInFlow() const { return signInFlow; }

    /** The text of a network error the view reports after it refused a page itself. */
    static constexpr const char* interruptedByRefusal = "Frame load interrupted";

private:
    void handleRedirect(SignInNavigation::Decision const& decision);
    void finishExchange(bool succeeded);
    void openInSystemBrowser(juce::String const& url);
    void endAttempt(int status);

    bool authorised = false;
    const int signInFlow;
    const AuthorizationRequest authorization;
    const SignInNavigation navigation;
    bool redirectTaken = false; // the attempt's redirect has come; a second one is not taken
    bool refusedLoad = false;   // the last page offered was refused by the filter

    // The code exchange and browser launches; drained before the view goes.
    pz::App::Workers background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OauthWebView)
};

} // namespace pz::Features::Account
