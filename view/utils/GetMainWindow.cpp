/*
 * Finds the main window by scanning the desktop's native windows, and hands out that window's
 * hooks.
 */
#include "view/utils/GetMainWindow.h"

#include "view/ComponentHooks.h"
#include "view/WindowStyle.h"

namespace pz::View::Utils
{

juce::Component* GetMainWindow()
{
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
    {
        auto* peer = juce::ComponentPeer::getPeer(i);
        // Null peers and pop-up peers are passed over.
        if (peer == nullptr || (peer->getStyleFlags() & WindowStyle::popup) != 0)
            continue;

        // Peer order decides: the first remaining peer whose component is a document window wins,
        // and any other component kind is skipped.
        if (auto* window = dynamic_cast<juce::DocumentWindow*>(&peer->getComponent()))
            return window;
    }

    return nullptr;
}

ComponentHooks* GetMainWindowHooks()
{
    return ComponentHooks::of(GetMainWindow());
}

} // namespace pz::View::Utils
