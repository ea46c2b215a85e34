/*
 * Runs one HTTP request through a libcurl easy handle on the calling thread, with static callbacks
 * that reach the `CurlTransfer` through its `this` pointer. The constructor translates an
 * `HttpRequest` into handle options. `perform` ties the transfer to the current worker job's stop
 * request. `stop` sets an atomic flag, which the write and progress callbacks check, and shuts
 * down every socket listed in `sockets`. `openSocket` and `closeSocket` keep that list under
 * `socketLock`, so `stop` on another thread only ever sees descriptors that libcurl still holds
 * open.
 */
#include "tnapi/CurlTransfer.h"

#include "app/Workers.h"

#include <algorithm>
#include <optional>

#include <sys/socket.h>
#include <unistd.h>

namespace pz::TNAPI
{

namespace
{
// As large as the curl tool's own: the body arrives in pieces of up to this size.
constexpr long receiveBufferBytes = 100 * 1024;

// Each `CurlTransfer` constructor calls this first, so libcurl's global set-up runs exactly once,
// whichever thread gets here first.
void initialiseCurlOnce()
{
    // libcurl's global set-up is not thread-safe; every transfer starts here.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

// The URL's parameters, written the way the framework writes them into a form body.
juce::String formParameters(juce::URL const& url)
{
    juce::String text;
    const auto& names = url.getParameterNames();
    const auto& values = url.getParameterValues();
    for (int i = 0; i < names.size(); ++i)
    {
        if (i > 0)
            text << '&';

        text << juce::URL::addEscapeChars(names[i], true);
        // A parameter with an empty value is written as the bare name: names `a`, `flag` with
        // values `1`, `` give `a=1&flag`.
        if (values[i].isNotEmpty())
            text << '=' << juce::URL::addEscapeChars(values[i], true);
    }
    return text;
}

// Matches the empty line (CRLF or bare LF) that libcurl passes to the header callback at the end
// of each reply head.
bool isBlankLine(const char* data, size_t size)
{
    return (size == 2 && data[0] == '\r' && data[1] == '\n') || (size == 1 && data[0] == '\n');
}
} // namespace

// Any failed step leaves `setUp` false, and `perform` then returns `CURLE_BAD_FUNCTION_ARGUMENT`
// without sending anything.
CurlTransfer::CurlTransfer(HttpRequest const& request)
{
    initialiseCurlOnce();
    handle = curl_easy_init();
    // Without a handle, `perform` returns `CURLE_FAILED_INIT` and the destructor has nothing to
    // clean up.
    if (handle == nullptr)
        return;

    // The parameters go into the address only when they are not going into the form body.
    const auto address = request.url.toString(!request.parametersInBody);

    std::string body;
    if (request.parametersInBody)
        body = formParameters(request.url).toStdString();
    // Upload data is appended after any form parameters, so both end up in one body.
    const auto& uploadData = request.url.getPostDataAsMemoryBlock();
    body.append(static_cast<const char*>(uploadData.getData()), uploadData.getSize());
    const bool hasBody = request.parametersInBody || !uploadData.isEmpty();

    auto lines = juce::StringArray::fromLines(request.headers);
    lines.removeEmptyStrings();
    if (hasBody)
        lines.add("Expect:"); // the body goes out at once, with no round trip first
    // When an append fails, `curl_slist_append` returns null. The old list is kept so the
    // destructor still frees it, and the early return leaves `setUp` false.
    for (auto const& line : lines)
        if (auto* list = curl_slist_append(headerList, line.toRawUTF8()))
            headerList = list;
        else
            return;

    const auto agent = userAgent();
    // The `&&` chain stops at the first option libcurl rejects. `NOPROGRESS` 0 is what makes
    // libcurl call `progressTick` at all, and `NOSIGNAL` keeps libcurl from using signals for its
    // time-outs on this thread.
    bool ok =
        curl_easy_setopt(handle, CURLOPT_URL, address.toRawUTF8()) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, request.redirectSchemes.toRawUTF8()) ==
            CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_USERAGENT, agent.toRawUTF8()) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, request.maxRedirects > 0 ? 1L : 0L) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_MAXREDIRS, static_cast<long>(request.maxRedirects)) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, receiveBufferBytes) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &CurlTransfer::writeBody) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, this) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &CurlTransfer::readHeader) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_HEADERDATA, this) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::progressTick) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, &CurlTransfer::openSocket) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, this) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_CLOSESOCKETFUNCTION, &CurlTransfer::closeSocket) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_CLOSESOCKETDATA, this) == CURLE_OK &&
        (headerList == nullptr || curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList) == CURLE_OK);

    // Rounds milliseconds up to whole seconds: 1500 gives 2, 1 gives 1, 1000 gives 1.
    const auto wholeSeconds = [](int ms) { return (static_cast<long>(ms) + 999) / 1000; };
    if (ok && request.timeoutMs > 0)
        ok = curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, wholeSeconds(request.timeoutMs)) == CURLE_OK;

    // The stall time falls back to `timeoutMs`. A reply that stays under 100 bytes a second for
    // that many seconds ends with `CURLE_OPERATION_TIMEDOUT`.
    if (const auto stallMs = request.stallTimeoutMs > 0 ? request.stallTimeoutMs : request.timeoutMs;
        ok && stallMs > 0)
        ok = curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 100L) == CURLE_OK &&
             curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, wholeSeconds(stallMs)) == CURLE_OK;

    // `CURLOPT_COPYPOSTFIELDS` makes libcurl copy the body, so the local `body` may go out of
    // scope when the constructor returns. The size is set first so that the copy takes exactly
    // that many bytes.
    if (ok && hasBody)
        ok = curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) ==
                 CURLE_OK &&
             curl_easy_setopt(handle, CURLOPT_COPYPOSTFIELDS, body.c_str()) == CURLE_OK;

    // The command as given; POST with a body and GET without are libcurl's own choice already.
    if (ok && request.method.isNotEmpty() && request.method != (hasBody ? "POST" : "GET"))
        ok = curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.toRawUTF8()) == CURLE_OK;

    // Only a fully configured handle may be performed.
    setUp = ok;
}

CurlTransfer::~CurlTransfer()
{
    // Closes the connection through closeSocket, so this object must still be whole here.
    if (handle != nullptr)
        curl_easy_cleanup(handle);
    if (headerList != nullptr)
        curl_slist_free_all(headerList);
}

juce::String CurlTransfer::userAgent()
{
    const auto* version = curl_version_info(CURLVERSION_NOW);
    return "curl/" + juce::String(version != nullptr ? version->version : LIBCURL_VERSION);
}

CURLcode CurlTransfer::perform()
{
    if (handle == nullptr)
        return CURLE_FAILED_INIT;
    if (!setUp)
        return CURLE_BAD_FUNCTION_ARGUMENT;

    // The stop callback is registered only when `perform` runs on a worker job. Outside a job,
    // only a direct call to `stop` ends the transfer.
    std::optional<pz::App::Workers::StopCallback> stopCallback;
    if (auto* job = pz::App::Workers::Job::current())
        stopCallback.emplace(job->onStop([this] { stop(); }));

    // A stop that was already requested returns before any connection is opened.
    if (stopped.load())
        return CURLE_ABORTED_BY_CALLBACK;

    const auto result = curl_easy_perform(handle);
    stopCallback.reset(); // from here no stop request touches the sockets any more
    return result;
}

// Sockets are shut down, not closed, so the descriptors stay valid for libcurl, which closes them
// through `closeSocket`. The flag is set before the lock is taken, so `openSocket` refuses any new
// connection.
void CurlTransfer::stop()
{
    stopped = true;

    const std::lock_guard<std::mutex> guard(socketLock);
    for (const auto socket : sockets)
        ::shutdown(socket, SHUT_RDWR);
}

// Returns 0 when the handle is missing or no reply status has arrived yet.
int CurlTransfer::status() const
{
    long code = 0;
    if (handle == nullptr || curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK)
        return 0;
    return static_cast<int>(code);
}

juce::int64 CurlTransfer::contentLength() const
{
    curl_off_t length = -1;
    if (handle == nullptr ||
        curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK)
        return -1;
    return static_cast<juce::int64>(length);
}

// When the transfer was stopped, "stopped" is reported instead of libcurl's text, because an abort
// from a callback only reads as a write or callback error. Otherwise libcurl's detailed error
// buffer is preferred over the generic text for the code.
juce::String CurlTransfer::describe(CURLcode code) const
{
    if (code == CURLE_OK)
        return {};
    if (stopped.load())
        return "stopped";
    return errorText[0] != 0 ? juce::String(errorText) : juce::String(curl_easy_strerror(code));
}

// --- libcurl's callbacks, all on the thread that runs perform ----------------------------------

size_t CurlTransfer::writeBody(char* data, size_t size, size_t count, void* self)
{
    // Returning a count that differs from `bytes` (here 0) makes libcurl end the transfer with a
    // write error. That is how a false from `onBody` or a stop request becomes a failure.
    auto& transfer = *static_cast<CurlTransfer*>(self);
    const auto bytes = size * count;
    try
    {
        if (transfer.stopped.load() || (transfer.onBody && !transfer.onBody(data, bytes)))
            return 0;
    }
    catch (...)
    {
        return 0; // nothing may unwind through libcurl
    }
    return bytes;
}

size_t CurlTransfer::readHeader(char* data, size_t size, size_t count, void* self)
{
    auto& transfer = *static_cast<CurlTransfer*>(self);
    const auto bytes = size * count;
    // Every line but a head's closing blank line is accepted unchanged. A status below 200 means
    // an interim 1xx head, or none at all, so `onHead` runs only at the end of a final head.
    if (!isBlankLine(data, bytes) || !transfer.onHead || transfer.status() < 200)
        return bytes;

    try
    {
        return transfer.onHead() ? bytes : 0;
    }
    catch (...)
    {
        return 0;
    }
}

int CurlTransfer::progressTick(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A non-zero return aborts the transfer with `CURLE_ABORTED_BY_CALLBACK`.
    return static_cast<CurlTransfer*>(self)->stopped.load() ? 1 : 0;
}

curl_socket_t CurlTransfer::openSocket(void* self, curlsocktype, curl_sockaddr* address)
{
    auto& transfer = *static_cast<CurlTransfer*>(self);
    // The lock orders this against `stop`: either `stop` finds the new socket in the list and
    // shuts it down, or this call sees `stopped` and refuses to connect.
    const std::lock_guard<std::mutex> guard(transfer.socketLock);
    if (transfer.stopped.load())
        return CURL_SOCKET_BAD;

    // Close-on-exec: installers started by the program must not inherit a connection.
    const auto socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (socket != CURL_SOCKET_BAD)
        transfer.sockets.push_back(socket);
    return socket;
}

int CurlTransfer::closeSocket(void* self, curl_socket_t socket)
{
    auto& transfer = *static_cast<CurlTransfer*>(self);
    const std::lock_guard<std::mutex> guard(transfer.socketLock);
    // The socket leaves the list and is closed under the lock, so `stop` can never shut down a
    // descriptor number that has already been closed.
    transfer.sockets.erase(std::remove(transfer.sockets.begin(), transfer.sockets.end(), socket),
                           transfer.sockets.end());
    return ::close(socket);
}

} // namespace pz::TNAPI
