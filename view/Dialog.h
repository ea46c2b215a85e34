#pragma once

#include "app/JuceIncludes.h"
#include "view/HookedComponentT.h"
#include "view/help/IHelpProvider.h"

#include <functional>
#include <memory>

namespace pz::View
{

/** The program's dialog window: no system shadow or border, filled with the look and feel's dialog
    colour and framed by a faint outline, a pop-up window of its own that floats above the program
    while it is in front. Before it closes it asks its content (a view of the toolkit may refuse);
    help requests go to the content. */
class Dialog : public HookedComponentT<juce::DialogWindow>, public Help::IHelpProvider
{
public:
    /** The results a dialog ends with; bit values, so that a set of buttons is one int. */
    enum DialogResult : int
    {
        Cancel = 0,
        Ok = 1,
        Deny = 2,
        Custom1 = 4,
        Custom2 = 8,
        Custom3 = 16
    };

    /** The colour id of the dialogs' background in the look and feel. */
    static constexpr int dialogBackgroundColourId = 0x30000000;

    /** A dialog with the close button as its only title-bar button. Escape acts as that button when
        escapeClosesDialog is set. */
    Dialog(const juce::String& title, bool escapeClosesDialog, bool addToDesktop = true, float scale = 1.0f);
    ~Dialog() override;

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    int getDesktopWindowStyleFlags() const override;
    juce::BorderSize<int> getBorderThickness() override;
    juce::BorderSize<int> getContentComponentBorder() override;
    bool canModalEventBeSentToComponent(const juce::Component* target) override;
    void lookAndFeelChanged() override;

    /** Ends the modal state with Cancel unless the content is a toolkit view that refuses. */
    void closeButtonPressed() override;

    int GetHelpContext() const override;

    /** Shows the content in a modal dialog centred over the parent and returns at once; onComplete
        gets the result when the dialog has closed. The dialog keeps the content alive until then.
        Without a parent the dialog is a top-level window of its own. */
    static void showModalAsync(juce::Component* parent, const juce::String& title,
                               std::shared_ptr<juce::Component> content, bool unused,
                               juce::LookAndFeel* lookAndFeel, const std::function<void(int)>& onComplete);

    /** Shows the content (not owned) in a modal dialog centred on the screen, runs a modal loop and
        returns the dialog's result. */
    static int showModalDialog_Deprecated(void* parentWindow, const juce::String& title,
                                          juce::Component& content, bool unused,
                                          juce::LookAndFeel* lookAndFeel);

    /** The look and feel's dialog colour (the framework window colour when it has none). */
    static juce::Colour backgroundOf(const juce::LookAndFeel& lf);

    /** Keeps shared content alive as long as the dialog; the dialog shows it without owning it. */
    std::shared_ptr<juce::Component> sharedContent;

protected:
    bool escapeKeyPressed() override;

private:
    const bool escapeCloses;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Dialog)
};

} // namespace pz::View
