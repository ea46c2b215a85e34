#include "mainwindow/BuildListView.h"

BuildListView::BuildListView() = default;

BuildListView::~BuildListView()
{
    // Last row first; taking the rows off the list first keeps this linear for long lists.
    removeAllChildren();
    while (!items.empty())
        items.pop_back();
}

void BuildListView::resized()
{
    auto area = getLocalBounds();

    for (const auto& row : items)
    {
        row->setBounds(area.removeFromTop(rowHeight - rowGap / 2));
        area.removeFromTop(rowGap);
    }
}
