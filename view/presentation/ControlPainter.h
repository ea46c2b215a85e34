#pragma once

#include "app/JuceIncludes.h"
#include "view/presentation/PZControl.h"

#include <optional>
#include <string>

namespace pz::View::Utils
{
class IDpi;
} // namespace pz::View::Utils

namespace pz::View::Presentation
{

class LookAndFeel;

/** The styled drawing of controls that carry a style id, on behalf of a look and feel: the whole
    control from its style, the state colour rule, and titles with texts. */
class ControlPainter
{
public:
    static void drawControl(const LookAndFeel& lf, juce::Graphics& g, const Utils::IDpi& dpi,
                            PZControlType type, const juce::Rectangle<float>& bounds,
                            const juce::Colour& colour, juce::Drawable* image, const std::string& title,
                            const std::string& text, int styleId, PZControlState state,
                            juce::Button::ConnectedEdgeFlags edges);

    static void drawLabel(const LookAndFeel& lf, juce::Graphics& g, const juce::Label& label);

    static void drawTitleAndText(const LookAndFeel& lf, juce::Graphics& g, const Utils::IDpi& dpi,
                                 const juce::String& title, const juce::String& text,
                                 juce::Rectangle<float> area, int fontId,
                                 std::optional<juce::Justification> justification, const juce::Colour& colour,
                                 std::optional<bool> singleLine,
                                 std::optional<const juce::Colour> titleColour,
                                 std::optional<juce::Justification> titleJustification);

    static juce::Colour controlColour(PZControlState state, const juce::Colour& base,
                                      const std::optional<int>& colourId);

    /** Disabled, else mouse down, else mouse over (each on the component or a child), else normal;
        plus the check part. */
    static PZControlState stateOf(const juce::Component& component, bool on);

    /** The side of a control's image: between 0.9 and 0.55 of the control's smaller side. */
    static float imageSide(const juce::Rectangle<float>& bounds, const Utils::IDpi& dpi);

    /** A colour of the default look and feel; an id it does not define gives opaque red. */
    static juce::Colour defaultLookAndFeelColour(int colourId);
};

} // namespace pz::View::Presentation
