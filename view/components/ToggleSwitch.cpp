/*
 * Keeps a switch-class button at its stored switch size, recentred in whatever bounds it is given.
 */
#include "view/components/ToggleSwitch.h"

namespace pz::View::Components
{

ToggleSwitch::ToggleSwitch()
{
    SetClass(SwitchButton);
    setColour(backgroundOnColourId, juce::Colour(onColour));
    setSize(switchWidth, switchHeight);
}

ToggleSwitch::~ToggleSwitch() = default;

void ToggleSwitch::setSwitchSize(int width, int height)
{
    switchWidth = width;
    switchHeight = height;
    setSize(width, height);
}

void ToggleSwitch::resized()
{
    Button::resized();

    const auto area = getBounds();
    // Bounds of 100 by 40 at (0, 0) with a 38 by 22 switch give (31, 9, 38, 22).
    setBounds(area.getX() + (area.getWidth() - switchWidth) / 2,
              area.getY() + (area.getHeight() - switchHeight) / 2, switchWidth, switchHeight);
}

} // namespace pz::View::Components
