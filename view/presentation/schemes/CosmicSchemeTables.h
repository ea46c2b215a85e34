#pragma once

#include "view/presentation/Palette.h"
#include "view/presentation/SchemeEntry.h"

#include <span>

namespace pz::View::Presentation::Schemes
{

/** The Cosmic scheme's palette (82 entries) and colour-map rows (1,113 colour ids). */
class CosmicSchemeTables
{
public:
    static std::span<const Palette::Entry> palette();
    static std::span<const SchemeEntry> colourMap();
};

} // namespace pz::View::Presentation::Schemes
