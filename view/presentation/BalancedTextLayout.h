#pragma once

#include "app/JuceIncludes.h"

namespace pz::View::Presentation
{

/** Text laid out with balanced line lengths: of the widths from the full width down to half of it,
    in steps of 10, the one whose last two lines come closest to the same length, without adding
    lines. (The framework's own balancing in this version keeps the least balanced width.) */
class BalancedTextLayout
{
public:
    static juce::TextLayout create(const juce::AttributedString& text, float maxWidth);

    /** The longer of the last two lines over the shorter; 1 for a single line. */
    static float lastLinesProportion(const juce::TextLayout& layout);
};

} // namespace pz::View::Presentation
