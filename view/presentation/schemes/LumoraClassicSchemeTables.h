#pragma once

#include "view/presentation/Palette.h"
#include "view/presentation/SchemeEntry.h"

#include <span>

namespace pz::View::Presentation::Schemes
{

/** The LumoraClassic scheme's palette (152 entries) and colour-map rows (1,114 colour ids). */
class LumoraClassicSchemeTables
{
public:
    static std::span<const Palette::Entry> palette();
    static std::span<const SchemeEntry> colourMap();
};

} // namespace pz::View::Presentation::Schemes
