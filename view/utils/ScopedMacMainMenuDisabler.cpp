/*
 * On macOS captures the main-menu model and a copy of the extra application-menu items when
 * constructed; elsewhere both stay empty.
 */
#include "view/utils/ScopedMacMainMenuDisabler.h"

namespace pz::View::Utils
{

ScopedMacMainMenuDisabler::ScopedMacMainMenuDisabler()
{
#if JUCE_MAC
    mainMenu = juce::MenuBarModel::getMacMainMenu();
    // The optional stays empty when no extra items menu is set.
    if (const auto* extra = juce::MenuBarModel::getMacExtraAppleItemsMenu())
        extraAppleItems = *extra;
#endif
}

ScopedMacMainMenuDisabler::~ScopedMacMainMenuDisabler() = default;

} // namespace pz::View::Utils
