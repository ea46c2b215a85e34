#pragma once

#include "app/JuceIncludes.h"

#include <optional>

namespace pz::View::Utils
{

/** Held by a modal dialog while it is modal: it keeps the application's main-menu model (macOS;
    null elsewhere) and a copy of the extra application-menu items as they were when the dialog
    went modal. It changes nothing while it lives and restores nothing when it goes. */
class ScopedMacMainMenuDisabler
{
public:
    ScopedMacMainMenuDisabler();
    ~ScopedMacMainMenuDisabler();

    juce::MenuBarModel* getMainMenu() const noexcept { return mainMenu; }
    const std::optional<juce::PopupMenu>& getExtraAppleItems() const noexcept { return extraAppleItems; }

private:
    juce::MenuBarModel* mainMenu = nullptr;
    std::optional<juce::PopupMenu> extraAppleItems;

    JUCE_DECLARE_NON_COPYABLE(ScopedMacMainMenuDisabler)
};

} // namespace pz::View::Utils
