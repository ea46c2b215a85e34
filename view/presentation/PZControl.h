#pragma once

namespace pz::View::Presentation
{

/** The kind of control the styled drawing draws; it only selects the default indicator. */
enum PZControlType : int
{
    PZLabelControl = 1,
    PZButtonContentControl = 2,
    PZDropDownControl = 3,
    PZCornerMenuControl = 5,
    PZComboBoxControl = 10
};

/** A control's state for the styled drawing: one check part (off or on) plus exactly one of normal,
    mouse over, mouse down and disabled. Styles are looked up by the whole value. */
enum PZControlState : int
{
    PZStateOff = 0x01,
    PZStateOn = 0x02,
    PZStateCheckMask = 0x3f,
    PZStateNormal = 0x80,
    PZStateMouseOver = 0x100,
    PZStateMouseDown = 0x200,
    PZStateDisabled = 0x400
};

constexpr PZControlState operator|(PZControlState a, PZControlState b) noexcept
{
    return static_cast<PZControlState>(static_cast<int>(a) | static_cast<int>(b));
}

constexpr PZControlState operator&(PZControlState a, PZControlState b) noexcept
{
    return static_cast<PZControlState>(static_cast<int>(a) & static_cast<int>(b));
}

} // namespace pz::View::Presentation
