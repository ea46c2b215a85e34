#pragma once

#include "app/JuceIncludes.h"

#include <memory>

namespace pz::View::Presentation
{

class LookAndFeel;

/** The shared look of the framework's combo boxes, on behalf of the shared look and feel. */
class ComboBoxPainter
{
public:
    /** A box with a style id by the styled drawing; any other as a rounded fill (square inside a
        property panel) that darkens under the mouse, with the chevron on the right. */
    static void drawBox(const LookAndFeel& lf, juce::Graphics& g, int width, int height, juce::ComboBox& box);

    static void drawTextWhenNothingSelected(juce::Graphics& g, juce::ComboBox& box, juce::Label& label);

    /** The fill of a box that is not styled, in its state. */
    static juce::Colour fillColour(juce::ComboBox& box);

    /** The arrow: the downward chevron that the up-chevron button preset shows when toggled on. */
    static std::shared_ptr<juce::Drawable> arrowImage();

    static bool isStyled(const juce::Component& component);
};

} // namespace pz::View::Presentation
