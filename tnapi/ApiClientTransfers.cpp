// The web API client's transfer notifications: the posts to the transfer listeners, the ends of
// transfers, and the broadcast scopes that begin and end them.

#include "tnapi/ApiClient.h"

#include <algorithm>

namespace pz::TNAPI
{

namespace
{
using Lock = std::lock_guard<std::recursive_mutex>;
} // namespace

std::atomic<int> ApiClient::AutoBroadcastXferScope::mcRef{0};

// --- notifications -----------------------------------------------------------------------------

void ApiClient::PostNotifyProgressUpdate(juce::Uuid const& id, juce::File const& file, XferType type,
                                         XferDirection direction, float value)
{
    workers.post(
        [this, id, file, type, direction, value]
        {
            bool cancel = cancelled.load();
            const auto capped = juce::jmin(value, 1.0f);
            progressListeners.call([&](ITNAPIProgressListener& l)
                                   { l.XferProgress(id, file, type, direction, capped, cancel); });
            if (cancel)
                SetXferCancelled(true);
        });
}

void ApiClient::PostNotifyXFerBegin(juce::Uuid id, XferType type, XferDirection direction)
{
    workers.post(
        [this, id, type, direction]
        { progressListeners.call([&](ITNAPIProgressListener& l) { l.XferBegin(id, type, direction); }); });
}

void ApiClient::PostNotifyXferRetry(juce::Uuid const& id, juce::File const& file, XferType type,
                                    XferDirection direction)
{
    workers.post(
        [this, id, file, type, direction]
        {
            bool cancel = cancelled.load();
            progressListeners.call([&](ITNAPIProgressListener& l)
                                   { l.XferRetry(id, file, type, direction, cancel); });
            if (cancel)
                SetXferCancelled(true);
        });
}

void ApiClient::PostNotifyXFerEnd(juce::Uuid id, XferType type, XferDirection direction, WebApiResult result)
{
    workers.post(
        [this, id, type, direction, result]
        {
            const bool wasCancelled = cancelled.load();
            progressListeners.call([&](ITNAPIProgressListener& l)
                                   { l.XferEnd(id, type, direction, wasCancelled, result); });
            if (wasCancelled)
                SetXferCancelled(true);
        });
}

void ApiClient::endTransfer(juce::Uuid const& id, XferType type, XferDirection direction)
{
    bool known = false;
    TransferOutcome outcome;
    {
        const Lock transfer(transferMutex);
        const auto uuid = id.toDashedString();
        const auto running = [&uuid](auto const& entries)
        {
            return std::any_of(entries.begin(), entries.end(),
                               [&uuid](auto const& entry) { return entry.second.uuid == uuid; });
        };

        if (!cancelled.load() && (running(downloadTasks) || running(pendingStarts)))
        {
            // Ended by its download instead, with the download's outcome.
            auto& deferred = transferOutcomes[uuid];
            deferred.endDeferred = true;
            deferred.type = type;
            deferred.direction = direction;
            lastReportedProgress = 0.0f;
            return;
        }

        if (const auto found = transferOutcomes.find(uuid); found != transferOutcomes.end())
        {
            known = true;
            outcome = found->second;
            transferOutcomes.erase(found);
        }
    }

    lastReportedProgress = 0.0f;
    if (known && outcome.endPosted)
        return;

    const auto result = known ? outcome.result : getLastResult();
    if (Results::isSuccess(result) && !cancelled.load())
        PostNotifyProgressUpdate(id, juce::File(), type, direction, 1.0f);

    PostNotifyXFerEnd(id, type, direction, result);
}

// --- transfer scopes ---------------------------------------------------------------------------

ApiClient::AutoBroadcastXferScope::AutoBroadcastXferScope(juce::Uuid uuid, XferType t, XferDirection d)
    : type(t), direction(d), id(uuid)
{
    if (mcRef.fetch_add(1) == 0)
        ApiClient::instance().PostNotifyXFerBegin(id, type, direction);
}

ApiClient::AutoBroadcastXferScope::~AutoBroadcastXferScope()
{
    if (mcRef.fetch_sub(1) == 1)
        ApiClient::instance().endTransfer(id, type, direction);
}

void ApiClient::postDeferredEnds()
{
    std::vector<std::pair<juce::Uuid, TransferOutcome>> ending;
    {
        const Lock transfer(transferMutex);
        for (auto it = transferOutcomes.begin(); it != transferOutcomes.end();)
        {
            if (it->second.endDeferred)
            {
                ending.emplace_back(juce::Uuid(it->first), it->second);
                it = transferOutcomes.erase(it);
            }
            else
                ++it;
        }
    }

    for (auto const& [id, outcome] : ending)
        PostNotifyXFerEnd(id, outcome.type, outcome.direction, outcome.result);
}

} // namespace pz::TNAPI
