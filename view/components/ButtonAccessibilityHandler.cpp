/*
 * Describes a Button to assistive technology, taking its role from buttonType and its title from
 * the component's title or, when that is empty, the caption.
 */
#include "view/components/ButtonAccessibilityHandler.h"

#include "view/components/Button.h"

namespace pz::View::Components
{

// The role is fixed here, so changing buttonType afterwards does not change it.
ButtonAccessibilityHandler::ButtonAccessibilityHandler(Button& buttonToDescribe)
    : juce::AccessibilityHandler(buttonToDescribe, buttonToDescribe.buttonType == ToggleButtonType
                                                       ? juce::AccessibilityRole::toggleButton
                                                       : juce::AccessibilityRole::button),
      button(buttonToDescribe)
{
}

juce::String ButtonAccessibilityHandler::getTitle() const
{
    const auto title = button.getTitle();
    return title.isNotEmpty() ? title : button.getButtonText();
}

} // namespace pz::View::Components
