// Pictures of every widget family in the Dark scheme, saved under the build's test artefacts to be
// looked at, with pixel probes on their flat fills.
#include "WidgetTestSupport.h"
#include "view/components/BubbleMessage.h"
#include "view/components/Button.h"
#include "view/components/Label.h"
#include "view/components/Panel.h"
#include "view/components/Slider.h"
#include "view/components/ToggleSwitch.h"

#include <StowportBinaryData.h>

#include <functional>
#include <vector>

using namespace pz::View::Components;
using pz::View::Presentation::PlixSharedLookAndFeel;
using stowport::test::saveArtifact;
using stowport::test::snapshotOf;
using widgettest::Sheet;

namespace
{
// An empty fixture, so each test below starts with the Dark scheme as the default look and feel;
// the ButtonSheet relies on this to draw its unparented buttons in the Dark scheme.
class WidgetSnapshots : public widgettest::DarkLookAndFeelTest
{
};

// ----------------------------------------------------------------------------------------------
/** Every button preset and type in the five states it can be drawn in. */
class ButtonSheet : public Sheet
{
public:
    // One button kind per row, drawn once in each of the five columns, from a factory rather than
    // a shared instance.
    struct Row
    {
        juce::String name;
        // The size the button is given before painting; cellBounds uses the same numbers, so a
        // button that ends up another size would be drawn away from the probed area.
        int width;
        int height;
        // Called once for every drawn cell, so the states never leak from one column into the
        // next; it is skipped for the "On" cell when toggles is false.
        std::function<std::unique_ptr<Button>()> make;
        /** Presets that never toggle have no "on" picture. */
        bool toggles = true;
    };

    // Builds the headings first and then one name label per row; the headings' order must match
    // the column numbers paintOverChildren gives meaning to: 1 hover, 2 pressed, 3 on, 4 disabled.
    explicit ButtonSheet(std::vector<Row> rowsToShow) : Sheet("Buttons"), rows(std::move(rowsToShow))
    {
        for (const auto& heading : {"Normal", "Hover", "Pressed", "On", "Disabled"})
        {
            auto label = std::make_unique<Label>(heading);
            label->SetLabelClass(CentredHeadingLabel);
            addAndMakeVisible(*label);
            headings.push_back(std::move(label));
        }

        for (const auto& row : rows)
        {
            auto label = std::make_unique<Label>(row.name);
            label->SetLabelClass(SecondaryLabel);
            label->setFont(juce::Font(12.0f));
            addAndMakeVisible(*label);
            names.push_back(std::move(label));
        }

        // With the 25 rows of the button test: 220 + 5 × 150 + 40 = 1010 wide and 90 + 25 × 40 +
        // 20 = 1110 high.
        setSize(nameWidth + 5 * cellWidth + 40, top + static_cast<int>(rows.size()) * rowHeight + 20);
    }

    void resized() override
    {
        Sheet::resized();
        for (size_t i = 0; i < headings.size(); ++i)
            headings[i]->setBounds(nameWidth + static_cast<int>(i) * cellWidth, top - 26, cellWidth, 20);
        for (size_t i = 0; i < names.size(); ++i)
            names[i]->setBounds(24, top + static_cast<int>(i) * rowHeight, nameWidth - 24, rowHeight);
    }

    // Buttons are not children; each cell paints a fresh button straight onto the sheet after the
    // labels, and the button is destroyed at the end of the iteration.
    void paintOverChildren(juce::Graphics& g) override
    {
        for (size_t r = 0; r < rows.size(); ++r)
        {
            const auto& row = rows[r];
            for (int column = 0; column < 5; ++column)
            {
                // A row that never toggles shows a centred placeholder character in place of an
                // "on" picture.
                if (column == 3 && !row.toggles)
                {
                    g.setColour(findColour(0x30000300));
                    g.setFont(juce::Font(12.0f));
                    g.drawText(juce::String::fromUTF8("\xe2\x80\x93"), cellBounds(r, column),
                               juce::Justification::centred);
                    continue;
                }

                auto button = row.make();
                button->setSize(row.width, row.height);
                // Only the "On" column has the toggle state set, and only the "Disabled" column is
                // disabled.
                button->setToggleState(column == 3, juce::dontSendNotification);
                button->setEnabled(column != 4);

                // Centres the button in its cell, e.g. a 120 × 30 button in row 0, column 3: x =
                // 220 + 450 + 15 = 685, y = 90 + 0 + 5 = 95.
                const int x = nameWidth + column * cellWidth + (cellWidth - button->getWidth()) / 2;
                const int y = top + static_cast<int>(r) * rowHeight + (rowHeight - button->getHeight()) / 2;

                // Restores the origin and clip after each cell, so offsets don't pile up over the
                // 125 cells.
                const juce::Graphics::ScopedSaveState state(g);
                g.setOrigin(x, y);
                g.reduceClipRegion(button->getLocalBounds());
                // Hover is passed for columns 1 and 2, and the down state only for column 2, which
                // gives the pressed look.
                button->paintButton(g, column == 1 || column == 2, column == 2);
            }
        }
    }

    // Recomputes the cell placement paintOverChildren used, from the row's width and height
    // instead of the button's, so the tests can probe a cell without keeping the button.
    juce::Rectangle<int> cellBounds(size_t row, int column) const
    {
        const auto& shown = rows[row];
        const int x = nameWidth + column * cellWidth + (cellWidth - shown.width) / 2;
        const int y = top + static_cast<int>(row) * rowHeight + (rowHeight - shown.height) / 2;
        return {x, y, shown.width, shown.height};
    }

    static constexpr int nameWidth = 220;
    static constexpr int cellWidth = 150;
    static constexpr int rowHeight = 40;
    static constexpr int top = 90;

    std::vector<Row> rows;
    std::vector<std::unique_ptr<Label>> headings;
    std::vector<std::unique_ptr<Label>> names;
};

// Makes a button of a numbered class; an empty caption leaves the text unset, and flags are ORed
// in, so the button's own style bits stay. The "Flat toggle" row passes 5, which is 1 | 4.
std::unique_ptr<Button> captioned(int buttonClass, const juce::String& caption, int buttonType = 0,
                                  int flags = 0)
{
    auto button = std::make_unique<Button>(static_cast<ButtonClass>(buttonClass));
    if (caption.isNotEmpty())
        button->setButtonText(caption);
    button->buttonType = static_cast<ButtonType>(buttonType);
    button->styleFlags |= flags;
    return button;
}

std::unique_ptr<Button> withIcon(std::unique_ptr<Button> button)
{
    // Uses the arrow image embedded in the binary data and returns the same button, so it can wrap
    // captioned().
    button->SetImage(StowportBinaryData::arrowdown_svg, StowportBinaryData::arrowdown_svgSize);
    return button;
}

// ----------------------------------------------------------------------------------------------
/** Every label class with a text of the kind it is meant for. */
class LabelSheet : public Sheet
{
public:
    LabelSheet() : Sheet("Labels")
    {
        // Seventeen samples, indexed by label class 0 to 16; the loop below reads exactly that
        // many, so the array and the loop must change together.
        const char* samples[]{
            "Corvel 4.2.1 is installed",
            "EARLY ACCESS",
            "No builds to show",
            "Selected build",
            "Update available",
            "Boxed note",
            "Getting updates...",
            "Released 12 March",
            "Production channel",
            "Installer 1.2 GB",
            "Build 4.2.1.3107",
            "Installed",
            "Add-ons",
            "Looking for Internet...",
            "Expires in 12 days",
            "Channels",
            "Last checked a minute ago",
        };

        for (int c = 0; c <= 16; ++c)
        {
            auto name = std::make_unique<Label>("Class " + juce::String(c));
            name->SetLabelClass(SecondaryLabel);
            name->setFont(juce::Font(12.0f));
            addAndMakeVisible(*name);
            names.push_back(std::move(name));

            auto label = std::make_unique<Label>(samples[c]);
            // The label at index c has class c, so the tests can look up labels[HighlightLabel]
            // and labels[BadgeLabel] by class.
            label->SetLabelClass(static_cast<LabelClass>(c));
            addAndMakeVisible(*label);
            labels.push_back(std::move(label));
        }

        multiLine.multiLine = true;
        multiLine.setText(
            "A multi-line label wraps its text over as many lines as it needs to show all of it, "
            "line under line.",
            juce::dontSendNotification);
        addAndMakeVisible(multiLine);

        // 90 + 17 × 34 + 80 = 748 high, which leaves room for the multi-line label under the last
        // row.
        setSize(560, 90 + 17 * rowHeight + 80);
    }

    void resized() override
    {
        Sheet::resized();
        for (size_t i = 0; i < labels.size(); ++i)
        {
            // Rows start at y = 70, under the title that Sheet places at y = 14 with height 32.
            const int y = 70 + static_cast<int>(i) * rowHeight;
            names[i]->setBounds(24, y, 90, rowHeight - 6);
            // The TitleLabel row is 32 high instead of 22; centred in the 28 px band, it sits at
            // (28 − 32) / 2 = −2, so it reaches 2 px above its row, while a 22 px label sits 3 px
            // down.
            const int height = i == TitleLabel ? rowHeight - 2 : 22;
            labels[i]->setBounds(130, y + (rowHeight - 6 - height) / 2, 400, height);
        }
        // Placed at y = 70 + 578 + 6 = 654 and 60 high, ending at 714, inside the 748 px sheet.
        multiLine.setBounds(130, 70 + 17 * rowHeight + 6, 300, 60);
    }

    static constexpr int rowHeight = 34;
    std::vector<std::unique_ptr<Label>> names;
    std::vector<std::unique_ptr<Label>> labels;
    Label multiLine;
};

// ----------------------------------------------------------------------------------------------
/** A knob drawn by the shared look and feel for its slider's value. */
class KnobView : public juce::Component
{
public:
    // The slider is never added as a child; it only holds the range, value, bipolar flag and
    // optional arc colour that paint() hands to drawKnob.
    KnobView(double value, bool bipolar, std::optional<juce::Colour> arcColour)
    {
        slider.setRange(0.0, 1.0);
        slider.setValue(value, juce::dontSendNotification);
        slider.setBipolar(bipolar);
        if (arcColour.has_value())
            slider.setColour(juce::Slider::rotarySliderFillColourId, *arcColour);
    }

    void paint(juce::Graphics& g) override
    {
        const auto params = slider.getRotaryParameters();
        // If the look and feel in use isn't the shared one, nothing is drawn, and the knob test's
        // ink check fails.
        auto* lf = dynamic_cast<PlixSharedLookAndFeel*>(&getLookAndFeel());
        if (lf != nullptr)
            lf->drawKnob(g, getLocalBounds().reduced(4),
                         static_cast<float>(slider.valueToProportionOfLength(slider.getValue())),
                         params.startAngleRadians, params.endAngleRadians, slider.isBipolar(), &slider);
    }

    Slider slider{juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox};
};

class KnobSheet : public Sheet
{
public:
    KnobSheet() : Sheet("Knobs")
    {
        // Volume passes no colour, so its arc keeps the look and feel's own fill; the test probes
        // only this knob.
        add(0.25, false, std::nullopt, "Volume");
        add(0.7, false, juce::Colour(0xffe9863a), "Drive");
        add(0.5, true, juce::Colour(0xff33affe), "Pan");
        add(0.2, true, juce::Colour(0xffe9863a), "Balance");
        add(1.0, false, juce::Colour(0xff35e081), "Mix");
        setSize(560, 200);
    }

    // Keeps knobs and names at the same index, which resized() pairs up.
    void add(double value, bool bipolar, std::optional<juce::Colour> colour, const juce::String& name)
    {
        knobs.push_back(std::make_unique<KnobView>(value, bipolar, colour));
        addAndMakeVisible(*knobs.back());
        auto label = std::make_unique<Label>(name);
        label->SetLabelClass(SmallCentredLabel);
        addAndMakeVisible(*label);
        names.push_back(std::move(label));
    }

    void resized() override
    {
        Sheet::resized();
        for (size_t i = 0; i < knobs.size(); ++i)
        {
            // Knobs sit 100 px apart from x = 40; the fifth ends at 440 + 72 = 512, inside the 560
            // px sheet.
            const int x = 40 + static_cast<int>(i) * 100;
            knobs[i]->setBounds(x, 70, 72, 72);
            // Each name is 10 px wider than its knob on each side and starts 4 px under the knob's
            // bottom edge at 142.
            names[i]->setBounds(x - 10, 146, 92, 18);
        }
    }

    std::vector<std::unique_ptr<KnobView>> knobs;
    std::vector<std::unique_ptr<Label>> names;
};
} // namespace

TEST_F(WidgetSnapshots, ButtonsOfEveryClassAndTypeInTheDarkScheme)
{
    using Row = ButtonSheet::Row;
    // Returns a factory for a bare button of the given class, with no caption or image.
    const auto icon = [](int buttonClass)
    { return [buttonClass] { return std::make_unique<Button>(static_cast<ButtonClass>(buttonClass)); }; };

    // The row order is used by the probes below: index 0 must stay "Plain" and index 19 "Switch".
    ButtonSheet sheet({
        Row{"Plain", 120, 30, [] { return captioned(0, "Download"); }},
        Row{"Cancel (class 7)", 120, 30, [] { return captioned(7, {}); }, false},
        Row{"Help (class 8)", 120, 30, [] { return captioned(8, {}); }, false},
        Row{"Sign In (class 9)", 120, 30, [] { return captioned(9, {}); }, false},
        Row{"Caption and image", 120, 30, [] { return withIcon(captioned(0, "Install")); }},
        Row{"Image first (position 2)", 120, 30,
            []
            {
                auto button = withIcon(captioned(0, "Install"));
                button->imagePosition = 2;
                return button;
            }},
        Row{"Image beside text (class 20)", 120, 30, [] { return withIcon(captioned(20, "Corvel")); }},
        Row{"Underlined (class 19)", 120, 30, [] { return captioned(19, "Release notes"); }, false},
        Row{"Flat (style 1)", 120, 30, [] { return withIcon(captioned(0, "Refresh", 0, 1)); }, false},
        Row{"Flat toggle (style 1, 4)", 120, 30, [] { return withIcon(captioned(0, "Add-ons", 0, 5)); }},
        Row{"Outlined (style 2)", 120, 30, [] { return captioned(0, "Options", 0, 2); }},
        Row{"Disclosure (class 10)", 30, 30, icon(10)},
        Row{"Chevron left (class 11)", 30, 30, icon(11)},
        Row{"Chevron right (class 12)", 30, 30, icon(12)},
        Row{"Chevron up (class 13)", 30, 30, icon(13)},
        Row{"Edge arrow left (class 14)", 30, 30, icon(14)},
        Row{"Edge arrow up (class 15)", 30, 30, icon(15)},
        Row{"Accent symbol (class 16)", 30, 30, icon(16)},
        Row{"Hover icon (class 21)", 30, 30, [] { return withIcon(captioned(21, {})); }},
        Row{"Switch (class 17)", 38, 22, [] { return std::make_unique<ToggleSwitch>(); }},
        Row{"Check mark (type 3)", 18, 18, [] { return captioned(0, {}, 3); }},
        Row{"Radio mark (type 4)", 120, 20,
            []
            {
                // On a panel the caption keeps its colour when on; the default is for coloured faces.
                auto button = captioned(0, "Production", 4);
                // Copies the normal text colour into the "on" text colour, so the radio's caption
                // looks the same in both states.
                button->setColour(Button::textOnColourId, button->findColour(Button::textColourId));
                return button;
            }},
        Row{"Product tab (type 5)", 120, 30, [] { return captioned(0, "Pennic", 5); }},
        Row{"Side bar (type 6)", 120, 30, [] { return captioned(0, "Corvel", 6); }},
        Row{"Corner menu (type 2)", 120, 30, [] { return captioned(0, "Options", 2); }},
    });

    // The expected values below are exact ARGB, so a gradient, edge blending or shading at a
    // probed point would fail the test.
    const auto image = snapshotOf(sheet);
    saveArtifact(image, "buttons-dark.png");

    // Flat fills: the panel, a plain button's face normal and on, and the switch track off.
    EXPECT_EQ(image.getPixelAt(4, 4).getARGB(), 0xff292929u);
    const auto plainNormal = sheet.cellBounds(0, 0);
    // Five pixels in from the button's left edge, at its vertical centre, clear of the rounded
    // corners.
    EXPECT_EQ(image.getPixelAt(plainNormal.getX() + 5, plainNormal.getCentreY()).getARGB(), 0xff404040u);
    const auto plainOn = sheet.cellBounds(0, 3);
    EXPECT_EQ(image.getPixelAt(plainOn.getX() + 5, plainOn.getCentreY()).getARGB(), 0xff33affeu);
    const auto switchOff = sheet.cellBounds(19, 0);
    // Eight pixels in from the switch's right edge in the "Normal" column, where the track shows.
    EXPECT_EQ(image.getPixelAt(switchOff.getRight() - 8, switchOff.getCentreY()).getARGB(), 0xffa8a8a8u);
}

TEST_F(WidgetSnapshots, LabelsOfEveryClassInTheDarkScheme)
{
    LabelSheet sheet;
    const auto image = snapshotOf(sheet);
    saveArtifact(image, "labels-dark.png");

    // The panel colour at the top-left corner, away from the title and the labels.
    EXPECT_EQ(image.getPixelAt(4, 4).getARGB(), 0xff292929u);
    const auto highlight = sheet.labels[HighlightLabel]->getBounds();
    // Probed 6 px in from the right edge, where a label's fill shows but short text doesn't reach.
    EXPECT_EQ(image.getPixelAt(highlight.getRight() - 6, highlight.getCentreY()).getARGB(), 0xff33affeu);
    const auto badge = sheet.labels[BadgeLabel]->getBounds();
    EXPECT_EQ(image.getPixelAt(badge.getRight() - 6, badge.getCentreY()).getARGB(), 0xff4d4d52u);
}

TEST_F(WidgetSnapshots, ABubbleOverAFormInTheDarkScheme)
{
    Sheet sheet("Sign in to Tonmere");
    sheet.setSize(460, 250);

    Label prompt("Your password is needed to download this build.");
    prompt.setBounds(24, 56, 412, 24);
    sheet.addAndMakeVisible(prompt);

    Label caption("Password");
    caption.SetLabelClass(SecondaryLabel);
    caption.setFont(juce::Font(12.0f));
    caption.setBounds(24, 92, 90, 28);
    sheet.addAndMakeVisible(caption);

    juce::TextEditor password;
    password.setPasswordCharacter(static_cast<juce::juce_wchar>(0x2022));
    password.setBounds(120, 92, 316, 28);
    sheet.addAndMakeVisible(password);

    Button cancel(CancelButton);
    cancel.setBounds(186, 196, 120, 30);
    sheet.addAndMakeVisible(cancel);

    Button signIn(SignInButton);
    signIn.setBounds(316, 196, 120, 30);
    sheet.addAndMakeVisible(signIn);

    BubbleMessage bubble;
    // Added hidden; showAt() places and shows it beside the password field.
    sheet.addChildComponent(bubble);
    juce::AttributedString text;
    text.append("Enter your password, then press Sign In to go on.", juce::Font(13.0f), juce::Colours::black);
    bubble.showAt(&password, text, 0, false, false);

    const auto image = snapshotOf(sheet);
    saveArtifact(image, "bubble-dark.png");

    EXPECT_EQ(image.getPixelAt(4, 4).getARGB(), 0xff292929u);
    // This also keeps the pixel loop below inside the image.
    EXPECT_TRUE(sheet.getLocalBounds().contains(bubble.getBounds()));
    // The bubble's body is white with black text.
    int white = 0;
    int black = 0;
    const auto body = bubble.getBounds();
    for (int y = body.getY(); y < body.getBottom(); ++y)
        for (int x = body.getX(); x < body.getRight(); ++x)
        {
            const auto argb = image.getPixelAt(x, y).getARGB();
            // Only exact matches count, so edge-blended pixels of the text add to neither total.
            white += argb == 0xffffffffu ? 1 : 0;
            black += argb == 0xff000000u ? 1 : 0;
        }
    // More than a third of the bubble's box has to be pure white; the rest may be the pointer or
    // the background around a rounded body.
    EXPECT_GT(white, body.getWidth() * body.getHeight() / 3);
    EXPECT_GT(black, 50);
    // This sample sentence must wrap to exactly two lines at the bubble's width.
    EXPECT_EQ(bubble.getTextLayout().getNumLines(), 2);
}

TEST_F(WidgetSnapshots, KnobsInTheDarkScheme)
{
    KnobSheet sheet;
    const auto image = snapshotOf(sheet);
    saveArtifact(image, "knob-dark.png");

    EXPECT_EQ(image.getPixelAt(4, 4).getARGB(), 0xff292929u);
    // The knob's bounds must hold at least one pixel more than 3 per channel away from the panel
    // colour, i.e. drawKnob drew something.
    EXPECT_FALSE(
        widgettest::inkBounds(image, sheet.knobs[0]->getBounds(), juce::Colour(0xff292929)).isEmpty());
}
