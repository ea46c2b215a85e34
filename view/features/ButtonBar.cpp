/*
 * Builds a dialog's button row from a fixed table of button sets plus the Cancel and Help buttons
 * the options ask for, and lays the row out side by side at the right or stacked in full width.
 * The bar listens to its own buttons and passes presses and clicks to its DialogButtonListeners.
 * After a click it ends the enclosing DialogWindow. The spacing before the first side-by-side
 * button is static and shared by all bars.
 */
#include "view/features/ButtonBar.h"

#include "app/SharedConstants.h"
#include "view/localization/Localizer.h"

namespace pz::Features
{

namespace
{
using Result = View::Dialog::DialogResult;

struct ButtonSet
{
    int buttons;
    std::vector<Result> results;
};

// The only sets that create dialog buttons, left to right (top to bottom when stacked).
const std::vector<ButtonSet>& buttonSets()
{
    static const std::vector<ButtonSet> sets{
        {1, {Result::Ok}},
        {3, {Result::Ok, Result::Deny}},
        {4, {Result::Custom1}},
        {5, {Result::Ok, Result::Custom1}},
        {12, {Result::Custom1, Result::Custom2}},
        {13, {Result::Ok, Result::Custom1, Result::Custom2}},
        {28, {Result::Custom1, Result::Custom2, Result::Custom3}},
        {29, {Result::Ok, Result::Custom1, Result::Custom2, Result::Custom3}},
    };
    return sets;
}

juce::String commonString(View::Localization::CommonStrings id)
{
    return View::Localization::Localizer::Get().getLocalString(id);
}

constexpr int sideBySideButtonWidth = 100;
constexpr int sideBySideSlot = 110;
constexpr int gap = 10;
} // namespace

ButtonBar::BarButton::BarButton(DialogResult buttonResult) : result(buttonResult) {}

std::vector<ButtonBar::DialogResult> ButtonBar::resultsFor(int buttonSet)
{
    // The first entry whose value equals the set exactly wins; any other value gives no buttons,
    // leaving at most Cancel in the bar.
    for (const auto& set : buttonSets())
        if (set.buttons == buttonSet)
            return set.results;

    return {};
}

juce::String ButtonBar::captionFor(int result)
{
    // Only Cancel and OK go through the localizer; the other results get fixed English words, and
    // values that match no case get an empty caption.
    switch (result)
    {
    case Result::Cancel:
        return commonString(View::Localization::CommonStrings::Cancel);
    case Result::Ok:
        return commonString(View::Localization::CommonStrings::OK);
    case Result::Deny:
        return "Deny";
    case Result::Custom1:
        return "Custom1";
    case Result::Custom2:
        return "Custom2";
    case Result::Custom3:
        return "Custom3";
    default:
        return {};
    }
}

ButtonBar::ButtonBar(const ButtonBarOptions& barOptions, std::unique_ptr<juce::Component> extra)
    : extraComponent(std::move(extra)), options(barOptions)
{
    for (const auto result : resultsFor(options.buttons))
        barButtons.push_back(std::make_unique<BarButton>(result));

    // Cancel goes below the others when stacked and leftmost side by side, so set 3 side by side
    // reads Cancel, Ok, Deny.
    if (hasCancelButton())
    {
        auto cancel = std::make_unique<BarButton>(Result::Cancel);
        if (options.stacked)
            barButtons.push_back(std::move(cancel));
        else
            barButtons.insert(barButtons.begin(), std::move(cancel));
    }

    // Registering as both click and mouse listener routes each button's events to buttonClicked
    // and mouseDown here; the destructor undoes both registrations.
    for (auto& button : barButtons)
    {
        button->setButtonText(captionFor(button->result));
        addAndMakeVisible(*button);
        button->addListener(this);
        button->addMouseListener(this, false);
    }

    if (extraComponent != nullptr)
        addAndMakeVisible(*extraComponent);

    if (options.helpCommandId >= 0)
    {
        // While the shared command manager is empty a click on Help invokes nothing.
        helpButton.setCommandToTrigger(PlixShared::s_appCmdMgr.get(), options.helpCommandId, true);
        helpButton.setButtonText(commonString(View::Localization::CommonStrings::Help));
        addAndMakeVisible(helpButton);
    }
}

ButtonBar::~ButtonBar()
{
    for (auto& button : barButtons)
    {
        button->removeListener(this);
        button->removeMouseListener(this);
    }
}

void ButtonBar::addListener(DialogButtonListener* listener)
{
    listeners.add(listener);
}

void ButtonBar::removeListener(DialogButtonListener* listener)
{
    listeners.remove(listener);
}

int ButtonBar::stackedGapAfter(size_t index) const
{
    // Stacked, the gap before the last button is 20 when that button is Cancel and 0 otherwise;
    // every other gap, the trailing one included, is 10.
    if (index + 2 == barButtons.size())
        return hasCancelButton() ? 20 : 0;

    return gap;
}

int ButtonBar::getIdealHeight() const
{
    if (!options.stacked)
        return sideBySideHeight;

    // Example: set 3 with Cancel gives 10 + (30+10) + (30+20) + (30+10) = 140; a bar with no
    // buttons wants 10.
    int height = gap;
    for (size_t i = 0; i < barButtons.size(); ++i)
        height += buttonHeight + stackedGapAfter(i);

    return height;
}

void ButtonBar::resized()
{
    if (options.stacked)
        layOutStacked();
    else
        layOutSideBySide();
}

void ButtonBar::layOutStacked()
{
    const int width = juce::jmax(getWidth() - 40, 0);
    int y = 10;
    // The height less a 10-pixel top and bottom is handed out in order, so in a short bar the
    // later buttons and gaps shrink, down to 0, instead of spilling over; at 140 the example's
    // buttons land at y 10, 50 and 100.
    int left = juce::jmax(getHeight() - 20, 0);

    for (size_t i = 0; i < barButtons.size(); ++i)
    {
        const int h = juce::jmin(left, buttonHeight);
        barButtons[i]->setBounds(20, y, width, h);

        const int after = juce::jmin(left - h, stackedGapAfter(i));
        left -= h + after;
        y += h + after;
    }
}

void ButtonBar::layOutSideBySide()
{
    // The first bar to lay itself out side by side fixes the spacing from its own Cancel button;
    // later bars keep that value whether or not they have Cancel.
    if (!cancelSpacing.has_value())
        cancelSpacing = hasCancelButton() ? 20 : 0;

    const int y = juce::jmax(getHeight() - 16, 0) / 2 - 7;
    // Each button takes a 110-pixel slot, anchoring the row at the right edge. Example: Cancel and
    // Ok, spacing 20, bar 500 x 70: total 240, y 20, Cancel at x 260, Ok at 380, ending 20 short
    // of the edge.
    const int total = static_cast<int>(barButtons.size()) * sideBySideSlot + *cancelSpacing;
    int x = getWidth() - total;
    int left = total;

    for (size_t i = 0; i < barButtons.size(); ++i)
    {
        const int w = juce::jmin(left, sideBySideButtonWidth);
        barButtons[i]->setBounds(x, y, w, buttonHeight);
        x += w;
        left -= w;

        const int after = juce::jmin(left, i == 0 && hasCancelButton() ? *cancelSpacing : gap);
        x += after;
        left -= after;
    }

    const bool hasHelp = options.helpCommandId >= 0;
    if (hasHelp)
        helpButton.setBounds(18, y, sideBySideButtonWidth, buttonHeight);

    if (extraComponent != nullptr)
    {
        // The extra component is centred in a span that starts 8 in and is as wide as the bar less
        // 16, the buttons' total and 20, one more with Help. Too tall or too wide, it takes that
        // span less 20; under 30 high it gets the button height. Example: width 500, total 240, no
        // Help: span 224, a 100 x 20 component becomes 100 x 30 at x 70.
        const int available = juce::jmax(getWidth() - 16, 0) - total - 20 - (hasHelp ? 1 : 0);
        const int x0 = 8 + (hasHelp ? 1 : 0);

        if (extraComponent->getHeight() > 69 || extraComponent->getWidth() >= available)
            extraComponent->setSize(available - 20, buttonHeight);
        else if (extraComponent->getHeight() <= 29)
            extraComponent->setSize(extraComponent->getWidth(), buttonHeight);

        extraComponent->setTopLeftPosition(x0 + available / 2 - extraComponent->getWidth() / 2, y);
    }
}

void ButtonBar::paint(juce::Graphics& g)
{
    if (!options.stacked || barButtons.empty())
        return;

    // A faint rule 10 pixels above the last button.
    const auto last = barButtons.back()->getBounds();
    g.setColour(juce::Colours::white.withAlpha(static_cast<juce::uint8>(0x1a)));
    g.fillRect(last.getX(), last.getY() - 10, last.getWidth(), 1);
}

ButtonBar::BarButton* ButtonBar::barButtonOf(const juce::Component* component) const
{
    // Matches by identity, so the Help button and the extra component give null here.
    for (const auto& button : barButtons)
        if (button.get() == component)
            return button.get();

    return nullptr;
}

void ButtonBar::endEnclosingDialog(int result)
{
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState(result);
}

void ButtonBar::buttonClicked(juce::Button* button)
{
    auto* barButton = barButtonOf(button);
    if (barButton == nullptr)
        return;

    // A button with an exit code ends the dialog with that code and skips the listeners.
    if (barButton->exitCode >= 0)
    {
        endEnclosingDialog(barButton->exitCode);
        return;
    }

    // The result is copied first so nothing of the button is read after the listeners have run.
    // Deny only notifies the listeners and leaves the dialog open.
    const auto result = barButton->result;
    const juce::Component::SafePointer<ButtonBar> alive(this);
    // g++ 12 takes the list's registration of its own stack iterator for a dangling pointer.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdangling-pointer")
    listeners.call([result](DialogButtonListener& l) { l.dialogButtonClicked(result); });
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    // A listener may have closed the dialog, and the bar with it.
    if (alive != nullptr && result != Result::Deny)
        endEnclosingDialog(result);
}

void ButtonBar::mouseDown(const juce::MouseEvent& e)
{
    // Presses on the bar itself go to the base class. Presses forwarded from a bar button tell the
    // listeners that a press began, ahead of any click.
    if (e.eventComponent == this)
    {
        View::PlixComponentT<juce::Component>::mouseDown(e);
        return;
    }

    if (auto* barButton = barButtonOf(e.originalComponent))
    {
        const auto result = barButton->result;
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdangling-pointer")
        listeners.call([result](DialogButtonListener& l) { l.dialogButtonPressed(result); });
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    }
}

} // namespace pz::Features
