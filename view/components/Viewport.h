#pragma once

#include "app/JuceIncludes.h"
#include "view/HookedComponentT.h"

namespace pz::View::Components
{

/** The base of the program's scroll views: a framework viewport with the component hooks and four
    notifications, each doing nothing unless a subclass makes it:

    - onScrollBarsRecreating / onScrollBarsRecreated: just before the two scroll bars are deleted
      and made again, and just after the new ones are added. The framework makes the first pair
      in its own constructor, before any subclass exists; a subclass that supplies bars of its own
      (createScrollBarComponent) calls recreateScrollbars from its constructor and is told then.
    - onMouseWheelScrolling / onMouseWheelScrolled: just before a wheel gesture moves the viewed
      component and just after (at the end of its range the view still takes the gesture, and the
      position stays). A gesture the view cannot use (a modifier key held, nothing to scroll in its
      direction) tells nothing and travels on to the ancestors. */
class Viewport : public HookedComponentT<juce::Viewport>
{
public:
    explicit Viewport(const juce::String& name = {});
    ~Viewport() override;

    virtual void onScrollBarsRecreating() {}
    virtual void onScrollBarsRecreated() {}
    virtual void onMouseWheelScrolling() {}
    virtual void onMouseWheelScrolled() {}

    /** Deletes the scroll bars and makes them again, between the two notifications. */
    void recreateScrollbars();

    /** As the framework's. Whether the view may scroll without a visible bar decides whether a
        wheel gesture moves it, so it is set through here. */
    void setScrollBarsShown(bool showVerticalScrollbarIfNeeded, bool showHorizontalScrollbarIfNeeded,
                            bool allowVerticalScrollingWithoutScrollbar = false,
                            bool allowHorizontalScrollingWithoutScrollbar = false);

    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    /** Whether the framework's wheel handling will move the viewed component for this gesture. */
    bool wheelMovesView(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel);

    bool verticalWithoutBar = false;
    bool horizontalWithoutBar = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Viewport)
};

} // namespace pz::View::Components
