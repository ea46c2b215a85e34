#include "tests/view/SchemePanel.h"

#include "view/presentation/DrawableTint.h"
#include "view/presentation/ImageCache.h"
#include "view/presentation/PlixSharedLookAndFeel.h"

#include <StowportBinaryData.h>

namespace stowport::test
{

namespace
{
using pz::View::Presentation::DrawableTint;
using pz::View::Presentation::ImageCache;
using pz::View::Presentation::PlixSharedLookAndFeel;

/** The wide logo in the look and feel's scheme colours, taken again whenever the look and feel
    changes (a copy taken once would keep the colours of the scheme it was made under). */
class ThemedLogo : public juce::Component
{
public:
    ThemedLogo()
    {
        setComponentID("logo");
        setBufferedToImage(true);
    }

    void lookAndFeelChanged() override { refresh(); }
    void parentHierarchyChanged() override { refresh(); }

    void paint(juce::Graphics& g) override
    {
        if (logo != nullptr)
            logo->drawWithin(g, getLocalBounds().toFloat(),
                             juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid, 1.0f);
    }

private:
    void refresh()
    {
        if (auto* lf = dynamic_cast<PlixSharedLookAndFeel*>(&getLookAndFeel()))
            logo = lf->getThemedLogo(pz::View::Presentation::PZLogoWide);
        repaint();
    }

    std::unique_ptr<juce::Drawable> logo;
};

/** A label whose text takes a colour id of the look and feel (a label class colour). */
class ColourIdLabel : public juce::Label
{
public:
    ColourIdLabel(const juce::String& id, const juce::String& text, int colourIdToUse)
        : juce::Label(id, text), colourId(colourIdToUse)
    {
        setComponentID(id);
    }

    void lookAndFeelChanged() override
    {
        setColour(textColourId, getLookAndFeel().findColour(colourId));
        juce::Label::lookAndFeelChanged();
    }

    void parentHierarchyChanged() override { lookAndFeelChanged(); }

private:
    int colourId;
};

/** A button showing the shared chevron in the button image colour, recoloured by the image cache's
    remembered-colour rule whenever the look and feel changes. */
class IconButton : public juce::DrawableButton
{
public:
    static constexpr int imageColourId = 0x30000604;

    IconButton() : juce::DrawableButton("icon", ImageOnButtonBackground) { setComponentID("icon"); }

    void lookAndFeelChanged() override
    {
        refresh();
        juce::DrawableButton::lookAndFeelChanged();
    }

    void parentHierarchyChanged() override { refresh(); }

private:
    void refresh()
    {
        auto* cache = ImageCache::getInstance();
        const auto shared = cache
                                ->getOrCreateCachedDrawable(StowportBinaryData::chevrondown_svg,
                                                            StowportBinaryData::chevrondown_svgSize)
                                .drawable;
        if (shared == nullptr)
            return;

        DrawableTint::apply(*shared, getLookAndFeel().findColour(imageColourId));
        setImages(shared.get());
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
        applyColourToAllText(findColour(textColourId), false);
    }
};

/** A popup menu's background and items drawn by the look and feel, as an open menu shows them. */
class MenuSample : public juce::Component
{
public:
    MenuSample() { setComponentID("menu"); }

    void paint(juce::Graphics& g) override
    {
        auto& lf = getLookAndFeel();
        lf.drawPopupMenuBackground(g, getWidth(), getHeight());

        struct Item
        {
            const char* text;
            bool separator, active, highlighted, ticked;
        };
        const Item items[]{{"Install", false, true, false, false},
                           {"Open download folder", false, true, true, false},
                           {"", true, true, false, false},
                           {"Show beta builds", false, true, false, true},
                           {"Remove installer", false, false, false, false}};

        auto area = getLocalBounds().reduced(1, 4);
        for (const auto& item : items)
        {
            const auto row = area.removeFromTop(item.separator ? 8 : 22);
            lf.drawPopupMenuItem(g, row, item.separator, item.active, item.highlighted, item.ticked, false,
                                 item.text, {}, nullptr, nullptr);
        }
    }
};

template <typename T, typename... Args> SchemePanel::Cell cell(int width, Args&&... args)
{
    return {std::make_unique<T>(std::forward<Args>(args)...), width};
}

SchemePanel::Cell textButton(const juce::String& id, const juce::String& text, bool on, bool enabled)
{
    auto button = std::make_unique<juce::TextButton>(text);
    button->setComponentID(id);
    button->setClickingTogglesState(on);
    button->setToggleState(on, juce::dontSendNotification);
    button->setEnabled(enabled);
    return {std::move(button), 0};
}

SchemePanel::Cell tickBox(const juce::String& id, const juce::String& text, bool ticked)
{
    auto button = std::make_unique<juce::ToggleButton>(text);
    button->setComponentID(id);
    button->setToggleState(ticked, juce::dontSendNotification);
    return {std::move(button), 0};
}
} // namespace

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

std::unique_ptr<SchemePanel> makeSchemePanel(const juce::String& caption)
{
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
                      row.push_back(cell<ColourIdLabel>(0, "secondary", "Checked 2 minutes ago", 0x30000300));
                      row.push_back(cell<ColourIdLabel>(90, "accent", "New build", 0x30000101));
                      return row;
                  }());

    panel->addRow(28,
                  []
                  {
                      std::vector<SchemePanel::Cell> row;
                      row.push_back(textButton("download", "Download", false, true));
                      row.push_back(textButton("queued", "Queued", true, true));
                      row.push_back(textButton("cancel", "Cancel", false, false));
                      row.push_back(cell<IconButton>(40));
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
                      auto combo = std::make_unique<juce::ComboBox>("channel");
                      combo->setComponentID("combo");
                      combo->addItemList({"Release", "Beta", "Nightly"}, 1);
                      combo->setSelectedId(1, juce::dontSendNotification);

                      auto editor = std::make_unique<ThemedEditor>("editor");
                      editor->setText("release-2026.1");

                      std::vector<SchemePanel::Cell> row;
                      row.push_back({std::move(combo), 0});
                      row.push_back({std::move(editor), 0});
                      return row;
                  }());

    panel->addRow(120,
                  []
                  {
                      auto bar = std::make_unique<juce::ScrollBar>(true);
                      bar->setComponentID("scrollbar");
                      bar->setAutoHide(false);
                      bar->setRangeLimits(0.0, 100.0);
                      bar->setCurrentRange(20.0, 30.0);

                      auto notes = std::make_unique<ThemedEditor>("notes");
                      notes->setMultiLine(true);
                      notes->setText("What is new:\n- faster downloads\n- a clearer builds list");

                      std::vector<SchemePanel::Cell> row;
                      row.push_back(cell<MenuSample>(200));
                      row.push_back({std::move(bar), 14});
                      row.push_back({std::move(notes), 0});
                      return row;
                  }());

    return panel;
}

} // namespace stowport::test
