#pragma once

namespace pz::View
{

/** The program's additions to the framework's peer style flags. */
struct WindowStyle
{
    /** A window of its own even when a parent window is given; kept above the program's other
        windows while the program is in front. */
    static constexpr int popup = 1 << 20;

    /** A native title bar that shows only its buttons (macOS only; ignored elsewhere). */
    static constexpr int titleBarButtonsOnly = 1 << 22;
};

} // namespace pz::View
