#pragma once

#include "app/JuceIncludes.h"

#include <string>

namespace pz::Features::Account
{

/** One browser sign-in attempt as the account service sees it: a fresh random `state` that the
    callback has to echo, and a PKCE verifier whose S256 challenge goes with the authorise
    request (so a code caught on its way back is useless without the verifier). */
class AuthorizationRequest
{
public:
    /** A new attempt with fresh random values (256 bits each). */
    static AuthorizationRequest create();

    /** The S256 challenge of a verifier: base64url of its SHA-256, without padding. */
    static std::string challengeFor(std::string const& verifier);

    /** base64url without padding. */
    static std::string base64Url(void const* data, size_t size);

    /** The authorise address: redirect_uri, client_id, response_type, scope, then state and PKCE. */
    juce::URL authorizeUrl(juce::URL const& accountService, std::string const& clientId) const;

    /** The sign-in page the browser opens; it continues to the authorise address. */
    juce::URL loginUrl(juce::URL const& accountService, std::string const& clientId) const;

    std::string state;
    std::string codeVerifier;
};

} // namespace pz::Features::Account
