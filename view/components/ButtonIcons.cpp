/*
 * Maps the chevron and edge-arrow button classes to pairs of embedded SVG icons, and gives the
 * accent symbol. forClass scans a small fixed table in order and gives nothing for any class that
 * is not in it.
 */
#include "view/components/ButtonIcons.h"

#include <StowportBinaryData.h>

namespace pz::View::Components
{

namespace
{
using Resource = ButtonIcons::Resource;

// Each resource is only a pointer and byte count into the generated binary data; nothing is parsed
// here.
const Resource chevronRight{StowportBinaryData::buttonchevronright_svg,
                            StowportBinaryData::buttonchevronright_svgSize};
const Resource chevronLeft{StowportBinaryData::buttonchevronleft_svg,
                           StowportBinaryData::buttonchevronleft_svgSize};
const Resource chevronUp{StowportBinaryData::buttonchevronup_svg,
                         StowportBinaryData::buttonchevronup_svgSize};
const Resource chevronDown{StowportBinaryData::buttonchevrondown_svg,
                           StowportBinaryData::buttonchevrondown_svgSize};
const Resource edgeArrowLeft{StowportBinaryData::buttonedgearrowleft_svg,
                             StowportBinaryData::buttonedgearrowleft_svgSize};
const Resource edgeArrowRight{StowportBinaryData::buttonedgearrowright_svg,
                              StowportBinaryData::buttonedgearrowright_svgSize};
const Resource edgeArrowUp{StowportBinaryData::buttonedgearrowup_svg,
                           StowportBinaryData::buttonedgearrowup_svgSize};
const Resource edgeArrowDown{StowportBinaryData::buttonedgearrowdown_svg,
                             StowportBinaryData::buttonedgearrowdown_svgSize};

// The class numbers are plain ints that must match the ButtonClass values 10 to 15.
struct Row
{
    int buttonClass;
    ButtonIcons::Pair icons;
};

// Normal icon while off, toggled icon while on.
const Row rows[]{
    {10, {chevronRight, chevronDown}},     {11, {chevronLeft, chevronRight}},
    {12, {chevronRight, chevronLeft}},     {13, {chevronUp, chevronDown}},
    {14, {edgeArrowLeft, edgeArrowRight}}, {15, {edgeArrowUp, edgeArrowDown}},
};
} // namespace

// For example, 11 gives chevron left while off and chevron right while on; 0 or 16 gives nullopt.
std::optional<ButtonIcons::Pair> ButtonIcons::forClass(int buttonClass)
{
    for (const auto& row : rows)
        if (row.buttonClass == buttonClass)
            return row.icons;

    return std::nullopt;
}

ButtonIcons::Resource ButtonIcons::accentSymbol()
{
    // Built on each call; the accent symbol has no toggled counterpart.
    return {StowportBinaryData::buttonaccentsymbol_svg, StowportBinaryData::buttonaccentsymbol_svgSize};
}

} // namespace pz::View::Components
