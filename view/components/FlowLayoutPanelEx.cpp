/*
 * Arranges a panel's children along one axis. layout adds up the extents of the Fixed children. It
 * gives the remaining space, less the gaps before, between and after the children, to the Fill
 * children in rounds, within their hooked size limits. It then places the children in order,
 * stretched across the panel. Hints live in a map keyed by child address, each holding a weak
 * reference that purgeHints checks. inLayout starts true, so layout does nothing until onInit
 * clears it.
 */
#include "view/components/FlowLayoutPanelEx.h"

#include "view/ComponentHooks.h"

#include <limits>
#include <vector>

namespace pz::View::Components
{

namespace
{
struct Limits
{
    int minimum = 0;
    int maximum = std::numeric_limits<int>::max();
};

// A child without hooks, or with a limit left unset, is bounded by 0 and the int maximum.
Limits limitsAlong(const juce::Component& child, bool row)
{
    Limits result;

    if (const auto* hooks = ComponentHooks::of(&child))
    {
        const auto& limits = hooks->getSizeLimits();
        const auto& minimum = row ? limits.minimumWidth : limits.minimumHeight;
        const auto& maximum = row ? limits.maximumWidth : limits.maximumHeight;
        result.minimum = minimum.value_or(0);
        result.maximum = maximum.value_or(std::numeric_limits<int>::max());
    }

    return result;
}
} // namespace

FlowLayoutPanelEx::FlowLayoutPanelEx()
{
    setAccessible(false);
}

FlowLayoutPanelEx::~FlowLayoutPanelEx() = default;

void FlowLayoutPanelEx::AddComponent(juce::Component& child, Enums::LayoutHint hint)
{
    // Purged first so that a stale entry at the same address cannot block emplace, which never
    // replaces an existing key.
    purgeHints();
    hints.emplace(&child, HintEntry{&child, hint});
    // Once this is set, the panel stops sizing its own height to its content.
    addedThroughAddComponent = true;
    addAndMakeVisible(child);
}

void FlowLayoutPanelEx::setOrientation(int newOrientation)
{
    if (orientation == newOrientation)
        return;

    orientation = newOrientation;
    layout();
}

void FlowLayoutPanelEx::setSpacing(int newSpacing)
{
    if (spacing == newSpacing)
        return;

    spacing = newSpacing;
    layout();
}

Enums::LayoutHint FlowLayoutPanelEx::getHint(const juce::Component& child) const
{
    const auto found = hints.find(&child);
    // An entry whose weak reference is dead or points to another component also counts as Fixed.
    if (found == hints.end() || found->second.child.get() != &child)
        return Enums::LayoutHint::Fixed;

    return found->second.hint;
}

juce::String FlowLayoutPanelEx::onInit()
{
    // This is the only place inLayout is cleared; earlier calls to layout return at once.
    inLayout = false;
    layout();
    return {};
}

void FlowLayoutPanelEx::childrenChanged()
{
    purgeHints();
    layout();
}

void FlowLayoutPanelEx::resized()
{
    layout();
}

void FlowLayoutPanelEx::childBoundsChanged(juce::Component*)
{
    layout();
}

void FlowLayoutPanelEx::paint(juce::Graphics& g)
{
    if (auto* methods = dynamic_cast<LookAndFeelMethods*>(&getLookAndFeel()))
        methods->drawFlowLayoutPanelBackground(g, *this);
}

void FlowLayoutPanelEx::purgeHints()
{
    // A child that left the panel or was deleted must not lend its hint to a later component that
    // happens to get the same address.
    std::erase_if(hints,
                  [this](const auto& item)
                  {
                      auto* child = item.second.child.get();
                      return child == nullptr || child->getParentComponent() != this;
                  });
}

void FlowLayoutPanelEx::layout()
{
    if (inLayout)
        return;

    // Keeps the setBounds calls below from re-entering through resized or childBoundsChanged.
    const juce::ScopedValueSetter<bool> guard(inLayout, true);

    const bool row = orientation == LeftToRight;
    const int n = getNumChildComponents();
    const int available = row ? getWidth() : getHeight();

    juce::Array<juce::Component*> fillChildren;
    int fixedExtent = 0;

    for (auto* child : getChildren())
    {
        if (getHint(*child) == Enums::LayoutHint::Fill)
            fillChildren.add(child);
        else
            fixedExtent += extentOf(*child);
    }

    if (!fillChildren.isEmpty())
        distributeFreeSpace(fillChildren, available - fixedExtent - (n + 1) * spacing);

    // Positions start at one gap and step by extent plus gap, so position ends as the content plus
    // every gap, including the trailing one.
    int position = spacing;
    for (auto* child : getChildren())
    {
        if (row)
            child->setBounds(position, 0, child->getWidth(), getHeight());
        else
            child->setBounds(0, position, getWidth(), child->getHeight());

        position += extentOf(*child) + spacing;
    }

    // The height is set to the final position in either orientation, and the resized call this
    // triggers is ignored because the guard is still set.
    if (!addedThroughAddComponent)
        setBounds(getX(), getY(), getWidth(), position);
}

// Grows every Fill size from 0 in rounds of equal shares, clamped to each child's limits. For 142
// pixels and two children, the second capped at 40: shares of 71, 15, 8, 4, 2, 1 and 1 end at 102
// and 40.
void FlowLayoutPanelEx::distributeFreeSpace(const juce::Array<juce::Component*>& fillChildren,
                                            int freeSpace) const
{
    const bool row = orientation == LeftToRight;
    std::vector<int> sizes(static_cast<size_t>(fillChildren.size()), 0);

    int remaining = freeSpace;
    // Zero or negative free space leaves every Fill child at size 0, whatever its minimum.
    bool done = remaining <= 0;

    while (!done)
    {
        const int before = remaining;
        // jmax keeps the share at 1 or more when remaining is smaller than the child count.
        const int share = juce::jmax(1, remaining / fillChildren.size());

        for (size_t i = 0; i < sizes.size(); ++i)
        {
            const auto limits = limitsAlong(*fillChildren.getUnchecked(static_cast<int>(i)), row);
            const int wanted = sizes[i] + share;
            // A minimum above the wanted size jumps straight to that minimum, which can take more
            // than remaining and drive it negative.
            const int newSize = wanted < limits.minimum ? limits.minimum : juce::jmin(wanted, limits.maximum);

            remaining -= newSize - sizes[i];
            sizes[i] = newSize;

            if (remaining <= 0)
            {
                done = true;
                break;
            }
        }

        // A round that changes nothing, with every child at its maximum, ends the loop instead of
        // repeating it.
        if (remaining == 0 || remaining == before)
            done = true;
    }

    for (size_t i = 0; i < sizes.size(); ++i)
        setExtent(*fillChildren.getUnchecked(static_cast<int>(i)), sizes[i]);
}

int FlowLayoutPanelEx::extentOf(const juce::Component& child) const
{
    return orientation == LeftToRight ? child.getWidth() : child.getHeight();
}

void FlowLayoutPanelEx::setExtent(juce::Component& child, int extent) const
{
    if (orientation == LeftToRight)
        child.setSize(extent, child.getHeight());
    else
        child.setSize(child.getWidth(), extent);
}

} // namespace pz::View::Components
