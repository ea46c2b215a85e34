#pragma once

#include "app/JuceIncludes.h"
#include "view/presentation/Palette.h"

#include <map>
#include <span>

namespace pz::View::Presentation
{

/** One row of a scheme's colour-map table: a colour id and where its colour comes from. A row is a
    fixed ARGB, a palette colour, a palette colour with its alpha replaced, or a palette colour with
    its brightness replaced. Tables are constexpr arrays of these. */
struct SchemeEntry
{
    enum class Kind
    {
        literal,
        palette,
        paletteWithAlpha,
        paletteWithBrightness
    };

    int colourId = 0;
    Kind kind = Kind::literal;
    int paletteId = 0;
    juce::uint32 argb = 0;
    float amount = 0.0f;

    static constexpr SchemeEntry literal(int colourId, juce::uint32 argb)
    {
        return {colourId, Kind::literal, 0, argb, 0.0f};
    }

    static constexpr SchemeEntry palette(int colourId, int paletteId)
    {
        return {colourId, Kind::palette, paletteId, 0, 0.0f};
    }

    static constexpr SchemeEntry alpha(int colourId, int paletteId, float alpha)
    {
        return {colourId, Kind::paletteWithAlpha, paletteId, 0, alpha};
    }

    static constexpr SchemeEntry brightness(int colourId, int paletteId, float brightness)
    {
        return {colourId, Kind::paletteWithBrightness, paletteId, 0, brightness};
    }

    /** The row's colour; palette rows look their colour up (std::out_of_range for a missing id). */
    juce::Colour resolve(const Palette& palette) const;

    /** Works the rows out in order into a colour map; a repeated colour id keeps its first row. */
    static std::map<int, juce::Colour> makeColourMap(const Palette& palette,
                                                     std::span<const SchemeEntry> rows);
};

} // namespace pz::View::Presentation
