#pragma once

#include "tnapi/HttpRequest.h"

#include <curl/curl.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace pz::TNAPI
{

/** One request's transfer over a libcurl easy handle, run to its end on the calling thread.

    It sets the handle up the way every request of the program goes out (user agent, time-outs,
    redirects, headers, form body) and hands the reply to its callbacks as it arrives, on the same
    thread. On a job of the program's workers, the job's stop request ends the transfer: libcurl's
    progress callback refuses to go on, and the connection's socket is shut down (never closed: it
    stays libcurl's) so that a wait on a silent server returns at once rather than at libcurl's
    next progress tick, up to a second later. Nothing of the transfer is touched from another
    thread but the stop flag and that shutdown. */
class CurlTransfer
{
public:
    explicit CurlTransfer(HttpRequest const& request);
    ~CurlTransfer();

    /** Each piece of the final reply's body (followed redirects have none). False ends the
        transfer, as an error. */
    std::function<bool(const char* data, std::size_t size)> onBody;

    /** The end of a reply's head, its status known (never for an interim 1xx head). False ends
        the transfer, as an error. */
    std::function<bool()> onHead;

    /** Runs the transfer. */
    CURLcode perform();

    /** The status of the last reply so far; 0 when none arrived. */
    int status() const;

    /** The length the current reply announced; -1 when it announced none. */
    juce::int64 contentLength() const;

    /** A stop request ended (or refused) the transfer. */
    bool wasStopped() const { return stopped.load(); }

    /** libcurl's reason for an outcome. */
    juce::String describe(CURLcode code) const;

    /** Ends the transfer from any thread. */
    void stop();

    /** What every request names itself: the libcurl the program runs on. */
    static juce::String userAgent();

private:
    static size_t writeBody(char* data, size_t size, size_t count, void* self);
    static size_t readHeader(char* data, size_t size, size_t count, void* self);
    static int progressTick(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    static curl_socket_t openSocket(void* self, curlsocktype purpose, curl_sockaddr* address);
    static int closeSocket(void* self, curl_socket_t socket);

    CURL* handle = nullptr;
    curl_slist* headerList = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
    bool setUp = false;

    std::atomic<bool> stopped{false};
    std::mutex socketLock; // held while a socket is opened, closed or shut down
    std::vector<curl_socket_t> sockets;

    JUCE_DECLARE_NON_COPYABLE(CurlTransfer)
};

} // namespace pz::TNAPI
