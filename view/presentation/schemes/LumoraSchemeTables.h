#pragma once

#include "view/presentation/Palette.h"
#include "view/presentation/SchemeEntry.h"

#include <span>

namespace pz::View::Presentation::Schemes
{

/** The Lumora scheme's palette (133 entries) and colour-map rows (1,114 colour ids). */
class LumoraSchemeTables
{
public:
    static std::span<const Palette::Entry> palette();
    static std::span<const SchemeEntry> colourMap();
};

} // namespace pz::View::Presentation::Schemes
