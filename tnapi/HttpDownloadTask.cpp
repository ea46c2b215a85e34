#include "tnapi/HttpDownloadTask.h"

#include "tnapi/CurlTransfer.h"

namespace pz::TNAPI
{

namespace
{
constexpr juce::int64 progressSteps = 400; // per announced length
constexpr juce::uint32 progressIntervalWithoutLengthMs = 100;

bool isSuccessStatus(int status)
{
    return status >= 200 && status <= 299;
}
} // namespace

HttpDownloadTask::HttpDownloadTask(HttpRequest requestToSend, juce::File target,
                                   juce::URL::DownloadTaskListener* taskListener)
    : request(std::move(requestToSend)), listener(taskListener)
{
    targetLocation = std::move(target);
}

HttpDownloadTask::~HttpDownloadTask() = default;

bool HttpDownloadTask::run()
{
    targetLocation.deleteFile();
    file = targetLocation.createOutputStream(fileBufferBytes);
    if (file == nullptr)
    {
        failed = Failure::notWritten;
        error = true;
        finished = true;
        return false;
    }

    CURLcode result = CURLE_OK;
    {
        CurlTransfer transfer(request);
        transfer.onBody = [this, &transfer](const char* data, std::size_t size)
        {
            if (!replied && !beginReply(transfer.status(), transfer.contentLength()))
                return false;
            return writeBody(data, size);
        };

        result = transfer.perform();
        stopped = transfer.wasStopped();

        // A reply without a body has begun and ended by now.
        if (!replied && result == CURLE_OK && !stopped)
            beginReply(transfer.status(), transfer.contentLength());

        httpCode = transfer.status();
    }

    // Closed without waiting for the disk (the stream's flush would fsync, which costs as much as
    // the transfer itself on a large file), as curl -o does: nothing is launched unless its size is
    // the catalogue's. What the last write of the buffer did shows in the file's size.
    file.reset();
    const bool written = targetLocation.getSize() == downloaded;

    const bool shortBody = contentLength > 0 && downloaded < contentLength;
    error = result != CURLE_OK || stopped || !accepted || !written || shortBody;
    if (writeFailed || (accepted && !written))
        failed = Failure::notWritten;
    else if (result == CURLE_OPERATION_TIMEDOUT)
        failed = replied ? Failure::stalled : Failure::connection;
    else if (result != CURLE_OK)
        failed = Failure::connection;
    else if (shortBody)
        failed = Failure::incomplete;
    finished = true;

    if (listener != nullptr && !stopped)
        listener->finished(this, !error);

    return true;
}

bool HttpDownloadTask::beginReply(int status, juce::int64 length)
{
    replied = true;
    httpCode = status;
    contentLength = length;

    if (onReply && !onReply(*this))
        return false;

    // Another reply than the asset (an error page) is not the file's to keep.
    accepted = isSuccessStatus(status);
    return accepted;
}

bool HttpDownloadTask::writeBody(const char* data, std::size_t size)
{
    // Told before each piece is written, as the framework's task does before each read: the last
    // bytes are never reported as progress, so a download that then fails never looked complete.
    reportProgress();
    if (!file->write(data, size))
    {
        writeFailed = true;
        return false;
    }

    downloaded += static_cast<juce::int64>(size);
    return true;
}

void HttpDownloadTask::reportProgress()
{
    if (listener == nullptr)
        return;

    if (contentLength > 0)
    {
        if (downloaded < nextReportAt)
            return;
        nextReportAt = downloaded + juce::jmax(juce::int64(1), contentLength / progressSteps);
    }
    else
    {
        const auto now = juce::Time::getMillisecondCounter();
        if (downloaded > 0 && now - lastReportMs < progressIntervalWithoutLengthMs)
            return;
        lastReportMs = now;
    }

    listener->progress(this, downloaded, contentLength);
}

} // namespace pz::TNAPI
