/*
 * Keeps a scheme's source colours in an ordered map from palette id to ARGB, filled once when the
 * palette is built.
 */
#include "view/presentation/Palette.h"

namespace pz::View::Presentation
{

Palette::Palette(const std::initializer_list<Entry>& entries)
    : Palette(std::span<const Entry>(entries.begin(), entries.size()))
{
}

Palette::Palette(std::span<const Entry> entries)
{
    // emplace ignores an id that is already present.
    for (const auto& [id, argb] : entries)
        colours.emplace(id, argb);
}

unsigned int Palette::GetColor(Id id) const
{
    return colours.at(static_cast<int>(id));
}

} // namespace pz::View::Presentation
