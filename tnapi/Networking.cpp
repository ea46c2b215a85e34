#include "tnapi/Networking.h"

#include "tnapi/ApiClient.h"
#include "tnapi/HttpTransport.h"

namespace pz::Utils::Networking
{

bool IsInternetReachable(bool)
{
    return IsReachable(pz::TNAPI::ApiClient::instance().GetEndpoints().webRoot);
}

bool IsReachable(juce::URL const& webRoot)
{
    // Only the status counts: the body is never read. On a job, a stop request ends the probe at
    // once (as unreachable).
    pz::TNAPI::HttpRequest request;
    request.url = webRoot;
    request.timeoutMs = 5000;
    request.maxRedirects = 0;

    const auto reply = pz::TNAPI::HttpTransport::probe(request);
    return reply.answered && reply.status == 200;
}

} // namespace pz::Utils::Networking
