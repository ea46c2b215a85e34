#include "tnapi/Networking.h"

#include "app/Workers.h"
#include "tnapi/ApiClient.h"

namespace pz::Utils::Networking
{

bool IsInternetReachable(bool)
{
    return IsReachable(pz::TNAPI::ApiClient::instance().GetEndpoints().webRoot);
}

bool IsReachable(juce::URL const& webRoot)
{
    juce::WebInputStream stream(webRoot, false);
    stream.withConnectionTimeout(5000).withNumRedirectsToFollow(0);

    bool connected = false;
    if (auto* job = pz::App::Workers::Job::current())
    {
        // Closing the connection is what ends a probe stuck on a silent server.
        const auto stop = job->onStop([&stream] { stream.cancel(); });
        if (job->shouldStop())
            return false;
        connected = stream.connect(nullptr);
        if (job->shouldStop())
            return false;
    }
    else
    {
        connected = stream.connect(nullptr);
    }

    // Only read once no stop request can close the stream any more.
    return connected && !stream.isError() && stream.getStatusCode() == 200;
}

} // namespace pz::Utils::Networking
