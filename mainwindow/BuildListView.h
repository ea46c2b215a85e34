#pragma once

#include "app/JuceIncludes.h"
#include "mainwindow/VersionItem.h"
#include "view/PlixComponentT.h"

#include <memory>
#include <vector>

/** The rows of the builds list, stacked top to bottom; the builds view's viewport scrolls it. */
class BuildListView : public pz::View::PlixComponentT<juce::Component>
{
public:
    BuildListView();
    ~BuildListView() override;

    void resized() override;

    /** The height the rows need; the builds view gives the list exactly this height. */
    int contentHeight = 0;
    int rowGap = 4;
    int rowHeight = 52;
    /** The rows in display order, each also a child of the list. Code that works on a row while the
        list could be rebuilt holds a reference of its own. */
    std::vector<std::shared_ptr<VersionItem>> items;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BuildListView)
};
