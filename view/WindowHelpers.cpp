/*
 * Switches a window's peer between full screen and its normal size.
 */
#include "view/WindowHelpers.h"

namespace pz::View
{

void WindowHelpers::toggleZoom(juce::ComponentPeer& peer)
{
    peer.setFullScreen(!peer.isFullScreen());
}

} // namespace pz::View
