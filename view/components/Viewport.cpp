#include "view/components/Viewport.h"

namespace pz::View::Components
{

Viewport::Viewport(const juce::String& name) : HookedComponentT<juce::Viewport>(name) {}

Viewport::~Viewport() = default;

void Viewport::recreateScrollbars()
{
    onScrollBarsRecreating();
    juce::Viewport::recreateScrollbars();
    onScrollBarsRecreated();
}

void Viewport::setScrollBarsShown(bool showVertical, bool showHorizontal, bool allowVertical,
                                  bool allowHorizontal)
{
    verticalWithoutBar = allowVertical;
    horizontalWithoutBar = allowHorizontal;
    juce::Viewport::setScrollBarsShown(showVertical, showHorizontal, allowVertical, allowHorizontal);
}

void Viewport::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The hook (and a modal component elsewhere) come first, as for every component of the program.
    if (!dispatchMouseWheelMove(*this, e, wheel))
        return;

    // The framework takes only gestures over the view itself (its scroll bars handle their own).
    if (e.eventComponent != this || !wheelMovesView(e, wheel))
    {
        juce::Viewport::mouseWheelMove(e, wheel);
        return;
    }

    onMouseWheelScrolling();
    juce::Viewport::mouseWheelMove(e, wheel);
    onMouseWheelScrolled();
}

bool Viewport::wheelMovesView(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The framework's own rules: a held modifier leaves the gesture to others; otherwise any
    // non-zero delta in a direction the view can scroll moves it by at least one pixel.
    if (e.mods.isAltDown() || e.mods.isCtrlDown() || e.mods.isCommandDown())
        return false;

    const bool vertical = verticalWithoutBar || getVerticalScrollBar().isVisible();
    const bool horizontal = horizontalWithoutBar || getHorizontalScrollBar().isVisible();
    const bool deltaX = wheel.deltaX != 0.0f;
    const bool deltaY = wheel.deltaY != 0.0f;

    if (deltaX && deltaY && horizontal && vertical)
        return true;

    if (horizontal && (deltaX || e.mods.isShiftDown() || !vertical))
        return deltaX || deltaY;

    return vertical && deltaY;
}

} // namespace pz::View::Components
