/*
 * Turns scheme rows into colours: resolve picks a row's colour by its kind, and makeColourMap
 * resolves every row against one palette into a map keyed by colour id.
 */
#include "view/presentation/SchemeEntry.h"

namespace pz::View::Presentation
{

juce::Colour SchemeEntry::resolve(const Palette& palette) const
{
    switch (kind)
    {
    case Kind::literal:
        return juce::Colour(argb);
    case Kind::palette:
        return juce::Colour(palette.GetColor(static_cast<Palette::Id>(paletteId)));
    case Kind::paletteWithAlpha:
        // withAlpha replaces the palette colour's alpha with amount, and withBrightness replaces
        // its brightness, so amount is the new value and not a change.
        return juce::Colour(palette.GetColor(static_cast<Palette::Id>(paletteId))).withAlpha(amount);
    case Kind::paletteWithBrightness:
        return juce::Colour(palette.GetColor(static_cast<Palette::Id>(paletteId))).withBrightness(amount);
    }

    // Reached only for a kind value outside the enum; such a row falls back to its literal ARGB.
    return juce::Colour(argb);
}

std::map<int, juce::Colour> SchemeEntry::makeColourMap(const Palette& palette,
                                                       std::span<const SchemeEntry> rows)
{
    std::map<int, juce::Colour> colours;

    // resolve runs before emplace for every row, so a repeated id whose palette id is missing
    // still throws; otherwise emplace leaves the first row's colour, e.g. rows (5, red) then (5,
    // blue) give 5 → red.
    for (const auto& row : rows)
        colours.emplace(row.colourId, row.resolve(palette));

    return colours;
}

} // namespace pz::View::Presentation
