#pragma once

#include <httplib.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace stowport::demo
{

class DemoService;

/** The account service and web API of the demo service: the sign-in page and the authorise step of
    the browser sign-in, the OAuth token endpoint (refresh-token, password and authorization-code
    grants, the last with PKCE), user lookups by name or id, and the profile ("me"), each with
    switchable failures. */
class AccountRoutes
{
public:
    struct User
    {
        std::string id;
        std::string name;
        std::string password;
        std::string email;
    };

    enum class TokenFailure
    {
        None,
        InvalidGrant, // 400 {"error":"invalid_grant"}
        Unauthorized, // 401 {"error":"invalid_client"}
        Forbidden,    // 403 {"error":"access_denied"}
        ErrorCode8,   // 200 {"errorCode":8,"message":...}
        NotJson,      // 200 with an HTML page
        ServerError,  // 503 {"message":...}
        NoAccessToken // 200 {"token_type":"Bearer"} without "access_token"
    };

    /** How the authorise step answers: the demo user approves at once, refuses, or the service
        redirects back without a code. */
    enum class AuthorizeMode
    {
        Approve,
        Deny,  // error=access_denied
        NoCode // only the state
    };

    enum class UserFailure
    {
        None,
        NotFound,     // 404 {"message":"User not found"}
        Unauthorized, // 401 {"message":"Unauthorized"}
        ServerError   // 500 with an HTML page
    };

    /** The user every demo service knows from the start. */
    static User demoUser();

    /** The one client the password grant is open to, and the secret it refreshes its tokens with
        (the program's built-in credential). Tokens of a password sign-in are refreshed only by
        that pair; a refresh in that client's name needs its secret. */
    static std::string passwordClientId();
    static std::string passwordClientSecret();

    explicit AccountRoutes(DemoService& owner);

    void addUser(const User& user);

    /** Tokens the service accepts, as if the user had signed in before. */
    std::string issueRefreshToken(const std::string& userId);
    std::string issueAccessToken(const std::string& userId);
    /** An authorization code that the token endpoint exchanges once for the user's tokens. */
    std::string issueAuthorizationCode(const std::string& userId);

    void setTokenFailure(TokenFailure failure);
    void setAuthorizeMode(AuthorizeMode mode);
    /** true: the sign-in page shows itself with a "Continue" button instead of sending the browser
        straight on, as a real sign-in page waits for its user. */
    void setShowLoginPage(bool show);
    void setUserFailure(UserFailure failure);

    /** While held, token requests wait (unanswered) until releaseTokenReplies(). */
    void holdTokenReplies();
    void releaseTokenReplies();
    int heldTokenRequests() const;

    /** Wakes every held request so the server can stop. */
    void releaseAll();

    void registerRoutes(httplib::Server& server);

private:
    struct IssuedCode
    {
        std::string userId;
        std::string codeChallenge; // S256; empty for codes issued without PKCE
        std::string redirectUri;   // empty for codes issued by issueAuthorizationCode()
    };

    void handleLogin(const httplib::Request& request, httplib::Response& response);
    void handleAuthorize(const httplib::Request& request, httplib::Response& response);
    bool exchangeIsValid(const IssuedCode& issued, const httplib::Request& request) const;
    void handleToken(const httplib::Request& request, httplib::Response& response);
    void handleUser(const std::string& nameOrId, const httplib::Request& request,
                    httplib::Response& response);
    void handleMe(const httplib::Request& request, httplib::Response& response);
    bool waitWhileHeld();
    const User* bearerUser(const httplib::Request& request) const;
    std::string newToken(const std::string& prefix);
    std::string tokenReply(const User& user, bool withRefreshToken, bool withIdToken,
                           const std::string& client = {});
    bool refreshClientIsValid(const std::string& token, const httplib::Request& request) const;

    DemoService& owner;
    mutable std::mutex lock;
    std::condition_variable released;
    std::vector<User> users;
    std::map<std::string, std::string> refreshTokens; // token -> user id
    std::map<std::string, std::string> tokenClients;  // refresh token -> the client it was issued to
    std::map<std::string, std::string> accessTokens;
    std::map<std::string, IssuedCode> authorizationCodes;
    TokenFailure tokenFailure = TokenFailure::None;
    AuthorizeMode authorizeMode = AuthorizeMode::Approve;
    bool showLoginPage = false;
    UserFailure userFailure = UserFailure::None;
    bool holding = false;
    bool releasing = false;
    int held = 0;
    unsigned long long counter = 0;
};

} // namespace stowport::demo
