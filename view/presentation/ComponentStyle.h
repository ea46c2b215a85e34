#pragma once

#include "app/JuceIncludes.h"

#include <optional>

namespace pz::View::Presentation::ComponentStyle
{

/** How the styled drawing draws a control in one state. Every field may be left empty; the
    default style (all empty) draws with the caller's colour, a padding of 5 and the control type's
    default indicator. */
struct Style
{
    /** Colour ids are looked up on the default look and feel; 0 counts as empty. */
    std::optional<int> borderColourId;
    std::optional<int> backgroundColourId;
    std::optional<int> foregroundColourId;
    std::optional<juce::BorderSize<float>> border;
    std::optional<int> fontId;
    std::optional<juce::Justification> justification;
    /** 0 none, 1 chevron 12, 2 chevron 7, 3 corner mark, 4 down arrow 14. */
    std::optional<int> indicator;
    std::optional<juce::BorderSize<float>> padding;
    std::optional<int> indicatorColourId;
    /** 1 draws the background as a circle. */
    std::optional<int> shape;
    bool alwaysShowImage = false;
    bool hideImage = false;
    std::optional<bool> singleLine;
};

} // namespace pz::View::Presentation::ComponentStyle
