// The web API client's asset downloads: starting, the attempts that own the download tasks,
// progress, completion with retry, and cancellation.

#include "tnapi/ApiClient.h"

#include "app/MessageThread.h"
#include "tnapi/HttpDownloadTask.h"
#include "tnapi/OauthDomainWhiteList.h"

#include <algorithm>
#include <cmath>

namespace pz::TNAPI
{

namespace
{
using Lock = std::lock_guard<std::recursive_mutex>;
using pz::App::Workers;
using Results::isSuccess;

juce::String fileKey(juce::File const& file)
{
    return file.getFullPathName().toLowerCase();
}

// Installers are only fetched over TLS; plain http is for local test services.
bool isAllowedDownloadUrl(juce::URL const& url)
{
    const auto scheme = url.getScheme().toLowerCase();
    return scheme == "https" ||
           (scheme == "http" && OauthDomainWhiteList::isLoopbackHost(url.getDomain().toLowerCase()));
}

// A GET without extra headers, following up to five redirects; a download that began on TLS
// stays on it. It may take as long as the link needs, as long as the link delivers.
HttpRequest downloadRequest(juce::URL const& url, int connectTimeoutMs, int stallTimeoutMs)
{
    HttpRequest request;
    request.url = url;
    request.maxRedirects = 5;
    request.redirectSchemes = url.getScheme().equalsIgnoreCase("https") ? "https" : "http,https";
    request.timeoutMs = connectTimeoutMs;
    request.stallTimeoutMs = stallTimeoutMs;
    return request;
}

/** The outcome a failed download task ends its transfer with. */
WebApiResult failureOf(HttpDownloadTask const& task)
{
    // A final reply of 3xx means the redirects ran out: no reply of the asset came.
    const int status = task.statusCode();
    if (status >= 400 || (status > 0 && status < 200))
        return status;

    switch (task.failure())
    {
    case HttpDownloadTask::Failure::stalled:
        return Results::downloadStalled;
    case HttpDownloadTask::Failure::incomplete:
        return Results::downloadIncomplete;
    case HttpDownloadTask::Failure::notWritten:
        return Results::downloadNotWritten;
    case HttpDownloadTask::Failure::connection:
    case HttpDownloadTask::Failure::none:
        break;
    }
    return Results::noUsableReply;
}
} // namespace

/** The listener of one attempt's download task, which runs on the attempt's own thread: progress
    goes on to the client while it lives (the client ignores a task it has no record of), the
    outcome stays with the attempt, which completes the download itself. */
class ApiClient::Attempt : public juce::URL::DownloadTaskListener
{
public:
    Attempt(ApiClient& client, Workers::Job& attemptJob) : owner(client), job(attemptJob) {}

    void progress(juce::URL::DownloadTask* task, juce::int64 bytes, juce::int64 total) override
    {
        if (const auto held = job.lockOwner())
            owner.progress(task, bytes, total);
    }

    void finished(juce::URL::DownloadTask*, bool success) override { succeeded = success; }

    bool hasSucceeded() const { return succeeded; }

private:
    ApiClient& owner;
    Workers::Job& job;
    bool succeeded = false;
};

juce::File ApiClient::partFileFor(juce::File const& file)
{
    return file.getSiblingFile(file.getFileName() + ".part");
}

template <typename Mutex> bool ApiClient::tryLockUnlessCancelled(Mutex& mutex)
{
    while (!mutex.try_lock())
    {
        if (cancelled.load())
            return false;
        juce::Thread::sleep(10);
    }
    return true;
}

// --- starting ----------------------------------------------------------------------------------

juce::String ApiClient::DownloadAssetWithUrl(juce::URL& url, juce::Uuid const& id, XferType type,
                                             juce::File const& file, bool, juce::int64 expectedSize)
{
    const auto path = startDownload(url, id, type, file, expectedSize, 0);

    if (path.isEmpty())
    {
        endRefusedStart(id, type);
        return path;
    }

    // Lets the transfer's begin reach the listeners before the caller goes on; no lock is held here.
    if (pz::App::MessageThread::isCurrent())
        juce::MessageManager::getInstance()->runDispatchLoopUntil(200);

    return path;
}

void ApiClient::endRefusedStart(juce::Uuid const& id, XferType type)
{
    // A start that was refused (a URL the client does not fetch, a start while the last request
    // found no service) will never end by itself: its transfer ends now, with the failure, once.
    // A cancel ends the transfer through its scope instead.
    const Lock transfer(transferMutex);
    if (cancelled.load() || AutoBroadcastXferScope::mcRef.load() <= 0)
        return;

    const auto uuid = id.toDashedString();
    const auto running = [&uuid](auto const& entries)
    {
        return std::any_of(entries.begin(), entries.end(),
                           [&uuid](auto const& entry) { return entry.second.uuid == uuid; });
    };
    if (running(downloadTasks) || running(pendingStarts))
        return;

    auto& outcome = transferOutcomes[uuid];
    if (outcome.endPosted)
        return;

    outcome.result = Results::noUsableReply;
    outcome.endPosted = true;
    PostNotifyXFerEnd(id, type, Download, outcome.result);
}

juce::String ApiClient::startDownload(juce::URL const& url, juce::Uuid const& id, XferType type,
                                      juce::File const& file, juce::int64 expectedSize, int delayMs)
{
    if (cancelled.load() || getLastResult() == Results::noUsableReply)
        return {};

    const auto uuid = id.toDashedString();

    if (!isAllowedDownloadUrl(url))
    {
        const Lock transfer(transferMutex);
        transferOutcomes[uuid].result = Results::noUsableReply;
        return {};
    }

    // A file already there counts only when it is this download's: of the expected size. Without
    // a size nothing tells an older installer of the same name apart, so it is fetched again (and
    // replaced once the new one is complete).
    if (expectedSize > 0 && file.existsAsFile() && file.getSize() == expectedSize)
    {
        const Lock transfer(transferMutex);
        completedBytes += file.getSize();
        transferOutcomes[uuid].result = Results::ok;
        updateDownloadProgress(id, type, file);
        return file.getFullPathName();
    }

    const auto key = fileKey(file);
    XFerTaskData record;
    record.type = type;
    record.uuid = uuid;
    record.url = url;
    record.file = file;

    std::uint64_t serial = 0;
    {
        const Lock transfer(transferMutex);

        const auto sameTransfer = [&](XFerTaskData const& other)
        { return other.uuid == uuid && fileKey(other.file) == key; };
        for (auto const& entry : downloadTasks)
            if (sameTransfer(entry.second))
                return file.getFullPathName();
        for (auto const& entry : pendingStarts)
            if (sameTransfer(entry.second))
                return file.getFullPathName();

        ++transferRecords[uuid].activeAttempts;
        if (auto found = fileAttempts.find(key); found != fileAttempts.end())
            ++found->second;
        else
            fileAttempts[key] = 0;
        expectedSizes[key] = expectedSize;

        serial = nextStartSerial++;
        pendingStarts[serial] = record;
    }

    // The attempt connects and downloads on a thread of its own, for as long as that takes.
    const int simulatedDelay = simulatedDelayMs;
    const bool started = workers.start([this, record, delayMs, simulatedDelay, serial](Workers::Job& job)
                                       { runAttempt(job, record, delayMs, simulatedDelay, serial); });
    if (!started)
    {
        const Lock completion(completionMutex);
        const Lock transfer(transferMutex);
        if (pendingStarts.erase(serial) > 0)
            completeAttempt(record, false, Results::noUsableReply);
        return {};
    }

    return file.getFullPathName();
}

// --- one attempt -------------------------------------------------------------------------------

void ApiClient::runAttempt(Workers::Job& job, XFerTaskData record, int delayMs, int simulatedDelay,
                           std::uint64_t serial)
{
    // The pause before a second attempt, cut short by a cancel.
    if (delayMs > 0)
        job.sleep(delayMs);

    SIMULATE_CONNECTION_DELAY("DownloadAssetWithUrl", simulatedDelay);

    Attempt attempt(*this, job);
    const auto part = partFileFor(record.file);
    HttpDownloadTask task(
        downloadRequest(record.url, downloadConnectTimeoutMs.load(), downloadStallTimeoutMs.load()), part,
        &attempt);

    // The reply has begun: the attempt becomes a running download, unless it was cancelled, reset
    // or given up meanwhile.
    bool running = false;
    task.onReply = [&](HttpDownloadTask& replying)
    {
        const auto held = job.lockOwner();
        if (!held)
            return false;

        const Lock completion(completionMutex);
        const Lock transfer(transferMutex);
        if (pendingStarts.erase(serial) == 0 || cancelled.load() || job.shouldStop())
            return false;

        record.totalBytes = replying.getTotalLength();
        downloadTasks[&replying] = record;
        running = true;
        return true;
    };

    if (!job.shouldStop())
        task.run();

    const auto held = job.lockOwner();
    if (!held)
        return;

    if (running)
    {
        bool lastAttempt = false;
        if (!task.wasStopped() && completeTask(&task, attempt.hasSucceeded(), lastAttempt))
        {
            if (lastAttempt)
            {
                const Lock transfer(transferMutex);
                completedBytes = 0;
            }
            return;
        }

        // Cancelled or reset while it ran.
        {
            const Lock transfer(transferMutex);
            downloadTasks.erase(&task);
        }
        forgetAttempt(part, false);
        return;
    }

    // No reply began: the connection failed (or the file could not be opened), unless the attempt
    // was given up first.
    bool failed = false;
    {
        const Lock completion(completionMutex);
        const Lock transfer(transferMutex);
        if (pendingStarts.erase(serial) > 0 && !cancelled.load() && !job.shouldStop())
        {
            completeAttempt(record, false, failureOf(task));
            failed = true;
        }
    }

    if (!failed)
        forgetAttempt(part, false);
}

void ApiClient::finished(juce::URL::DownloadTask* task, bool success)
{
    bool lastAttempt = false;
    completeTask(task, success, lastAttempt);
}

bool ApiClient::completeTask(juce::URL::DownloadTask* task, bool success, bool& lastAttempt)
{
    // The task reports a 404 page saved to the file, or a short body, as a success: judge it here.
    const int status = task->statusCode();
    const auto total = task->getTotalLength();
    const bool ok = success && !task->hadError() && status >= 200 && status <= 299 &&
                    (total < 0 || task->getLengthDownloaded() == total);
    WebApiResult result = status;
    if (!ok)
    {
        if (const auto* ours = dynamic_cast<HttpDownloadTask const*>(task))
            result = failureOf(*ours);
        else
            result = (status > 0 && (status < 200 || status > 299)) ? status : Results::noUsableReply;
    }

    const Lock completion(completionMutex);
    const Lock transfer(transferMutex);
    const auto found = downloadTasks.find(task);
    if (found == downloadTasks.end())
        return false; // reset or cancelled meanwhile

    const auto record = found->second;
    downloadTasks.erase(found);
    lastAttempt = completeAttempt(record, ok, result);
    return true;
}

void ApiClient::forgetAttempt(juce::File const& part, bool lastAttempt)
{
    // The attempt's record went (cancel or reset): its partial file goes too, unless a newer start
    // for the same file uses it. Deleted under the lock, so no start can come in between.
    const Lock transfer(transferMutex);
    if (lastAttempt)
        completedBytes = 0;

    const auto usesIt = [&part](XFerTaskData const& record) { return partFileFor(record.file) == part; };
    const bool inUse = std::any_of(downloadTasks.begin(), downloadTasks.end(),
                                   [&usesIt](auto const& entry) { return usesIt(entry.second); }) ||
                       std::any_of(pendingStarts.begin(), pendingStarts.end(),
                                   [&usesIt](auto const& entry) { return usesIt(entry.second); });
    if (!inUse)
        part.deleteFile();
}

// --- progress ----------------------------------------------------------------------------------

void ApiClient::progress(juce::URL::DownloadTask* task, juce::int64 bytesDownloaded, juce::int64 totalLength)
{
    if (cancelled.load() || progressListeners.isEmpty())
        return;

    // An error page arriving is no progress of the asset.
    if (task->statusCode() < 200 || task->statusCode() > 299)
        return;

    if (!tryLockUnlessCancelled(transferMutex))
        return;

    if (auto found = downloadTasks.find(task); found != downloadTasks.end())
    {
        auto& record = found->second;
        record.progress =
            totalLength > 0 ? static_cast<float>(bytesDownloaded) / static_cast<float>(totalLength) : 0.0f;
        updateDownloadProgress(juce::Uuid(record.uuid), record.type, record.file);
    }

    transferMutex.unlock();
}

void ApiClient::updateDownloadProgress(juce::Uuid const& id, XferType type, juce::File const& file)
{
    double fraction = 0.0;
    if (downloadTasks.empty())
    {
        fraction = static_cast<double>(completedBytes) / static_cast<double>(completedBytes);
    }
    else
    {
        bool lengthUnknown = false;
        double done = 0.0, total = 0.0, progressSum = 0.0;
        for (auto const& entry : downloadTasks)
        {
            const auto& record = entry.second;
            lengthUnknown = lengthUnknown || record.totalBytes < 0;
            done += std::trunc(static_cast<double>(record.totalBytes) * record.progress);
            total += static_cast<double>(record.totalBytes);
            progressSum += record.progress;
        }

        fraction = lengthUnknown ? progressSum / static_cast<double>(downloadTasks.size())
                                 : (done + static_cast<double>(completedBytes)) /
                                       (total + static_cast<double>(completedBytes));
    }

    const auto value = progressScale * static_cast<float>(fraction) + progressOffset;
    if (std::isnan(value) || value < lastReportedProgress.load() + 0.005f)
        return;

    lastReportedProgress = value;
    if (AutoBroadcastXferScope::mcRef.load() > 0)
        PostNotifyProgressUpdate(id, file, type, Download, value);
}

// --- completion and retry ----------------------------------------------------------------------

bool ApiClient::completeAttempt(XFerTaskData const& record, bool ok, WebApiResult result)
{
    const auto part = partFileFor(record.file);
    const auto key = fileKey(record.file);
    bool retrying = false;

    if (ok)
    {
        const auto expected = expectedSizes.count(key) > 0 ? expectedSizes[key] : juce::int64(-1);

        if (needAssetDownloadRetry(record))
        {
            retrying = retryAssetDownload(record);
            ok = false;
            result = Results::downloadNotAnInstaller;
        }
        else if (expected >= 0 && part.getSize() != expected)
        {
            ok = false;
            result = Results::downloadIncomplete;
        }
        else if (!part.moveFileTo(record.file))
        {
            ok = false;
            result = Results::downloadNotWritten;
        }
    }

    if (!ok && !retrying)
        part.deleteFile();

    bool lastAttempt = true;
    if (auto found = transferRecords.find(record.uuid); found != transferRecords.end())
    {
        if (found->second.activeAttempts <= 1)
            transferRecords.erase(found);
        else
        {
            --found->second.activeAttempts;
            lastAttempt = false;
        }
    }

    if (retrying)
        return false;

    auto& outcome = transferOutcomes[record.uuid];
    outcome.result = result;
    const juce::Uuid id(record.uuid);

    if (ok)
    {
        completedBytes += record.file.getSize();
        updateDownloadProgress(id, record.type, record.file);
    }

    if (lastAttempt && outcome.endDeferred)
    {
        const auto ending = outcome;
        transferOutcomes.erase(record.uuid);
        if (ok && !cancelled.load())
            PostNotifyProgressUpdate(id, juce::File(), ending.type, ending.direction, 1.0f);
        PostNotifyXFerEnd(id, ending.type, ending.direction, result);
    }
    else if (!ok && lastAttempt && !cancelled.load() && AutoBroadcastXferScope::mcRef.load() > 0)
    {
        // A failed transfer ends now, with its failure; no final 100 % is reported for it.
        outcome.endPosted = true;
        PostNotifyXFerEnd(id, record.type, Download, result);
    }

    return lastAttempt;
}

bool ApiClient::needAssetDownloadRetry(XFerTaskData const& record)
{
    if (cancelled.load())
        return false;

    const auto part = partFileFor(record.file);
    const auto n = part.existsAsFile() ? juce::jmin(part.getSize(), juce::int64(400)) : juce::int64(0);
    if (record.totalBytes == 0 || n == 0)
        return true;

    juce::FileInputStream in(part);
    if (!in.openedOk())
        return true; // a file we cannot read back is no asset either

    std::vector<char> buffer(static_cast<size_t>(n) + 2, 0);
    in.read(buffer.data(), static_cast<int>(n));
    return std::string(buffer.data(), static_cast<size_t>(n)).rfind("<?xml ", 0) == 0;
}

bool ApiClient::retryAssetDownload(XFerTaskData const& record)
{
    const Lock transfer(transferMutex);
    const auto part = partFileFor(record.file);
    const auto key = fileKey(record.file);

    const auto found = fileAttempts.find(key);
    if (found == fileAttempts.end())
    {
        part.deleteFile();
        return false;
    }

    const int attempts = found->second++;
    part.deleteFile();
    if (attempts > 0)
        return false;

    const auto id = juce::Uuid(record.uuid);
    PostNotifyXferRetry(id, record.file, record.type, Download);

    const auto expected = expectedSizes.count(key) > 0 ? expectedSizes[key] : juce::int64(-1);
    // The pause before the second attempt is taken by its own attempt, not under these locks.
    return startDownload(record.url, id, record.type, record.file, expected, 500).isNotEmpty();
}

// --- cancelling and waiting --------------------------------------------------------------------

void ApiClient::SetXferCancelled(bool cancel)
{
    if (cancelled.exchange(cancel) == cancel || !cancel)
        return;

    std::vector<juce::File> partials;
    {
        const Lock completion(completionMutex);
        const Lock transfer(transferMutex);
        for (auto const& entry : downloadTasks)
            partials.push_back(partFileFor(entry.second.file));
        downloadTasks.clear();

        // A start still connecting drops its task (and file) by itself once the connect returns.
        pendingStarts.clear();
    }

    // Each running attempt ends its task; none of them waits for a lock held here.
    workers.stopJobs();

    for (auto const& file : partials)
        file.deleteFile();

    postDeferredEnds();
}

bool ApiClient::IsXferActive(bool includeScopes, juce::Uuid const& id) const
{
    if (includeScopes && AutoBroadcastXferScope::mcRef.load() > 0)
        return true;

    const Lock transfer(transferMutex);
    if (downloadTasks.empty() && pendingStarts.empty())
        return false;

    if (id.isNull())
        return true;

    const auto uuid = id.toDashedString();
    for (auto const& entry : downloadTasks)
        if (entry.second.uuid == uuid)
            return true;
    for (auto const& entry : pendingStarts)
        if (entry.second.uuid == uuid)
            return true;

    return false;
}

void ApiClient::WaitForXferCompletion()
{
    while (IsXferActive(false, juce::Uuid::null()) && !cancelled.load() && isSuccess(getLastResult()))
    {
        if (pz::App::MessageThread::isCurrent())
            juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
        else
            juce::Thread::sleep(100);
    }
}

bool ApiClient::waitForDownloadAttempts(int timeoutMs)
{
    return workers.waitForJobs(timeoutMs);
}

} // namespace pz::TNAPI
