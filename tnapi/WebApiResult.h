#pragma once

namespace pz::TNAPI
{

/** A web-API result code: a code of the service's own, an HTTP status, or one of the program's. */
using WebApiResult = int;

/** The result codes the program acts on. */
namespace Results
{
inline constexpr WebApiResult ok = 0;
inline constexpr WebApiResult noUsableReply = 1; // no connection, no stream, or no JSON
inline constexpr WebApiResult refreshTokenRejected = 6;
inline constexpr WebApiResult refreshTokenExpired = 8;
inline constexpr WebApiResult accessTokenExpired = 9;
inline constexpr WebApiResult badRequest = 400;

// How an installer download failed where no HTTP status says it; above every HTTP status.
inline constexpr WebApiResult downloadStalled = 1001;        // nothing arrived for too long
inline constexpr WebApiResult downloadIncomplete = 1002;     // fewer (or other) bytes than expected
inline constexpr WebApiResult downloadNotAnInstaller = 1003; // an empty file or an error document
inline constexpr WebApiResult downloadNotWritten = 1004;     // the file could not be written
inline constexpr WebApiResult unauthorised = 401;

/** The one test of success: the program's own 0, or an HTTP status from 200 to 204. */
constexpr bool isSuccess(WebApiResult code)
{
    return code == ok || (code >= 200 && code <= 204);
}

/** A server error or no reply at all says nothing about the account itself. */
constexpr bool isTransient(WebApiResult code)
{
    return code == noUsableReply || (code >= 500 && code <= 599);
}

/** Codes after which neither token is any good: the user has to sign in again. */
constexpr bool endsSession(WebApiResult code)
{
    return code == refreshTokenRejected || code == refreshTokenExpired || code == badRequest;
}

/** Codes after which the access token is no good; the refresh token may get a new one. */
constexpr bool endsAccess(WebApiResult code)
{
    return code == accessTokenExpired || code == unauthorised;
}
} // namespace Results

} // namespace pz::TNAPI
