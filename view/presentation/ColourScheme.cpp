/*
 * Stores colours by id in a sorted map. Unknown ids read as transparent black, setUIColour ignores
 * negative ids, and fromEntries copies every entry unchanged.
 */
#include "view/presentation/ColourScheme.h"

namespace pz::View::Presentation
{

juce::Colour ColourScheme::getUIColour(int id) const
{
    const auto found = colours.find(id);
    return found != colours.end() ? found->second : juce::Colour();
}

void ColourScheme::setUIColour(int id, juce::Colour colour)
{
    if (id < 0)
        return;

    colours.insert_or_assign(id, colour);
}

ColourScheme ColourScheme::fromEntries(const Entries& entries)
{
    ColourScheme scheme;
    scheme.colours = entries;
    return scheme;
}

} // namespace pz::View::Presentation
