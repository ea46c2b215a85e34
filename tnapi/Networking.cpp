#include "tnapi/Networking.h"

#include "app/Endpoints.h"

namespace pz::Utils::Networking
{

bool IsInternetReachable(bool)
{
    int status = -1;
    const auto options = juce::URL::InputStreamOptions(juce::URL::ParameterHandling::inAddress)
                             .withConnectionTimeoutMs(5000)
                             .withNumRedirectsToFollow(0)
                             .withStatusCode(&status);
    const auto stream = pz::App::Endpoints::current().webRoot.createInputStream(options);
    return stream != nullptr && status == 200;
}

} // namespace pz::Utils::Networking
