#pragma once

#include "app/JuceIncludes.h"
#include "view/PlixComponentT.h"
#include "view/enums/LayoutHint.h"

#include <map>

namespace pz::View::Components
{

/** Lines its children up in a row or a column with a gap before, between and after them. Fixed
    children keep their size along the layout direction; Fill children share what is left, within
    their size limits. Every child gets the panel's full extent across.

    The panel does not own its children. Hints are kept per child and dropped when the child leaves
    the panel or is deleted. A panel whose children were never added with AddComponent sizes its own
    height to its content. Nothing is laid out before the panel first sits in a window (onInit). */
class FlowLayoutPanelEx : public PlixComponentT<juce::Component>
{
public:
    enum Orientation : int
    {
        LeftToRight = 1,
        TopToBottom = 2
    };

    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;
        virtual void drawFlowLayoutPanelBackground(juce::Graphics&, FlowLayoutPanelEx&) {}
    };

    FlowLayoutPanelEx();
    ~FlowLayoutPanelEx() override;

    /** Records the child's hint unless it has one already, makes it visible and appends it. */
    void AddComponent(juce::Component& child, Enums::LayoutHint hint);

    /** Any value but LeftToRight lays out top to bottom. */
    void setOrientation(int newOrientation);
    int getOrientation() const noexcept { return orientation; }

    void setSpacing(int newSpacing);
    int getSpacing() const noexcept { return spacing; }

    /** The child's hint; a child without one counts as Fixed. */
    Enums::LayoutHint getHint(const juce::Component& child) const;
    size_t getNumHints() const noexcept { return hints.size(); }

    juce::String onInit() override;
    void childrenChanged() override;
    void resized() override;
    void childBoundsChanged(juce::Component* child) override;
    void paint(juce::Graphics& g) override;

    void layout();

private:
    struct HintEntry
    {
        juce::WeakReference<juce::Component> child;
        Enums::LayoutHint hint = Enums::LayoutHint::Fixed;
    };

    void purgeHints();
    void distributeFreeSpace(const juce::Array<juce::Component*>& fillChildren, int freeSpace) const;
    int extentOf(const juce::Component& child) const;
    void setExtent(juce::Component& child, int extent) const;

    int orientation = TopToBottom;
    int spacing = 2;
    bool inLayout = true;
    bool addedThroughAddComponent = false;
    std::map<const juce::Component*, HintEntry> hints;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FlowLayoutPanelEx)
};

} // namespace pz::View::Components
