/*
 * Describes one browser sign-in attempt. create fills the state and the PKCE verifier with random
 * base64url text, and challengeFor hashes the verifier. authorizeUrl sends only that challenge,
 * never the verifier, and loginUrl wraps the authorise address as the return target of the
 * service's login page.
 */
#include "features/account/AuthorizationRequest.h"

#include "app/SharedConstants.h"

#include <array>
#include <random>

namespace pz::Features::Account
{

namespace
{
std::string randomText()
{
    // std::random_device reads the kernel's generator here, which is fit for secrets.
    std::random_device device;
    // With a 4-byte unsigned int this is 32 bytes, which base64 turns into 44 characters and
    // base64Url trims to 43.
    std::array<unsigned int, 8> words{};
    for (auto& word : words)
        word = device();
    return AuthorizationRequest::base64Url(words.data(), sizeof(words));
}
} // namespace

AuthorizationRequest AuthorizationRequest::create()
{
    AuthorizationRequest request;
    request.state = randomText();
    request.codeVerifier = randomText();
    return request;
}

std::string AuthorizationRequest::base64Url(void const* data, size_t size)
{
    // Maps the standard alphabet onto the URL one and drops the '=' padding; one input byte, for
    // example, gives four characters of which two remain.
    return juce::Base64::toBase64(data, size)
        .replaceCharacter('+', '-')
        .replaceCharacter('/', '_')
        .trimCharactersAtEnd("=")
        .toStdString();
}

std::string AuthorizationRequest::challengeFor(std::string const& verifier)
{
    const juce::SHA256 hash(verifier.data(), verifier.size());
    const auto digest = hash.getRawData();
    // The SHA-256 digest is 32 bytes, so every challenge is 43 characters long.
    return base64Url(digest.getData(), digest.getSize());
}

juce::URL AuthorizationRequest::authorizeUrl(juce::URL const& accountService,
                                             std::string const& clientId) const
{
    return accountService.getChildURL("oauth")
        .getChildURL("connect")
        .getChildURL("authorize")
        .withParameter("redirect_uri", callbackUri.toString(false))
        .withParameter("client_id", juce::String(clientId))
        .withParameter("response_type", "code")
        .withParameter("scope", "openid offline_access")
        .withParameter("state", juce::String(state))
        .withParameter("code_challenge", juce::String(challengeFor(codeVerifier)))
        .withParameter("code_challenge_method", "S256");
}

juce::URL AuthorizationRequest::loginUrl(juce::URL const& accountService, std::string const& clientId) const
{
    // The full authorise address, parameters included, becomes one encoded ReturnUrl value.
    return accountService.getChildURL("login").withParameter(
        "ReturnUrl", authorizeUrl(accountService, clientId).toString(true));
}

} // namespace pz::Features::Account
