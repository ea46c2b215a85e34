#pragma once

#include "app/Endpoints.h"
#include "app/JuceIncludes.h"

#include <string>
#include <vector>

namespace pz::Features::Account
{

/** Where the embedded sign-in may go. For every address the web view is about to load it decides
    whether the page stays in the view, is the sign-in's own redirect, goes to the system browser or
    is refused. */
class SignInNavigation
{
public:
    struct Rules
    {
        /** Hosts whose pages stay in the view (they and every host beneath them). */
        std::vector<std::string> allowedDomains;
        /** The parent service's main web host: its password-reset pages stay in the view too. */
        juce::String mainWebHost;
        /** The state the attempt's authorise request carried; the redirect has to bring it back. */
        std::string state;
    };

    /** The allowed sign-in hosts plus the account service the view signs in with, and the public web
        root's host as the main web host. */
    static Rules rulesFor(pz::App::Endpoints const& endpoints, juce::URL const& accountService,
                          std::string const& state);

    enum class Verdict
    {
        load,           // the page stays in the view
        signInRedirect, // the attempt's own redirect: `code` or `error` tell how it ended
        openInBrowser,  // a web page elsewhere: the system browser shows it
        refuse          // nothing is loaded anywhere
    };

    struct Decision
    {
        Verdict verdict = Verdict::refuse;
        std::string code;  // the first "code" parameter of the redirect, decoded
        std::string error; // the first "error" parameter of the redirect, decoded
    };

    explicit SignInNavigation(Rules rules);

    /** The decision for a page the view is about to load. */
    Decision judge(juce::String const& url) const;

    /** True when a page that asks for a window of its own may be handed to the system browser. */
    bool mayOpenNewWindow(juce::String const& url) const;

    /** True for the loopback callback address (any query). */
    static bool isCallbackAddress(juce::String const& url);

    /** The first query parameter of an address with that exact name, decoded; empty when absent. */
    static std::string firstParameter(juce::String const& url, std::string const& name);

    Rules const& getRules() const { return rules; }

private:
    Rules rules;
};

} // namespace pz::Features::Account
