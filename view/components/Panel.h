#pragma once

#include "app/JuceIncludes.h"
#include "view/PlixComponentT.h"

namespace pz::View::Components
{

/** A plain own view that fills itself with the panel background colour of its look and feel. */
class Panel : public PlixComponentT<juce::Component>
{
public:
    enum ColourIds : int
    {
        backgroundColourId = 0x30000100
    };

    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;
        virtual void drawPanelBackground(juce::Graphics&, Panel&) = 0;
    };

    Panel();
    ~Panel() override;

    void paint(juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Panel)
};

} // namespace pz::View::Components
