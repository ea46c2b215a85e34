#pragma once

#include "app/JuceIncludes.h"

namespace pz::View
{

/** Ties the program's dialogs to its main window the way the window system knows such a tie (on
    X11 the dialog's WM_TRANSIENT_FOR names the main window). A window manager then keeps a tied
    dialog above the main window, also when the user brings the main window to the front, and lets
    other programs' windows cover both. The framework's X11 windows cannot float in place, so this is
    what keeps a modal dialog from falling behind the window whose clicks it blocks. Message thread
    only. */
class TransientWindows
{
public:
    /** Ties the window's native window to the main window's (Utils::GetMainWindow). Returns the main
        window's native handle when the tie is in place, null when there is nothing to tie to (no
        main window, the window is the main window or has no native window) or the window system
        refused. */
    static void* tieToMainWindow(juce::Component& window);

    /** Keeps a window that is no pop-up of the toolkit (a message box of the framework) tied to the
        main window for as long as it lives, through every native window it is given. */
    static void keepTied(juce::Component& window);
};

} // namespace pz::View
