#include "platform/windows/SignInNavigation.h"

#include "app/SharedConstants.h"
#include "features/account/CallbackRequest.h"
#include "tnapi/OauthDomainWhiteList.h"

namespace pz::Features::Account
{

namespace WhiteList = pz::TNAPI::OauthDomainWhiteList;

namespace
{
bool isWebScheme(WhiteList::WebAddress const& address)
{
    return address.scheme == "https" || address.scheme == "http";
}

bool isSecureOrLoopback(WhiteList::WebAddress const& address)
{
    return address.scheme == "https" || (address.scheme == "http" && WhiteList::isLoopbackHost(address.host));
}

// This machine's own services: nothing of the sign-in but its redirect (and a local account service
// in tests) lives there, and no page may send the system browser to them.
bool isThisMachine(juce::String const& host)
{
    return WhiteList::isLoopbackHost(host) || (host.startsWith("127.") && host.containsOnly("0123456789."));
}

// The query as the loopback listener of the browser sign-in reads it.
CallbackRequest parametersOf(juce::String const& url)
{
    const auto query = url.upToFirstOccurrenceOf("#", false, false).fromFirstOccurrenceOf("?", false, false);
    return CallbackRequest::parse("GET /?" + query.toStdString() + " HTTP/1.1\r\n\r\n");
}
} // namespace

SignInNavigation::Rules SignInNavigation::rulesFor(pz::App::Endpoints const& endpoints,
                                                   juce::URL const& accountService, std::string const& state)
{
    Rules rules;
    rules.allowedDomains = WhiteList::Domains;

    // The service the view signs in with keeps its pages in the view wherever it is configured.
    const auto account = WhiteList::parse(accountService.toString(false));
    if (account.valid)
        rules.allowedDomains.push_back(account.host.toStdString());

    const auto root = WhiteList::parse(endpoints.webRoot.toString(false));
    if (root.valid)
        rules.mainWebHost = root.host;

    rules.state = state;
    return rules;
}

SignInNavigation::SignInNavigation(Rules r) : rules(std::move(r)) {}

bool SignInNavigation::isCallbackAddress(juce::String const& url)
{
    const auto target = url.upToFirstOccurrenceOf("#", false, false).upToFirstOccurrenceOf("?", false, false);
    return target == callbackUri.toString(false);
}

SignInNavigation::Decision SignInNavigation::judge(juce::String const& url) const
{
    if (isCallbackAddress(url))
    {
        // Only the redirect that brings back this attempt's state ends it; any other page that
        // sends the view to the callback address is not listened to.
        const auto request = parametersOf(url);
        if (rules.state.empty() || !request.hasParam("state") || request.param("state") != rules.state)
            return {};

        return {Verdict::signInRedirect, request.param("code"), request.param("error")};
    }

    if (WhiteList::allows(url, rules.allowedDomains))
        return {Verdict::load, {}, {}};

    const auto address = WhiteList::parse(url);
    if (!address.valid || !isWebScheme(address))
        return {};

    // The parent service's password-reset pages belong to the sign-in as well.
    if (rules.mainWebHost.isNotEmpty() && isSecureOrLoopback(address) &&
        address.host == rules.mainWebHost.toLowerCase() && url.contains("reset-password"))
        return {Verdict::load, {}, {}};

    if (isThisMachine(address.host))
        return {};

    return {Verdict::openInBrowser, {}, {}};
}

std::string SignInNavigation::firstParameter(juce::String const& url, std::string const& name)
{
    return parametersOf(url).param(name);
}

bool SignInNavigation::mayOpenNewWindow(juce::String const& url) const
{
    return WhiteList::allows(url, rules.allowedDomains);
}

} // namespace pz::Features::Account
