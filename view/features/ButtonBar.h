#pragma once

#include "app/JuceIncludes.h"
#include "view/Dialog.h"
#include "view/PlixComponentT.h"
#include "view/components/Button.h"
#include "view/features/ButtonBarOptions.h"

#include <memory>
#include <optional>
#include <vector>

namespace pz::Features
{

/** The bar of dialog buttons below a dialog's content: the buttons the options ask for, an optional
    Cancel button, an optional Help button and an optional extra component, side by side at the
    right or stacked in full width. A click ends the enclosing dialog with the button's result. */
class ButtonBar : public View::PlixComponentT<juce::Component>, public juce::Button::Listener
{
public:
    using DialogResult = View::Dialog::DialogResult;

    class DialogButtonListener
    {
    public:
        virtual ~DialogButtonListener() = default;
        /** After a click, before the dialog ends. */
        virtual void dialogButtonClicked(const DialogResult& result) = 0;
        /** When a press begins on a dialog button. */
        virtual void dialogButtonPressed(DialogResult result) = 0;
    };

    /** A dialog button: its result, and an exit code that, when 0 or more, ends the dialog with that
        value directly instead of the result (no listener hears of it). */
    class BarButton : public View::Components::Button
    {
    public:
        explicit BarButton(DialogResult buttonResult);

        DialogResult result;
        int exitCode = -1;
    };

    static constexpr int sideBySideHeight = 70;
    static constexpr int buttonHeight = 30;

    /** The extra component, when given, is owned by the bar. */
    ButtonBar(const ButtonBarOptions& options, std::unique_ptr<juce::Component> extraComponent);
    ~ButtonBar() override;

    void resized() override;
    void paint(juce::Graphics& g) override;
    void buttonClicked(juce::Button* button) override;
    void mouseDown(const juce::MouseEvent& e) override;

    void addListener(DialogButtonListener* listener);
    void removeListener(DialogButtonListener* listener);

    /** The height the bar wants: 70 side by side; stacked, what its buttons and their gaps take. */
    int getIdealHeight() const;

    const ButtonBarOptions& getOptions() const noexcept { return options; }
    const std::vector<std::unique_ptr<BarButton>>& getBarButtons() const noexcept { return barButtons; }
    View::Components::Button& getHelpButton() noexcept { return helpButton; }
    juce::Component* getExtraComponent() const noexcept { return extraComponent.get(); }

    /** The dialog results the set creates buttons for, in display order; none for a set outside the
        table. */
    static std::vector<DialogResult> resultsFor(int buttonSet);

    /** A result's caption; empty for a value that is not a result. */
    static juce::String captionFor(int result);

    /** The space before the first side-by-side button, decided by the first side-by-side bar that
        lays itself out in the program (20 when it had a Cancel button, else 0) and kept since. */
    static std::optional<int> getCancelSpacing() noexcept { return cancelSpacing; }

    /** Forgets that decision, so the next side-by-side bar makes it again (tests). */
    static void resetCancelSpacing() noexcept { cancelSpacing.reset(); }

private:
    bool hasCancelButton() const noexcept { return !options.noCancel; }
    /** The gap after the button at the index, stacked. */
    int stackedGapAfter(size_t index) const;
    void layOutStacked();
    void layOutSideBySide();
    BarButton* barButtonOf(const juce::Component* component) const;
    void endEnclosingDialog(int result);

    std::vector<std::unique_ptr<BarButton>> barButtons;
    std::unique_ptr<juce::Component> extraComponent;
    View::Components::Button helpButton;
    ButtonBarOptions options;
    juce::ListenerList<DialogButtonListener> listeners;

    static inline std::optional<int> cancelSpacing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ButtonBar)
};

} // namespace pz::Features
