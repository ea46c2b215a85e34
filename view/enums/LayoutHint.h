#pragma once

namespace pz::View::Enums
{

/** How a child of a flow layout panel is sized along the layout direction. */
enum class LayoutHint : int
{
    /** Keeps its own size. */
    Fixed = 0,
    /** Takes a share of the free space. */
    Fill = 1
};

} // namespace pz::View::Enums
