#pragma once

#include "view/presentation/Palette.h"
#include "view/presentation/SchemeEntry.h"

#include <span>

namespace pz::View::Presentation::Schemes
{

/** The DravikClassic scheme's palette (155 entries) and colour-map rows (1,112 colour ids). */
class DravikClassicSchemeTables
{
public:
    static std::span<const Palette::Entry> palette();
    static std::span<const SchemeEntry> colourMap();
};

} // namespace pz::View::Presentation::Schemes
