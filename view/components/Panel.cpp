/*
 * Paints nothing itself: the look and feel draws the background when it implements
 * Panel::LookAndFeelMethods.
 */
#include "view/components/Panel.h"

namespace pz::View::Components
{

Panel::Panel() = default;
Panel::~Panel() = default;

void Panel::paint(juce::Graphics& g)
{
    if (auto* methods = dynamic_cast<LookAndFeelMethods*>(&getLookAndFeel()))
        methods->drawPanelBackground(g, *this);
}

} // namespace pz::View::Components
