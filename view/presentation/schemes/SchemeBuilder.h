#pragma once

#include "view/presentation/LookAndFeel.h"
#include "view/presentation/Palette.h"
#include "view/presentation/SchemeEntry.h"

#include <map>

namespace pz::View::Presentation::Schemes
{

/** The scheme made from a tables class (static palette() and colourMap()), built on the first call
    and the same object on every later one.

    Each stage is a function-local static of its own: a stage that throws is retried by the next call
    while the stages before it stay built, and concurrent first calls wait for one builder. Every
    tables class instantiates its own three statics. */
template <typename Tables> const LookAndFeel::ColourScheme& builtScheme()
{
    static const Palette palette(Tables::palette());
    static const std::map<int, juce::Colour> colourMap =
        SchemeEntry::makeColourMap(palette, Tables::colourMap());
    static const LookAndFeel::ColourScheme scheme = LookAndFeel::createColorScheme(colourMap);
    return scheme;
}

} // namespace pz::View::Presentation::Schemes
