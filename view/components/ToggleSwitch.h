#pragma once

#include "view/components/Button.h"

namespace pz::View::Components
{

/** An on/off switch: a switch-class button that always keeps its switch size, centred in whatever
    bounds it is given. */
class ToggleSwitch : public Button
{
public:
    ToggleSwitch();
    ~ToggleSwitch() override;

    /** Stores the size and resizes the switch to it at its current position. */
    void setSwitchSize(int width, int height);
    int getSwitchWidth() const noexcept { return switchWidth; }
    int getSwitchHeight() const noexcept { return switchHeight; }

    void resized() override;

    static constexpr juce::uint32 onColour = 0xff33affe;

private:
    int switchWidth = 38;
    int switchHeight = 22;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToggleSwitch)
};

} // namespace pz::View::Components
