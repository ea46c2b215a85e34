#pragma once

#include "app/JuceIncludes.h"

namespace pz::Utils::Networking
{

/** True when the public web root (of the web API client's addresses) answers 200: no redirects,
    5000 ms connection timeout. On a job of the program's workers, a stop request ends the probe at
    once (as unreachable). */
bool IsInternetReachable(bool = false);

/** The same probe of the given web root. */
bool IsReachable(juce::URL const& webRoot);

} // namespace pz::Utils::Networking
