#pragma once

#include "app/JuceIncludes.h"

#include <memory>
#include <vector>

namespace stowport::test
{

/** A panel of widgets in rows, filled with the panel colour of whatever look and feel it is drawn
    with, so that a colour scheme's colours show on every kind of widget. Widgets are direct children;
    tests find them by component id. */
class SchemePanel : public juce::Component
{
public:
    /** Colour id of the panel background in the shared look and feel's colour map. */
    static constexpr int panelBackgroundId = 0x30000100;
    static constexpr int gap = 8;

    struct Cell
    {
        std::unique_ptr<juce::Component> widget;
        int width = 0; // 0: an equal share of what the fixed cells leave
    };

    void addRow(int height, std::vector<Cell> cells);

    /** The widget with this component id, or null. */
    juce::Component* find(const juce::String& id) const;

    /** The fill of the popup menu sample's highlighted item, in panel coordinates. */
    juce::Rectangle<int> highlightedMenuItemArea() const;

    /** The height the rows need. */
    int idealHeight() const;

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    struct Row
    {
        int height;
        std::vector<Cell> cells;
    };

    std::vector<Row> rows;
};

/** The panel every scheme snapshot shows: a themed logo; a framework label and toolkit labels of
    several classes; toolkit buttons (plain, toggled on, disabled, an icon preset whose icon follows
    the button image colour, flat with an image, outlined) and toggle switches on and off; tick
    boxes; a toolkit combo box; text editors; a popup menu drawn by the look and feel (section
    header, shortcut, highlighted, ticked and disabled items) and a scroll bar. */
std::unique_ptr<SchemePanel> makeSchemePanel(const juce::String& caption);

} // namespace stowport::test
