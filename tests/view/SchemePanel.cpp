/*
 * Builds a panel showing one of each widget that the shared look and feel styles: the logo, label
 * presets, buttons, toggle switches, tick boxes, a combo box, text editors, a drawn popup menu and
 * a scroll bar, laid out in rows of fixed height. Several wrappers take their colours again in
 * lookAndFeelChanged and parentHierarchyChanged, so one panel can be drawn under another scheme.
 * addRow adds the cells as children and grows the panel to idealHeight. resized gives each cell
 * with a width that width and splits what is left among the cells of width zero. Widgets are found
 * by component ID, and highlightedMenuItemArea works out the highlighted menu row from
 * MenuSample's constants.
 */
#include "tests/view/SchemePanel.h"

#include "view/components/Button.h"
#include "view/components/ComboBox.h"
#include "view/components/Label.h"
#include "view/components/ToggleSwitch.h"
#include "view/presentation/PlixSharedLookAndFeel.h"

#include <StowportBinaryData.h>

namespace stowport::test
{

namespace
{
using pz::View::Presentation::PlixSharedLookAndFeel;

/** The wide logo in the look and feel's scheme colours, taken again whenever the look and feel
    changes (a copy taken once would keep the colours of the scheme it was made under). */
class ThemedLogo : public juce::Component
{
public:
    ThemedLogo()
    {
        setComponentID("logo");
        // The buffered image is reused between paints; the repaint in refresh invalidates it so
        // that a new logo shows.
        setBufferedToImage(true);
    }

    void lookAndFeelChanged() override { refresh(); }
    // A new parent can change which look and feel getLookAndFeel finds, since a component inherits
    // its parent's look and feel.
    void parentHierarchyChanged() override { refresh(); }

    void paint(juce::Graphics& g) override
    {
        // The logo is null until a PlixSharedLookAndFeel has been found, and nothing is drawn
        // until then; otherwise it is drawn left-aligned, centred vertically, at full opacity.
        if (logo != nullptr)
            logo->drawWithin(g, getLocalBounds().toFloat(),
                             juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid, 1.0f);
    }

private:
    void refresh()
    {
        // Under any other look and feel the previous logo is kept.
        if (auto* lf = dynamic_cast<PlixSharedLookAndFeel*>(&getLookAndFeel()))
            logo = lf->getThemedLogo(pz::View::Presentation::PZLogoWide);
        repaint();
    }

    std::unique_ptr<juce::Drawable> logo;
};

/** A toolkit label whose preset takes its colours again whenever the look and feel changes (a
    preset resolves them once, from the look and feel it finds when it is applied). */
class ThemedLabel : public pz::View::Components::Label
{
public:
    ThemedLabel(const juce::String& id, const juce::String& text, pz::View::Components::LabelClass preset)
        : pz::View::Components::Label(text, preset), labelClass(preset)
    {
        setComponentID(id);
    }

    void lookAndFeelChanged() override
    {
        pz::View::Components::Label::lookAndFeelChanged();
        reapply();
    }

    void parentHierarchyChanged() override
    {
        pz::View::Components::Label::parentHierarchyChanged();
        reapply();
    }

private:
    void reapply()
    {
        // Going through DefaultLabel first sets the stored preset afresh instead of leaving it as
        // it was applied.
        SetLabelClass(pz::View::Components::DefaultLabel);
        SetLabelClass(labelClass);
    }

    pz::View::Components::LabelClass labelClass;
};

/** A toolkit button whose icon colours follow the look and feel: an icon preset copies the button
    image colour once, from the look and feel it finds when it is applied. */
class ThemedButton : public pz::View::Components::Button
{
public:
    ThemedButton(const juce::String& id, pz::View::Components::ButtonClass preset)
        : pz::View::Components::Button(preset)
    {
        setComponentID(id);
    }

    void lookAndFeelChanged() override
    {
        pz::View::Components::Button::lookAndFeelChanged();
        refresh();
    }

    void parentHierarchyChanged() override
    {
        pz::View::Components::Button::parentHierarchyChanged();
        refresh();
    }

private:
    void refresh()
    {
        // Only presets from DisclosureButton to EdgeArrowUpButton in the enum's order are
        // refreshed, so a preset placed outside that range is left alone.
        if (getButtonClass() < pz::View::Components::DisclosureButton ||
            getButtonClass() > pz::View::Components::EdgeArrowUpButton)
            return;

        // The colour is read from the look and feel itself, not from the button, so the colour set
        // on the button earlier does not shadow the new scheme's colour.
        const auto colour = getLookAndFeel().findColour(imageColourId);
        // The same colour is used on and off, so a toggled icon does not change colour.
        setColour(imageColourId, colour);
        setColour(imageOnColourId, colour);
    }
};

/** Text already in a framework text editor keeps the colour it was typed in; this one takes the
    look and feel's text colour again when the look and feel changes. */
class ThemedEditor : public juce::TextEditor
{
public:
    explicit ThemedEditor(const juce::String& id) : juce::TextEditor(id) { setComponentID(id); }

    void lookAndFeelChanged() override
    {
        juce::TextEditor::lookAndFeelChanged();
        // false leaves the colour for newly typed text unchanged; only the existing text is
        // recoloured.
        applyColourToAllText(findColour(textColourId), false);
    }
};

/** A popup menu's background, section header and items drawn by the look and feel, as an open menu
    shows them. */
class MenuSample : public juce::Component
{
public:
    // These heights are also read by highlightedMenuItemArea, so changing the layout in paint
    // means keeping them in step.
    static constexpr int headerHeight = 20;
    static constexpr int itemHeight = 22;
    static constexpr int separatorHeight = 8;
    static constexpr int top = 3;

    /** Which row is highlighted, counted from the first row under the header. */
    static constexpr int highlightedRow = 1;

    MenuSample() { setComponentID("menu"); }

    void paint(juce::Graphics& g) override
    {
        auto& lf = getLookAndFeel();
        lf.drawPopupMenuBackground(g, getWidth(), getHeight());

        // The one-pixel side inset matches the x of 1 and width minus 2 used by
        // highlightedMenuItemArea.
        auto area = getLocalBounds().reduced(1, 0).withTrimmedTop(top);
        lf.drawPopupMenuSectionHeader(g, area.removeFromTop(headerHeight), "Corvel 4.2");

        const juce::PopupMenu::Options options;
        int row = 0;
        for (const auto& item : items())
        {
            // Separators take 8 pixels and items 22. The highlighted area's formula counts only
            // item heights, so it holds only while no separator comes before the highlighted row;
            // row 1 is "Open download folder", which does.
            const auto bounds = area.removeFromTop(item.isSeparator ? separatorHeight : itemHeight);
            // row counts separators as well as items.
            lf.drawPopupMenuItemWithOptions(g, bounds, row == highlightedRow, item, options);
            ++row;
        }
    }

private:
    // The items cover a shortcut, a plain item, a separator, a ticked item and a disabled item.
    static std::vector<juce::PopupMenu::Item> items()
    {
        std::vector<juce::PopupMenu::Item> list;

        juce::PopupMenu::Item install("Install");
        install.shortcutKeyDescription = "Ctrl+I";
        list.push_back(install);
        list.push_back(juce::PopupMenu::Item("Open download folder"));

        juce::PopupMenu::Item separator;
        separator.isSeparator = true;
        list.push_back(separator);

        juce::PopupMenu::Item beta("Show beta builds");
        beta.isTicked = true;
        list.push_back(beta);

        juce::PopupMenu::Item remove("Remove installer");
        remove.isEnabled = false;
        list.push_back(remove);
        return list;
    }
};

// A width of 0 means the cell takes a share of the space left in its row.
template <typename T, typename... Args> SchemePanel::Cell cell(int width, Args&&... args)
{
    return {std::make_unique<T>(std::forward<Args>(args)...), width};
}

SchemePanel::Cell label(const juce::String& id, const juce::String& text,
                        pz::View::Components::LabelClass preset, int width, float fontHeight = 0.0f)
{
    auto widget = std::make_unique<ThemedLabel>(id, text, preset);
    // A height of 0 keeps the preset's own font.
    if (fontHeight > 0.0f)
        widget->setFont(juce::Font(fontHeight));
    return {std::move(widget), width};
}

SchemePanel::Cell button(const juce::String& id, const juce::String& text, bool on, bool enabled,
                         pz::View::Components::ButtonClass preset = pz::View::Components::PlainButton,
                         int styleFlags = 0, int width = 0)
{
    auto widget = std::make_unique<ThemedButton>(id, preset);
    // Empty text keeps whatever the preset shows.
    if (text.isNotEmpty())
        widget->setButtonText(text);
    if (on)
    {
        // Only a button that starts on becomes a toggle, so its on state can be drawn.
        widget->buttonType = pz::View::Components::ToggleButtonType;
        widget->setClickingTogglesState(true);
    }
    // Style flags are ORed onto those the preset set, not put in their place.
    widget->styleFlags |= styleFlags;
    widget->setToggleState(on, juce::dontSendNotification);
    widget->setEnabled(enabled);
    return {std::move(widget), width};
}

SchemePanel::Cell toggleSwitch(const juce::String& id, bool on)
{
    auto widget = std::make_unique<pz::View::Components::ToggleSwitch>();
    widget->setComponentID(id);
    widget->setToggleState(on, juce::dontSendNotification);
    // Switches get a fixed 50 pixels; tick boxes below take a share instead.
    return {std::move(widget), 50};
}

SchemePanel::Cell tickBox(const juce::String& id, const juce::String& text, bool ticked)
{
    auto button = std::make_unique<juce::ToggleButton>(text);
    button->setComponentID(id);
    button->setToggleState(ticked, juce::dontSendNotification);
    return {std::move(button), 0};
}
} // namespace

// Returns an empty rectangle when there is no menu. For example, y = 3 + 20 + 1 * 22 = 45, so a
// menu 200 wide gives (1, 45, 198, 22), reduced by 2 to (3, 47, 194, 18), then moved by the menu's
// position.
juce::Rectangle<int> SchemePanel::highlightedMenuItemArea() const
{
    const auto* menu = find("menu");
    if (menu == nullptr)
        return {};

    const int y =
        MenuSample::top + MenuSample::headerHeight + MenuSample::highlightedRow * MenuSample::itemHeight;
    return juce::Rectangle<int>(1, y, menu->getWidth() - 2, MenuSample::itemHeight)
        .reduced(2)
        .translated(menu->getX(), menu->getY());
}

// Children are added before the size changes. Each row makes idealHeight larger, so setSize always
// resizes the panel and calls resized to lay out the new cells.
void SchemePanel::addRow(int height, std::vector<Cell> cells)
{
    for (auto& c : cells)
        addAndMakeVisible(*c.widget);

    rows.push_back({height, std::move(cells)});
    setSize(getWidth(), idealHeight());
}

juce::Component* SchemePanel::find(const juce::String& id) const
{
    return findChildWithID(id);
}

// One gap sits above the first row and one below every row.
int SchemePanel::idealHeight() const
{
    int height = gap;
    for (const auto& row : rows)
        height += row.height + gap;
    return height;
}

void SchemePanel::paint(juce::Graphics& g)
{
    g.fillAll(findColour(panelBackgroundId));
}

void SchemePanel::resized()
{
    // Worked example: in a row of 460 with cells 130, 0 and 90, the zero-width cell gets 460 - 2 *
    // gap - 220 - 2 * gap. Any remainder from the integer division is left empty at the right.
    auto area = getLocalBounds().reduced(gap);

    for (auto& row : rows)
    {
        auto line = area.removeFromTop(row.height);
        area.removeFromTop(gap);

        int fixedWidth = 0;
        int shared = 0;
        for (const auto& c : row.cells)
        {
            fixedWidth += c.width;
            shared += c.width == 0 ? 1 : 0;
        }

        const auto gaps = gap * (static_cast<int>(row.cells.size()) - 1);
        const auto share = shared > 0 ? (line.getWidth() - fixedWidth - gaps) / shared : 0;

        for (auto& c : row.cells)
        {
            c.widget->setBounds(line.removeFromLeft(c.width > 0 ? c.width : share));
            line.removeFromLeft(gap);
        }
    }
}

// The width is set before any row so that the share computed in resized has a width to divide;
// each addRow then grows the height from 0.
std::unique_ptr<SchemePanel> makeSchemePanel(const juce::String& caption)
{
    using namespace pz::View::Components;

    auto panel = std::make_unique<SchemePanel>();
    panel->setSize(460, 0);

    panel->addRow(40,
                  []
                  {
                      std::vector<SchemePanel::Cell> row;
                      row.push_back(cell<ThemedLogo>(0));
                      return row;
                  }());

    panel->addRow(22,
                  [&]
                  {
                      auto title = std::make_unique<juce::Label>("caption", caption);
                      title->setComponentID("caption");
                      title->setFont(juce::Font(15.0f, juce::Font::bold));
                      std::vector<SchemePanel::Cell> row;
                      row.push_back({std::move(title), 130});
                      row.push_back(label("secondary", "Checked 2 minutes ago", SecondaryLabel, 0, 12.0f));
                      row.push_back(label("heading", "New build", SectionHeadingLabel, 90));
                      return row;
                  }());

    panel->addRow(22,
                  []
                  {
                      std::vector<SchemePanel::Cell> row;
                      row.push_back(label("default", "Corvel 4.2.1 is installed", DefaultLabel, 0, 12.0f));
                      row.push_back(label("faded", "Released 12 March", FadedLabel, 120, 12.0f));
                      row.push_back(label("badge", "EARLY ACCESS", BadgeLabel, 100));
                      return row;
                  }());

    panel->addRow(28,
                  []
                  {
                      std::vector<SchemePanel::Cell> row;
                      row.push_back(button("download", "Download", false, true));
                      row.push_back(button("queued", "Queued", true, true));
                      row.push_back(button("cancel", {}, false, false, CancelButton));
                      auto icon = button("icon", {}, false, true, ChevronUpButton, 0, 40);
                      // The cell holds the widget as a plain component, and the cast holds because
                      // button always makes a ThemedButton.
                      static_cast<Button&>(*icon.widget).iconSize = 22.0f;
                      row.push_back(std::move(icon));
                      return row;
                  }());

    panel->addRow(
        28,
        []
        {
            std::vector<SchemePanel::Cell> row;
            auto refresh = button("refresh", "Refresh", false, true, PlainButton, Button::flatStyle);
            static_cast<Button&>(*refresh.widget)
                .SetImage(StowportBinaryData::arrowdown_svg, StowportBinaryData::arrowdown_svgSize);
            row.push_back(std::move(refresh));
            row.push_back(button("options", "Options", false, true, PlainButton, Button::outlinedStyle));
            row.push_back(toggleSwitch("switch-on", true));
            row.push_back(toggleSwitch("switch-off", false));
            return row;
        }());

    panel->addRow(24,
                  []
                  {
                      std::vector<SchemePanel::Cell> row;
                      row.push_back(tickBox("beta", "Show beta builds", true));
                      row.push_back(tickBox("keep", "Keep installers", false));
                      return row;
                  }());

    panel->addRow(26,
                  []
                  {
                      auto combo = std::make_unique<pz::View::Components::ComboBox>("channel");
                      combo->setComponentID("combo");
                      // Item IDs start at 1, so the selection picks "Release".
                      combo->addItemList({"Release", "Beta", "Nightly"}, 1);
                      combo->setSelectedId(1, juce::dontSendNotification);

                      auto editor = std::make_unique<ThemedEditor>("editor");
                      editor->setText("release-2026.1");

                      std::vector<SchemePanel::Cell> row;
                      row.push_back({std::move(combo), 0});
                      row.push_back({std::move(editor), 0});
                      return row;
                  }());

    panel->addRow(128,
                  []
                  {
                      // A vertical bar whose thumb covers 20 to 50 of 0 to 100; auto-hide is off
                      // so it is drawn even when not needed.
                      auto bar = std::make_unique<juce::ScrollBar>(true);
                      bar->setComponentID("scrollbar");
                      bar->setAutoHide(false);
                      bar->setRangeLimits(0.0, 100.0);
                      bar->setCurrentRange(20.0, 30.0);

                      auto notes = std::make_unique<ThemedEditor>("notes");
                      notes->setMultiLine(true);
                      notes->setText("What is new:\n- faster downloads\n- a clearer builds list");

                      std::vector<SchemePanel::Cell> row;
                      // The menu and the bar have fixed widths, and the notes take the rest of the
                      // row.
                      row.push_back(cell<MenuSample>(200));
                      row.push_back({std::move(bar), 14});
                      row.push_back({std::move(notes), 0});
                      return row;
                  }());

    return panel;
}

} // namespace stowport::test
