#include "view/presentation/LookAndFeel.h"
#include "view/presentation/schemes/DarkSchemeTables.h"

namespace pz::View::Presentation
{

// Each stage is a function-local static of its own: a stage that throws is retried by the next call
// while the stages before it stay built, and concurrent first calls wait for one builder.
const LookAndFeel::ColourScheme& LookAndFeel::getDarkScheme()
{
    static const Palette palette(Schemes::DarkSchemeTables::palette());
    static const std::map<int, juce::Colour> colourMap =
        SchemeEntry::makeColourMap(palette, Schemes::DarkSchemeTables::colourMap());
    static const ColourScheme scheme = createColorScheme(colourMap);
    return scheme;
}

} // namespace pz::View::Presentation
