/*
 * Offers two ways to send one request, both through a `CurlTransfer`, and returns the outcome as
 * an `HttpResponse`. `send` collects the reply's body, stopping at the request's `maxBodyBytes`,
 * and reserves room once from the announced length. `probe` ends the transfer as soon as a final
 * reply head has arrived, since it needs only the status. In both, `cancelled` reflects a stop
 * request of the calling job.
 */
#include "tnapi/HttpTransport.h"

#include "tnapi/CurlTransfer.h"

namespace pz::TNAPI
{

namespace
{
// Room reserved at once for an announced body; larger bodies grow as they arrive.
constexpr juce::int64 maxReservedBytes = 64 * 1024 * 1024;
} // namespace

HttpResponse HttpTransport::send(HttpRequest const& request)
{
    HttpResponse response;
    CurlTransfer transfer(request);
    bool reserved = false;
    transfer.onBody = [&](const char* data, std::size_t size)
    {
        const auto limit = request.maxBodyBytes;
        // The limit is checked before appending. With a limit of 1000 and 900 bytes held, a
        // 200-byte piece sets `tooLarge`, and the false return ends the transfer as an error.
        if (limit > 0 && response.body.size() + size > limit)
        {
            response.tooLarge = true;
            return false;
        }

        // Room is reserved once, on the first piece, when the length is known. The size is capped
        // by the limit and by 64 MiB, and an unannounced length (-1) reserves nothing.
        if (!reserved)
        {
            reserved = true;
            auto announced = transfer.contentLength();
            if (limit > 0)
                announced = juce::jmin(announced, static_cast<juce::int64>(limit));
            if (announced > 0)
                response.body.reserve(static_cast<std::size_t>(juce::jmin(announced, maxReservedBytes)));
        }
        response.body.append(data, size);
        return true;
    };

    const auto result = transfer.perform();
    response.status = transfer.status();
    response.cancelled = transfer.wasStopped();
    // A body cut short by `tooLarge` never counts as answered, even though a status arrived.
    response.answered = result == CURLE_OK && response.status > 0 && !response.tooLarge;
    response.error = transfer.describe(result);
    return response;
}

HttpResponse HttpTransport::probe(HttpRequest const& request)
{
    HttpResponse response;
    CurlTransfer transfer(request);
    bool headEnded = false;
    transfer.onHead = [&headEnded]
    {
        headEnded = true;
        return false; // the status is all a probe wants
    };

    const auto result = transfer.perform();
    response.status = transfer.status();
    response.cancelled = transfer.wasStopped();
    // A false from `onHead` makes libcurl report an error, so `headEnded` is what marks a probe
    // answered. A stopped probe never counts as answered.
    response.answered = !response.cancelled && (headEnded || result == CURLE_OK) && response.status > 0;
    if (!response.answered)
        response.error = transfer.describe(result);
    return response;
}

} // namespace pz::TNAPI
