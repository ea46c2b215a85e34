#pragma once

#include "tnapi/HttpRequest.h"

#include <functional>
#include <memory>

namespace pz::TNAPI
{

/** A download of one URL into a file, run to its end on the thread that calls `run`: the
    framework's download task (its length, status, outcome and listener calls), with libcurl moving
    the bytes from the socket straight into the file.

    The listener's `progress` comes before pieces of the body are written, at a bounded rate: at
    most once per 1/400 of an announced length, at most ten times a second when no length was
    announced. Its `finished` comes once at
    the end, unless a stop request of the job running it ended the download first. A reply whose
    status is not 2xx is not written to the file: the download ends there, as an error that
    carries the status. */
class HttpDownloadTask : public juce::URL::DownloadTask
{
public:
    HttpDownloadTask(HttpRequest request, juce::File target, juce::URL::DownloadTaskListener* listener);
    ~HttpDownloadTask() override;

    /** Called once the final reply has begun (its status and length known), before any of its
        body is written; false ends the download as an error. */
    std::function<bool(HttpDownloadTask&)> onReply;

    /** Deletes the target, opens it and runs the download. False when the target could not be
        opened for writing (nothing was sent then). */
    bool run();

    /** A stop request of the job running it ended the download. */
    bool wasStopped() const { return stopped; }

    /** How the download went wrong, for a download that reports an error. */
    enum class Failure
    {
        none,
        connection, // no connection, or it was lost on the way
        stalled,    // connected, but (next to) nothing arrived for the request's stall time
        incomplete, // the reply ended before its announced length
        notWritten  // the file could not be written
    };
    Failure failure() const { return failed; }

    /** Write buffer of the target file. */
    static constexpr std::size_t fileBufferBytes = 100 * 1024;

private:
    bool beginReply(int status, juce::int64 length);
    bool writeBody(const char* data, std::size_t size);
    void reportProgress();

    const HttpRequest request;
    juce::URL::DownloadTaskListener* const listener;
    std::unique_ptr<juce::FileOutputStream> file;
    bool replied = false;
    bool accepted = false;
    bool stopped = false;
    bool writeFailed = false;
    Failure failed = Failure::none;
    juce::int64 nextReportAt = 0;
    juce::uint32 lastReportMs = 0;

    JUCE_DECLARE_NON_COPYABLE(HttpDownloadTask)
};

} // namespace pz::TNAPI
