#pragma once

#include "app/JuceIncludes.h"

namespace pz::View::Components
{

class Button;

/** What assistive technology is told about a button: a toggle button or a plain button, titled by
    the component's title or, without one, by the caption. It offers no actions of its own. */
class ButtonAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    explicit ButtonAccessibilityHandler(Button& button);

    juce::String getTitle() const override;

private:
    Button& button;
};

} // namespace pz::View::Components
