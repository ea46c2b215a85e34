// Dialog button bars, the view that puts one under its content, the message content view, the
// activity overlay's own drawing and the toolkit window's modal call without a parent.
#include "WidgetTestSupport.h"
#include "view/Window.h"
#include "view/features/ActivityOverlay.h"
#include "view/features/ButtonBar.h"
#include "view/features/DialogContentView.h"
#include "view/features/ViewWithButtonBar.h"

using pz::Features::ActivityOverlay;
using pz::Features::ButtonBar;
using pz::Features::ButtonBarOptions;
using pz::Features::ViewWithButtonBar;
using pz::Features::PlixDialog::DialogContentView;
using pz::View::Dialog;
using widgettest::closeTo;
using widgettest::hex;

namespace
{
// The cancel spacing is static and shared by every ButtonBar, fixed by the first bar laid out.
// Resetting it on construction and destruction keeps each test independent of the order in which
// tests run.
class ButtonBars : public widgettest::DarkLookAndFeelTest
{
protected:
    ButtonBars() { ButtonBar::resetCancelSpacing(); }
    ~ButtonBars() override { ButtonBar::resetCancelSpacing(); }
};

// buttons is the button set that ButtonBar decodes. help -1 means no help button, and title adds a
// 50-pixel header in ViewWithButtonBar.
ButtonBarOptions optionsOf(int buttons, bool noCancel, bool stacked, int help = -1, bool title = false)
{
    ButtonBarOptions options;
    options.buttons = buttons;
    options.helpCommandId = help;
    options.showTitle = title;
    options.noCancel = noCancel;
    options.stacked = stacked;
    return options;
}

juce::StringArray captionsOf(const ButtonBar& bar)
{
    juce::StringArray captions;
    for (const auto& button : bar.getBarButtons())
        captions.add(button->getButtonText());
    return captions;
}

std::vector<juce::Rectangle<int>> boundsOf(const ButtonBar& bar)
{
    std::vector<juce::Rectangle<int>> bounds;
    for (const auto& button : bar.getBarButtons())
        bounds.push_back(button->getBounds());
    return bounds;
}

using R = std::vector<juce::Rectangle<int>>;

/** A content of a given size that reports a help context. */
class HelpfulContent : public juce::Component, public pz::View::Help::IHelpProvider
{
public:
    // Reports a fixed help context so the view test can check that ViewWithButtonBar forwards
    // GetHelpContext to its content.
    HelpfulContent(int w, int h) { setSize(w, h); }
    int GetHelpContext() const override { return 42; }
};
} // namespace

TEST_F(ButtonBars, ButtonSetsGiveTheseCaptionsInOrder)
{
    struct Row
    {
        int buttons;
        bool noCancel;
        bool stacked;
        juce::StringArray captions;
    };

    // Only the listed sets produce dialog buttons; any other set, including 0 and -1, gives none.
    // Cancel does not come from the set. With noCancel false it is added first side by side and
    // last when stacked, even for sets that give no other button, such as 7 and 64.
    const Row rows[]{
        {1, true, false, {"OK"}},
        {1, false, false, {"Cancel", "OK"}},
        {1, false, true, {"OK", "Cancel"}},
        {3, true, false, {"OK", "Deny"}},
        {4, true, false, {"Custom1"}},
        {5, true, false, {"OK", "Custom1"}},
        {12, true, false, {"Custom1", "Custom2"}},
        {13, true, true, {"OK", "Custom1", "Custom2"}},
        {28, true, false, {"Custom1", "Custom2", "Custom3"}},
        {29, false, true, {"OK", "Custom1", "Custom2", "Custom3", "Cancel"}},
        // Every other set creates none of the dialog buttons.
        {0, true, false, {}},
        {2, true, false, {}},
        {6, true, false, {}},
        {8, true, false, {}},
        {16, true, false, {}},
        {30, true, false, {}},
        {31, true, false, {}},
        {-1, true, false, {}},
        {7, false, false, {"Cancel"}},
        {64, false, true, {"Cancel"}},
    };

    for (const auto& row : rows)
    {
        ButtonBar bar(optionsOf(row.buttons, row.noCancel, row.stacked), nullptr);
        EXPECT_EQ(captionsOf(bar), row.captions) << row.buttons << (row.noCancel ? "" : " +cancel");

        // Every button must be a visible child of the bar, captioned by captionFor its result,
        // with exitCode still -1 before any click.
        for (const auto& button : bar.getBarButtons())
        {
            EXPECT_EQ(button->getParentComponent(), &bar);
            EXPECT_TRUE(button->isVisible());
            EXPECT_EQ(button->getButtonText(), ButtonBar::captionFor(button->result));
            EXPECT_EQ(button->exitCode, -1);
        }
    }
}

TEST_F(ButtonBars, HelpButtonOnlyWithACommand)
{
    ButtonBar without(optionsOf(1, true, false, -1), nullptr);
    // helpCommandId -1 leaves the help button out of the bar; any other id, 0 included, adds it.
    EXPECT_EQ(without.getHelpButton().getParentComponent(), nullptr);

    ButtonBar with(optionsOf(1, true, false, 0), nullptr);
    EXPECT_EQ(with.getHelpButton().getParentComponent(), &with);
    EXPECT_EQ(with.getHelpButton().getButtonText(), "Help");
    // The shared command manager stays empty, so there is no tooltip and nothing to invoke.
    EXPECT_TRUE(with.getHelpButton().getTooltip().isEmpty());
    // The click must simply return without effect.
    with.getHelpButton().triggerClick();
}

TEST_F(ButtonBars, SideBySideSpacingIsDecidedByTheFirstBarLaidOut)
{
    // The first bar has no Cancel button: no extra space, ever after.
    ButtonBar first(optionsOf(5, true, false), nullptr);
    // Laying out this bar is what fixes the shared spacing to 0. Buttons are 100 by 30 at y 20, 10
    // apart, and the last one ends at 390 in a 400-wide bar.
    first.setBounds(0, 0, 400, 70);
    EXPECT_EQ(ButtonBar::getCancelSpacing(), 0);
    EXPECT_EQ(boundsOf(first), (R{{180, 20, 100, 30}, {290, 20, 100, 30}}));
    EXPECT_EQ(first.getIdealHeight(), 70);

    // A later bar with Cancel gets no space before its first button.
    ButtonBar later(optionsOf(1, false, false), nullptr);
    later.setBounds(0, 0, 400, 70);
    // Cancel at 180 touches OK at 280: the spacing stays 0 because the first bar decided it.
    EXPECT_EQ(boundsOf(later), (R{{180, 20, 100, 30}, {280, 20, 100, 30}}));

    // In a program whose first bar had Cancel, Cancel keeps 20 pixels from the next button.
    ButtonBar::resetCancelSpacing();
    ButtonBar withCancel(optionsOf(1, false, false), nullptr);
    withCancel.setBounds(0, 0, 400, 70);
    EXPECT_EQ(ButtonBar::getCancelSpacing(), 20);
    // With spacing 20, Cancel ends at 260 and OK starts at 280.
    EXPECT_EQ(boundsOf(withCancel), (R{{160, 20, 100, 30}, {280, 20, 100, 30}}));

    ButtonBar noCancel(optionsOf(5, true, false), nullptr);
    noCancel.setBounds(0, 0, 400, 70);
    // Once the spacing is 20, even a bar without Cancel shifts left: its last button ends at 370
    // instead of 390.
    EXPECT_EQ(boundsOf(noCancel), (R{{160, 20, 100, 30}, {270, 20, 100, 30}}));
}

TEST_F(ButtonBars, StackedButtonsFillTheWidthWithARuleAboveCancel)
{
    ButtonBar bar(optionsOf(1, false, true), nullptr);
    // Ideal height 100 = 10 top + 30 button + 20 gap + 30 button + 10 bottom. The buttons are
    // inset 20 on each side, so 260 wide in a 300-wide bar.
    EXPECT_EQ(bar.getIdealHeight(), 100);
    bar.setBounds(0, 0, 300, 100);
    EXPECT_EQ(boundsOf(bar), (R{{20, 10, 260, 30}, {20, 60, 260, 30}}));

    // Only the bar itself is painted, onto a transparent image, so the one-pixel rule at y 50
    // between the buttons is the only ink.
    const auto image = widgettest::paintInto(300, 100, [&](juce::Graphics& g) { bar.paint(g); });
    const auto rule = juce::Colours::white.withAlpha(static_cast<juce::uint8>(0x1a));
    EXPECT_TRUE(closeTo(image.getPixelAt(150, 50), rule, 1)) << hex(image.getPixelAt(150, 50));
    EXPECT_EQ(widgettest::inkBounds(image, image.getBounds(), {}), juce::Rectangle<int>(20, 50, 260, 1));

    // Without Cancel the buttons close up before the last one; a short bar squeezes the last.
    ButtonBar three(optionsOf(13, true, true), nullptr);
    // Without Cancel the pitch is 40, 30 per button plus 10 gap, so three buttons ideally need
    // 120. At a height of 100, the last button is cut to 10 high and the 10-pixel bottom margin is
    // kept.
    EXPECT_EQ(three.getIdealHeight(), 10 + 40 + 30 + 40);
    three.setBounds(0, 0, 200, 100);
    EXPECT_EQ(boundsOf(three), (R{{20, 10, 160, 30}, {20, 50, 160, 30}, {20, 80, 160, 10}}));
}

TEST_F(ButtonBars, HelpAndExtraComponentSideBySide)
{
    auto extra = std::make_unique<juce::Component>();
    extra->setSize(100, 20);
    auto* extraPtr = extra.get();
    ButtonBar bar(optionsOf(5, true, false, 2), std::move(extra));
    bar.setBounds(0, 0, 600, 70);

    EXPECT_EQ(extraPtr->getParentComponent(), &bar);
    // The help button sits at the left edge with the custom buttons on the right, and the extra
    // component takes the span between them.
    EXPECT_EQ(bar.getHelpButton().getBounds(), juce::Rectangle<int>(18, 20, 100, 30));
    // 584 - 220 - 20 - 1 = 343 wide to share; the extra component is centred in it, 30 high.
    EXPECT_EQ(extraPtr->getBounds(), juce::Rectangle<int>(9 + 171 - 50, 20, 100, 30));

    // An extra component taller than the bar is not kept at its own size: it is stretched to 323
    // wide and 30 high, starting at x 19 in the same span.
    extraPtr->setSize(100, 80);
    bar.resized();
    EXPECT_EQ(extraPtr->getBounds(), juce::Rectangle<int>(9 + 171 - 161, 20, 323, 30));
}

TEST_F(ButtonBars, ViewSizesItselfAroundItsContent)
{
    struct Row
    {
        ButtonBarOptions options;
        juce::Rectangle<int> header, content, bar;
    };

    // Each view is as wide as its content, and its height is header + content + bar. The header is
    // 50 with a title and 0 without. The bar's ideal height is 70 side by side and 100 stacked
    // with Cancel. Areas are in the view's own coordinates.
    const Row rows[]{
        {optionsOf(5, true, false), {0, 0, 300, 0}, {0, 0, 300, 120}, {0, 120, 300, 70}},
        {optionsOf(5, true, false, -1, true), {0, 0, 300, 50}, {0, 50, 300, 120}, {0, 170, 300, 70}},
        {optionsOf(1, false, true), {0, 0, 300, 0}, {0, 0, 300, 120}, {0, 120, 300, 100}},
    };

    for (const auto& row : rows)
    {
        auto options = row.options;
        auto content = std::make_unique<HelpfulContent>(300, 120);
        auto* contentPtr = content.get();
        ViewWithButtonBar view(options, std::move(content), nullptr, "Update Required");
        // The top-left position set here must survive the view's own sizing: its bounds keep 7, 9.
        view.setTopLeftPosition(7, 9);
        view.setVisible(true);

        EXPECT_EQ(view.getBounds(), juce::Rectangle<int>(7, 9, 300, row.bar.getBottom()));
        EXPECT_EQ(view.getHeaderArea(), row.header);
        EXPECT_EQ(view.getBarArea(), row.bar);
        EXPECT_EQ(contentPtr->getBounds(), row.content);
        EXPECT_EQ(view.getButtonBar().getBounds(), row.bar);
        EXPECT_EQ(view.GetHelpContext(), 42);
    }
}

TEST_F(ButtonBars, ViewPaintsItsAreasWithLinesBetween)
{
    const auto line = lf.findColour(ViewWithButtonBar::backgroundColourId);
    const auto area = lf.findColour(ViewWithButtonBar::areaColourId);
    // The two colours must differ, or the row checks below could not tell a line from an area.
    ASSERT_NE(line, area);

    for (const bool title : {false, true})
    {
        auto options = optionsOf(5, true, false, -1, title);
        ViewWithButtonBar view(options, std::make_unique<HelpfulContent>(200, 100), nullptr, "Title");
        view.setVisible(true);
        const auto image = widgettest::paintInto(view.getWidth(), view.getHeight(),
                                                 [&](juce::Graphics& g) { view.paint(g); });

        const auto rowColour = [&](int y) { return image.getPixelAt(100, y); };
        // With a title, the header fills rows 0 to 49, a one-pixel line sits at 50, and content
        // follows. Without a title, lines sit at rows 0 and 99 of the 100-high content. Either way
        // the bar area and the last row are area-coloured.
        if (title)
        {
            EXPECT_EQ(rowColour(0), area);
            EXPECT_EQ(rowColour(49), area);
            EXPECT_EQ(rowColour(50), line);
            EXPECT_EQ(rowColour(51), area);
            EXPECT_EQ(rowColour(149), area);
        }
        else
        {
            EXPECT_EQ(rowColour(0), line);
            EXPECT_EQ(rowColour(1), area);
            EXPECT_EQ(rowColour(98), area);
            EXPECT_EQ(rowColour(99), line);
        }
        EXPECT_EQ(rowColour(view.getBarArea().getY()), area);
        EXPECT_EQ(rowColour(view.getHeight() - 1), area);
    }
}

TEST_F(ButtonBars, SetButtonTitleRenamesTheFirstButtonOfThatResult)
{
    auto options = optionsOf(5, true, false);
    ViewWithButtonBar view(options, std::make_unique<HelpfulContent>(300, 100), nullptr, {});

    // Only the first button with a matching result is renamed, and its tooltip is set. Deny has no
    // button in set 5, so that call changes nothing, and an empty tooltip leaves the tooltip
    // empty.
    view.setButtonTitle(Dialog::Ok, "Download", "Fetches the installer");
    view.setButtonTitle(Dialog::Custom1, "Exit", {});
    view.setButtonTitle(Dialog::Deny, "Never", "Nothing to rename");

    EXPECT_EQ(captionsOf(view.getButtonBar()), juce::StringArray({"Download", "Exit"}));
    const auto& buttons = view.getButtonBar().getBarButtons();
    EXPECT_EQ(buttons[0]->getTooltip(), "Fetches the installer");
    EXPECT_TRUE(buttons[1]->getTooltip().isEmpty());
}

TEST_F(ButtonBars, MessageViewFitsItsText)
{
    DialogContentView shortMessage("Update now.");
    const auto& editor = shortMessage.getEditor();
    const int lineHeight = editor.getTextHeight();
    EXPECT_GT(lineHeight, 0);
    EXPECT_LT(lineHeight, 2 * 18);
    // The width is fixed at 400. The editor sits at 30, 30 and is 355 wide, so it ends 15 short of
    // the right edge. The height is 30 above plus 15 below plus the text height: 45 + lineHeight.
    EXPECT_EQ(shortMessage.getWidth(), 400);
    EXPECT_EQ(shortMessage.getHeight(), 45 + lineHeight);
    EXPECT_EQ(editor.getBounds(), juce::Rectangle<int>(30, 30, 355, lineHeight));
    EXPECT_TRUE(editor.isReadOnly());
    EXPECT_TRUE(editor.isMultiLine());
    // A default Colour, transparent black, for background and outline lets the view's own
    // background show through the editor.
    EXPECT_EQ(editor.findColour(juce::TextEditor::backgroundColourId), juce::Colour());
    EXPECT_EQ(editor.findColour(juce::TextEditor::outlineColourId), juce::Colour());

    DialogContentView longMessage(juce::String::repeatedString("This build of Stowport has expired. ", 8));
    EXPECT_EQ(longMessage.getWidth(), 400);
    // The long text wraps onto more than one extra line, and the view grows to fit it by the same
    // 45 + text-height rule.
    EXPECT_GT(longMessage.getHeight(), shortMessage.getHeight() + lineHeight);
    EXPECT_EQ(longMessage.getHeight(), 45 + longMessage.getEditor().getTextHeight());
}

TEST_F(ButtonBars, OverlayDrawsItsColourAndWhiteText)
{
    ActivityOverlay defaults;
    // Defaults: half-transparent black, hidden, and the spinner not spinning.
    EXPECT_EQ(defaults.getOverlayColour().getARGB(), 0x80000000u);
    EXPECT_FALSE(defaults.isVisible());
    EXPECT_FALSE(defaults.getSpinner().isSpinning());

    const ActivityOverlay::Spinner spinner;
    EXPECT_FALSE(spinner.isVisible());
    EXPECT_EQ(spinner.getBounds(), juce::Rectangle<int>(0, 0, 40, 40));

    ActivityOverlay overlay(widgettest::solidGlyph, juce::Colour(0xc0102030));
    overlay.setSize(300, 200);
    // At 300 by 200, the 30 by 30 spinner is centred, and the 20-high label spans the full width
    // at y 120, 5 below the spinner's bottom at 115.
    EXPECT_EQ(overlay.getSpinner().getBounds(), juce::Rectangle<int>(135, 85, 30, 30));
    EXPECT_EQ(overlay.getMessageLabel().getBounds(), juce::Rectangle<int>(0, 120, 300, 20));

    // The snapshot's corner pixel holds only the overlay colour, drawn with its own alpha.
    const auto image = overlay.createComponentSnapshot(overlay.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(closeTo(image.getPixelAt(5, 5), juce::Colour(0xc0102030), 1)) << hex(image.getPixelAt(5, 5));

    // The label's text really is white: the framework's text colour is what label drawing reads.
    auto& label = const_cast<pz::View::Components::Label&>(overlay.getMessageLabel());
    const auto text = widgettest::paintInto(300, 20, [&](juce::Graphics& g) { label.paint(g); });
    EXPECT_EQ(widgettest::inkColour(text, text.getBounds(), {}).getARGB(), 0xffffffffu);
    EXPECT_EQ(label.findColour(0x30000503), juce::Colours::white);
}

TEST_F(ButtonBars, WindowShownModalWithoutAParentStillCompletes)
{
    pz::View::Window window("Progress", juce::Colours::black, juce::DocumentWindow::closeButton, false);
    int calls = 0;
    int result = -1;
    // Passing no parent must not stop completion. The callback has already run exactly once with
    // result 0 by the time showModal returns, and the window is not left on the desktop.
    window.showModal(
        nullptr, nullptr,
        [&](int r)
        {
            ++calls;
            result = r;
        },
        false);

    EXPECT_EQ(calls, 1);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(window.isOnDesktop());
}
