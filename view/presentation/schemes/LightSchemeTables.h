#pragma once

#include "view/presentation/Palette.h"
#include "view/presentation/SchemeEntry.h"

#include <span>

namespace pz::View::Presentation::Schemes
{

/** The Light scheme's palette (82 entries) and colour-map rows (1,117 colour ids). */
class LightSchemeTables
{
public:
    static std::span<const Palette::Entry> palette();
    static std::span<const SchemeEntry> colourMap();
};

} // namespace pz::View::Presentation::Schemes
