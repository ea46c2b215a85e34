#pragma once

#include "view/presentation/PlixSharedLookAndFeel.h"

#include <map>

namespace QDR::Presentation
{

/** The program's own look and feel: the shared look and feel with the program's dark colours for
    scheme 0 (the only scheme the program uses), seven entries laid over the shared colour map, and
    plain rounded bubbles without an arrow. Creating it makes it the framework's default look and
    feel; destroying it stops that again. */
class QDRLookAndFeel : public pz::View::Presentation::PlixSharedLookAndFeel
{
public:
    QDRLookAndFeel();
    ~QDRLookAndFeel() override;

    void drawBubble(juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Point<float>& tip,
                    const juce::Rectangle<float>& body) override;

    /** The framework's message box, on the ground of the program's own dialogs. */
    juce::AlertWindow* createAlertWindow(const juce::String& title, const juce::String& message,
                                         const juce::String& button1, const juce::String& button2,
                                         const juce::String& button3, juce::MessageBoxIconType iconType,
                                         int numButtons, juce::Component* associatedComponent) override;

    /** Scheme 0 is the program's own table, built once; other ids are the shared look and feel's. */
    const ColourScheme& getColorScheme(ColorSchemeId id) const override;
    std::map<int, juce::Colour> getColorMap(const ColourScheme& scheme) const override;

    /** The program's scheme-0 table, colour id to ARGB. */
    static const std::map<int, juce::uint32>& darkTable();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QDRLookAndFeel)
};

} // namespace QDR::Presentation
