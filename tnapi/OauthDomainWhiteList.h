#pragma once

#include "app/JuceIncludes.h"

#include <string>
#include <vector>

namespace pz::TNAPI::OauthDomainWhiteList
{

/** The hosts the embedded sign-in may show, in this order of roles: the parent service's Apple-ID
    sign-in host, Apple's own sign-in host, the parent service's account host, Facebook's domain and
    Google's account host. A host is allowed when it is one of them or lies beneath one. */
inline const std::vector<std::string> Domains = {"appleid.tonmere.example", "appleid.apple.example",
                                                 "account.tonmere.example", "facebook.example",
                                                 "accounts.google.example"};

/** The parts of a web address that decide where it leads. */
struct WebAddress
{
    bool valid = false;
    juce::String scheme; // lower case
    juce::String host;   // lower case, without a trailing dot; an IPv6 literal keeps its brackets
    int port = -1;       // -1 when the address names none
    juce::String path;   // as written, "/" when empty
    juce::String query;  // after "?", without the fragment
};

/** Splits an absolute web address. Addresses with user-info ("name@host"), with a malformed host or
    port, or with blanks or backslashes before the path are not valid: a browser could read them
    differently from this check. */
WebAddress parse(juce::String const& url);

bool isLoopbackHost(juce::String const& host);

/** True when the address is https (plain http only on a loopback host) and its host is one of the
    domains or lies beneath one (".<domain>"). Hosts and domains compare without regard to case and
    to one trailing dot; empty domains are ignored. */
bool allows(juce::String const& url, std::vector<std::string> const& domains);

} // namespace pz::TNAPI::OauthDomainWhiteList
