#pragma once

namespace pz::Utils::Networking
{

/** True when the public web root answers 200 (no redirects, 5000 ms connection timeout). */
bool IsInternetReachable(bool = false);

} // namespace pz::Utils::Networking
