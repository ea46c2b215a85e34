/*
 * Narrows a text's wrapping width in 10-pixel steps, staying above half the width and never adding
 * lines, to make its last two lines nearly equal. The first width that gives a ratio under 1.1
 * wins; otherwise the most even width seen is used.
 */
#include "view/presentation/BalancedTextLayout.h"

#include <limits>

namespace pz::View::Presentation
{

float BalancedTextLayout::lastLinesProportion(const juce::TextLayout& layout)
{
    const int count = layout.getNumLines();
    if (count < 2)
        return 1.0f;

    const auto last = layout.getLine(count - 1).getLineBoundsX().getLength();
    const auto previous = layout.getLine(count - 2).getLineBoundsX().getLength();
    const auto shortest = juce::jmin(last, previous);
    // Longer over shorter: lines of 180 and 60 give 3.0, and a zero-length line counts as
    // balanced.
    return shortest > 0.0f ? juce::jmax(last, previous) / shortest : 1.0f;
}

juce::TextLayout BalancedTextLayout::create(const juce::AttributedString& text, float maxWidth)
{
    juce::TextLayout layout;
    layout.createLayout(text, maxWidth);

    const int lines = layout.getNumLines();
    if (lines < 2)
        return layout;

    float bestWidth = maxWidth;
    float bestProportion = std::numeric_limits<float>::max();

    for (float width = maxWidth; width > maxWidth / 2.0f; width -= 10.0f)
    {
        layout.createLayout(text, width);
        if (layout.getNumLines() > lines)
            break;

        const auto proportion = lastLinesProportion(layout);
        if (proportion < 1.1f)
            return layout;

        if (proportion < bestProportion)
        {
            bestProportion = proportion;
            bestWidth = width;
        }
    }

    // The loop left the layout at its last tried width, so the best width is laid out again.
    layout.createLayout(text, bestWidth);
    return layout;
}

} // namespace pz::View::Presentation
