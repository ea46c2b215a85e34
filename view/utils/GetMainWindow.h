#pragma once

#include "app/JuceIncludes.h"

namespace pz::View
{
class ComponentHooks;
}

namespace pz::View::Utils
{

/** The program's main window: the first document window among the desktop's native windows that
    is not a pop-up (dialogs and the toolkit's own windows are created as pop-ups, so a dialog that
    was opened or brought to the front later is never taken for it). Null when there is none.
    Message boxes and dialogs use it as their parent and give the focus back to it. */
juce::Component* GetMainWindow();

/** The hooks of the main window, through which views pass on presses that move the window; null
    when there is no main window. */
ComponentHooks* GetMainWindowHooks();

} // namespace pz::View::Utils
