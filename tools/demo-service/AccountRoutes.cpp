/*
 * Serves a demo account service over cpp-httplib. It provides a sign-in page, an authorise step
 * that issues one-time PKCE codes to loopback redirect addresses, and a token endpoint for the
 * refresh, password and authorization-code grants. It also answers user lookups made with a bearer
 * token. Users, tokens, codes and the issuing client live in in-memory maps guarded by one mutex.
 * The handlers take that mutex and the setters change it, switching the replies to set failures or
 * authorise outcomes. Token requests can be parked on a condition variable and let go again.
 * registerRoutes wires the handlers into a server and clears an earlier releaseAll.
 */
#include "AccountRoutes.h"

#include "DemoService.h"

#include "app/Endpoints.h"
#include "app/JuceIncludes.h"
#include "app/SharedConstants.h"
#include "features/account/SignInResultPage.h"

#include <algorithm>

namespace stowport::demo
{

namespace
{
// Returns the text as a quoted, escaped JSON string literal, ready to splice into the hand-built
// bodies.
std::string jsonText(const std::string& text)
{
    return juce::JSON::toString(juce::var(juce::String(text))).toStdString();
}

// Unpadded base64url. A 32-byte SHA-256 digest gives 44 base64 characters with one '=', which
// leaves 43 here.
std::string base64Url(const std::string& bytes)
{
    auto text = juce::Base64::toBase64(bytes.data(), bytes.size());
    return text.replaceCharacter('+', '-').replaceCharacter('/', '_').trimCharactersAtEnd("=").toStdString();
}

void sendJson(httplib::Response& response, int status, const std::string& body)
{
    response.status = status;
    response.set_content(body, "application/json");
}

void sendHtml(httplib::Response& response, int status, const std::string& text)
{
    response.status = status;
    // The text goes in unescaped, and every caller in this file passes a fixed string.
    response.set_content("<!doctype html><html><body>" + text + "</body></html>", "text/html");
}

// The demo user's sign-in page: who is signing in, and a button at the foot of the page that goes
// on to the authorise step.
std::string loginPage(const std::string& returnUrl)
{
    // The user's name and e-mail address, and the return address placed in the href, are all
    // HTML-escaped.
    const auto user = AccountRoutes::demoUser();
    return "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Sign in - Tonmere</title>"
           "<style>"
           "body{margin:0;font-family:'DejaVu Sans',sans-serif;background:#f2f3f5;color:#1d1f24}"
           "header{background:#1c2d1a;color:#fff;padding:18px 24px;font-size:20px;font-weight:bold}"
           "main{padding:24px}"
           "h1{font-size:24px;margin:0 0 12px}"
           "p{font-size:15px;margin:0 0 8px;color:#4a4f59}"
           "#continue{position:fixed;left:24px;right:24px;bottom:24px;height:56px;line-height:56px;"
           "text-align:center;background:#35e081;color:#1c2d1a;font-size:18px;font-weight:bold;"
           "border-radius:6px;text-decoration:none}"
           "</style></head><body>"
           "<header>Tonmere</header><main><h1>Sign in</h1>"
           "<p>Demo account: <b>" +
           pz::Features::Account::SignInResultPage::escaped(user.name) + "</b></p><p>" +
           pz::Features::Account::SignInResultPage::escaped(user.email) +
           "</p></main>"
           "<a id=\"continue\" href=\"" +
           pz::Features::Account::SignInResultPage::escaped(returnUrl) + "\">Continue</a></body></html>";
}
} // namespace

AccountRoutes::User AccountRoutes::demoUser()
{
    // The fields, in order, are id, name, password and e-mail, as the lookups below read them.
    return {"4f9c2a7e-1d3b-4c8a-9e6f-2b7d5a1c0e93", "demo.user", "demo-password",
            "demo.user@brevant.example"};
}

std::string AccountRoutes::passwordClientId()
{
    // The same client id the program itself uses, so the program's password sign-in is accepted
    // here.
    return pz::TNAPI::ClientIds::Tonmere;
}

std::string AccountRoutes::passwordClientSecret()
{
    // The secret comes from the program's default endpoints, so both sides agree on it.
    return pz::App::Endpoints::defaults().clientSecret.toStdString();
}

AccountRoutes::AccountRoutes(DemoService& service) : owner(service)
{
    // The demo user is always present. addUser only appends, and users are never removed.
    users.push_back(demoUser());
}

void AccountRoutes::addUser(const User& user)
{
    const std::lock_guard<std::mutex> guard(lock);
    users.push_back(user);
}

std::string AccountRoutes::newToken(const std::string& prefix)
{
    // Gives a prefix, a random Uuid and a running count, for example "rt-<uuid>-3". The caller
    // must hold `lock`, because `counter` is shared.
    return prefix + "-" + juce::Uuid().toString().toStdString() + "-" + std::to_string(++counter);
}

std::string AccountRoutes::issueRefreshToken(const std::string& userId)
{
    const std::lock_guard<std::mutex> guard(lock);
    const auto token = newToken("rt");
    // No tokenClients entry is made for this token, so refreshClientIsValid lets any client except
    // the password client refresh it.
    refreshTokens[token] = userId;
    return token;
}

std::string AccountRoutes::issueAccessToken(const std::string& userId)
{
    const std::lock_guard<std::mutex> guard(lock);
    const auto token = newToken("at");
    accessTokens[token] = userId;
    return token;
}

std::string AccountRoutes::issueAuthorizationCode(const std::string& userId)
{
    const std::lock_guard<std::mutex> guard(lock);
    const auto code = newToken("code");
    // A code issued here carries no challenge and no redirect address, so its exchange needs
    // neither a verifier nor a redirect_uri.
    authorizationCodes[code] = {userId, {}, {}};
    return code;
}

void AccountRoutes::setTokenFailure(TokenFailure failure)
{
    const std::lock_guard<std::mutex> guard(lock);
    tokenFailure = failure;
}

void AccountRoutes::setAuthorizeMode(AuthorizeMode mode)
{
    const std::lock_guard<std::mutex> guard(lock);
    authorizeMode = mode;
}

void AccountRoutes::setShowLoginPage(bool show)
{
    const std::lock_guard<std::mutex> guard(lock);
    showLoginPage = show;
}

void AccountRoutes::setUserFailure(UserFailure failure)
{
    const std::lock_guard<std::mutex> guard(lock);
    userFailure = failure;
}

void AccountRoutes::holdTokenReplies()
{
    const std::lock_guard<std::mutex> guard(lock);
    holding = true;
}

void AccountRoutes::releaseTokenReplies()
{
    {
        const std::lock_guard<std::mutex> guard(lock);
        holding = false;
    }
    // Notified after the lock is released, so the woken handlers can take it at once.
    released.notify_all();
}

int AccountRoutes::heldTokenRequests() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return held;
}

void AccountRoutes::releaseAll()
{
    {
        const std::lock_guard<std::mutex> guard(lock);
        // Every held token request, and every later one until registerRoutes runs again, returns
        // from handleToken without filling in the response.
        releasing = true;
        holding = false;
    }
    released.notify_all();
}

bool AccountRoutes::waitWhileHeld()
{
    std::unique_lock<std::mutex> guard(lock);
    // `held` counts the parked requests, which heldTokenRequests reports.
    ++held;
    released.wait(guard, [this] { return !holding || releasing; });
    --held;
    // false means the request was let go by releaseAll rather than by releaseTokenReplies.
    return !releasing;
}

void AccountRoutes::registerRoutes(httplib::Server& server)
{
    {
        const std::lock_guard<std::mutex> guard(lock);
        // Reset so that a newly registered server holds and answers token requests again.
        releasing = false;
    }

    server.Get("/login", [this](const httplib::Request& request, httplib::Response& response)
               { handleLogin(request, response); });

    server.Get("/oauth/connect/authorize",
               [this](const httplib::Request& request, httplib::Response& response)
               { handleAuthorize(request, response); });

    server.Post("/oauth/connect/token", [this](const httplib::Request& request, httplib::Response& response)
                { handleToken(request, response); });

    // A regular-expression route: matches[1] is everything after "users/", either a name or an id.
    server.Get(R"(/api/v1\.3/users/(.+))",
               [this](const httplib::Request& request, httplib::Response& response)
               { handleUser(request.matches[1].str(), request, response); });

    server.Get("/api/v1.3/me", [this](const httplib::Request& request, httplib::Response& response)
               { handleMe(request, response); });
}

std::string AccountRoutes::tokenReply(const User& user, bool withRefreshToken, bool withIdToken,
                                      const std::string& client)
{
    // The caller must hold `lock`, because this writes the token maps and the counter.
    const auto access = newToken("at");
    accessTokens[access] = user.id;

    std::string body =
        "{\"access_token\":" + jsonText(access) + ",\"token_type\":\"Bearer\",\"expires_in\":3600";
    // The refresh grant passes false here, so the old refresh token stays valid and no new one is
    // issued.
    if (withRefreshToken)
    {
        const auto refresh = newToken("rt");
        refreshTokens[refresh] = user.id;
        // Records which client received the token, which binds its later refreshes to that client
        // and its secret.
        if (!client.empty())
            tokenClients[refresh] = client;
        body += ",\"refresh_token\":" + jsonText(refresh);
    }
    if (withIdToken)
    {
        // An unsigned ID token: its header says alg "none", and its signature part after the last
        // dot is empty.
        const auto header = base64Url("{\"alg\":\"none\",\"typ\":\"JWT\"}");
        const auto claims =
            base64Url("{\"sub\":" + jsonText(user.id) + ",\"name\":" + jsonText(user.name) + "}");
        body += ",\"id_token\":" + jsonText(header + "." + claims + ".");
    }
    return body + "}";
}

void AccountRoutes::handleToken(const httplib::Request& request, httplib::Response& response)
{
    // Waits before taking the lock, because waitWhileHeld takes the lock itself and gives it up
    // while it waits.
    if (!waitWhileHeld())
        return;

    const std::lock_guard<std::mutex> guard(lock);
    // A failure that has been set answers every token request the same way, whatever its grant or
    // parameters.
    switch (tokenFailure)
    {
    case TokenFailure::None:
        break;
    case TokenFailure::InvalidGrant:
        return sendJson(response, 400, "{\"error\":\"invalid_grant\"}");
    case TokenFailure::Unauthorized:
        return sendJson(response, 401, "{\"error\":\"invalid_client\"}");
    case TokenFailure::Forbidden:
        return sendJson(response, 403, "{\"error\":\"access_denied\"}");
    case TokenFailure::ErrorCode8:
        return sendJson(response, 200, "{\"errorCode\":8,\"message\":\"The sign-in has expired.\"}");
    case TokenFailure::NotJson:
        return sendHtml(response, 200, "Maintenance");
    case TokenFailure::ServerError:
        return sendJson(response, 503, "{\"message\":\"Service Unavailable\"}");
    case TokenFailure::NoAccessToken:
        return sendJson(response, 200, "{\"token_type\":\"Bearer\"}");
    }

    // Reads `users`, so it is used only while the lock above is held.
    const auto findUser = [this](const std::string& id) -> const User*
    {
        const auto found =
            std::find_if(users.begin(), users.end(), [&id](const User& u) { return u.id == id; });
        return found != users.end() ? &*found : nullptr;
    };

    const auto grant =
        request.has_param("grant_type") ? request.get_param_value("grant_type") : std::string();
    // Every grant needs some client_id. An empty or missing one gets 400 before the grant type is
    // even looked at.
    if (request.get_param_value("client_id").empty())
        return sendJson(response, 400, "{\"error\":\"invalid_client\"}");

    if (grant == "refresh_token")
    {
        const auto token = request.get_param_value("refresh_token");
        const auto found = refreshTokens.find(token);
        const auto* user = found != refreshTokens.end() ? findUser(found->second) : nullptr;
        // An unknown refresh token gets 400 invalid_grant before the client is checked, which
        // would give 401.
        if (user == nullptr)
            return sendJson(response, 400, "{\"error\":\"invalid_grant\"}");
        if (!refreshClientIsValid(token, request))
            return sendJson(response, 401, "{\"error\":\"invalid_client\"}");
        // No new refresh token and no ID token come with a refresh.
        return sendJson(response, 200, tokenReply(*user, false, false));
    }

    if (grant == "password")
    {
        // Open to the account service's own client only; it has no secret to send here, and a
        // wrong one is refused.
        if (request.get_param_value("client_id") != passwordClientId() ||
            (request.has_param("client_secret") &&
             request.get_param_value("client_secret") != passwordClientSecret()))
            return sendJson(response, 401, "{\"error\":\"invalid_client\"}");

        const auto name = request.get_param_value("username");
        const auto password = request.get_param_value("password");
        // The grant also takes the e-mail address; the user lookup by name then finds nobody,
        // which is the case the form's e-mail hint is for.
        const auto found = std::find_if(
            users.begin(), users.end(),
            [&](const User& u) { return (u.name == name || u.email == name) && u.password == password; });
        // Both a wrong password and an unknown name or e-mail address give the same 400.
        if (found == users.end())
            return sendJson(response, 400, "{\"error\":\"invalid_grant\"}");
        // Passes the password client, so the refresh token is bound to it.
        return sendJson(response, 200, tokenReply(*found, true, false, passwordClientId()));
    }

    if (grant == "authorization_code")
    {
        const auto found = authorizationCodes.find(request.get_param_value("code"));
        if (found == authorizationCodes.end())
            return sendJson(response, 400, "{\"error\":\"invalid_grant\"}");

        const auto issued = found->second;
        authorizationCodes.erase(found); // a code is good for one exchange, even a failed one
        const auto* user = findUser(issued.userId);
        // A missing user, a mismatched redirect_uri and a failed PKCE check all give the same 400,
        // and the code is gone by then.
        if (user == nullptr || !exchangeIsValid(issued, request))
            return sendJson(response, 400, "{\"error\":\"invalid_grant\"}");
        return sendJson(response, 200, tokenReply(*user, true, true));
    }

    // Any other grant type, including a missing one, is refused.
    sendJson(response, 400, "{\"error\":\"unsupported_grant_type\"}");
}

bool AccountRoutes::refreshClientIsValid(const std::string& token, const httplib::Request& request) const
{
    const auto client = request.get_param_value("client_id");
    const auto issuedTo = tokenClients.find(token);
    // Only tokens from the password grant have an entry in tokenClients.
    const bool passwordToken = issuedTo != tokenClients.end();
    // Any other token may be refreshed by any client except the password client, which must always
    // send the right secret. For example, client "x" with such a token passes, while the password
    // client without a secret fails.
    if (!passwordToken && client != passwordClientId())
        return true;

    // A token from the password grant needs the password client and its secret, even though the
    // password grant itself did not need the secret.
    return client == passwordClientId() && request.get_param_value("client_secret") == passwordClientSecret();
}

bool AccountRoutes::exchangeIsValid(const IssuedCode& issued, const httplib::Request& request) const
{
    // When a redirect address was recorded, it must be repeated exactly.
    if (!issued.redirectUri.empty() && request.get_param_value("redirect_uri") != issued.redirectUri)
        return false;

    if (issued.codeChallenge.empty())
        return true;

    const auto verifier = request.get_param_value("code_verifier");
    if (verifier.empty())
        return false;

    // The S256 check: base64url of SHA-256 over the verifier's bytes must equal the stored
    // challenge.
    const juce::SHA256 hash(verifier.data(), verifier.size());
    const auto digest = hash.getRawData();
    return base64Url(std::string(static_cast<const char*>(digest.getData()), digest.getSize())) ==
           issued.codeChallenge;
}

void AccountRoutes::handleLogin(const httplib::Request& request, httplib::Response& response)
{
    // The demo user is signed in already: the page sends the browser straight on, but only to this
    // service's own authorise step.
    const auto target = request.get_param_value("ReturnUrl");
    const std::string path = "/oauth/connect/authorize?";
    // rfind with position 0 is a starts-with test. "/oauth/connect/authorize?x=1" passes, and so
    // does the same path under this service's base URL, while any other host fails.
    if (target.rfind(path, 0) != 0 && target.rfind(owner.baseUrl() + path, 0) != 0)
        return sendHtml(response, 400, "Unknown ReturnUrl");

    bool show = false;
    {
        const std::lock_guard<std::mutex> guard(lock);
        show = showLoginPage;
    }
    // With the page turned off, the browser goes straight on with a 302.
    if (!show)
        return response.set_redirect(target, 302);

    response.status = 200;
    response.set_content(loginPage(target), "text/html");
}

void AccountRoutes::handleAuthorize(const httplib::Request& request, httplib::Response& response)
{
    const auto redirectUri = request.get_param_value("redirect_uri");
    const auto loopback = [&redirectUri](const std::string& host)
    { return redirectUri.rfind("http://" + host + ":", 0) == 0; };

    // An unknown client or redirect address gets an error page, never a redirect.
    if (request.get_param_value("client_id").empty() || !(loopback("localhost") || loopback("127.0.0.1")))
        return sendHtml(response, 400, "invalid_request");

    // Escapes each value for the query string.
    const auto escaped = [](const std::string& text)
    { return juce::URL::addEscapeChars(juce::String(text), true).toStdString(); };

    std::string query;
    const auto add = [&query, &escaped](const std::string& name, const std::string& value)
    { query += (query.empty() ? "" : "&") + name + "=" + escaped(value); };

    // PKCE with S256 is required.
    const auto challenge = request.get_param_value("code_challenge");
    // The method must be exactly "S256". A "plain" or missing method, or an empty challenge,
    // counts as no PKCE.
    const bool pkce = !challenge.empty() && request.get_param_value("code_challenge_method") == "S256";

    const std::lock_guard<std::mutex> guard(lock);
    // A bad request with a valid client and redirect address gets its error by redirect, not on a
    // page.
    if (request.get_param_value("response_type") != "code" || !pkce)
        add("error", "invalid_request");
    else if (authorizeMode == AuthorizeMode::Deny)
        add("error", "access_denied");
    else if (authorizeMode == AuthorizeMode::Approve)
    {
        const auto code = newToken("code");
        // Codes from the authorise step remember the challenge and the redirect address, so the
        // token exchange must repeat both.
        authorizationCodes[code] = {demoUser().id, challenge, redirectUri};
        add("code", code);
    }

    // state is echoed back on errors as well as on success.
    if (request.has_param("state"))
        add("state", request.get_param_value("state"));

    // Joins with '&' when the redirect address already carries a query.
    const auto separator = redirectUri.find('?') == std::string::npos ? "?" : "&";
    // With an empty query the browser is sent back to the bare redirect address.
    response.set_redirect(query.empty() ? redirectUri : redirectUri + separator + query, 302);
}

const AccountRoutes::User* AccountRoutes::bearerUser(const httplib::Request& request) const
{
    const auto header = request.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    // The prefix is case-sensitive, so "bearer abc" fails.
    if (header.rfind(prefix, 0) != 0)
        return nullptr;

    // The rest of the header must be the token exactly; any extra space makes the lookup fail.
    const auto found = accessTokens.find(header.substr(prefix.size()));
    if (found == accessTokens.end())
        return nullptr;

    const auto user =
        std::find_if(users.begin(), users.end(), [&](const User& u) { return u.id == found->second; });
    return user != users.end() ? &*user : nullptr;
}

void AccountRoutes::handleUser(const std::string& nameOrId, const httplib::Request& request,
                               httplib::Response& response)
{
    const std::lock_guard<std::mutex> guard(lock);
    // A failure that has been set answers before any token is checked. The server-error case is
    // HTML, not JSON.
    switch (userFailure)
    {
    case UserFailure::None:
        break;
    case UserFailure::NotFound:
        return sendJson(response, 404, "{\"message\":\"User not found\"}");
    case UserFailure::Unauthorized:
        return sendJson(response, 401, "{\"message\":\"Unauthorized\"}");
    case UserFailure::ServerError:
        return sendHtml(response, 500, "Internal Server Error");
    }

    // Any valid access token may look up any user.
    if (bearerUser(request) == nullptr)
        return sendJson(response, 401, "{\"message\":\"Unauthorized\"}");

    // Matches a user's name or id: "demo.user" and the demo user's id find the same entry.
    const auto found = std::find_if(users.begin(), users.end(),
                                    [&](const User& u) { return u.name == nameOrId || u.id == nameOrId; });
    if (found == users.end())
        return sendJson(response, 404, "{\"message\":\"User not found\"}");

    sendJson(response, 200,
             "{\"id\":" + jsonText(found->id) + ",\"username\":" + jsonText(found->name) + "}");
}

void AccountRoutes::handleMe(const httplib::Request& request, httplib::Response& response)
{
    const std::lock_guard<std::mutex> guard(lock);
    // bearerUser reads the maps, so it is called only while the lock is held.
    const auto* user = bearerUser(request);
    if (user == nullptr)
        return sendJson(response, 401, "{\"message\":\"Unauthorized\"}");

    sendJson(response, 200,
             "{\"id\":" + jsonText(user->id) + ",\"username\":" + jsonText(user->name) +
                 ",\"email\":" + jsonText(user->email) + "}");
}

} // namespace stowport::demo
