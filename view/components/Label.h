#pragma once

#include "app/JuceIncludes.h"
#include "view/PlixComponentT.h"

namespace pz::View::Components
{

/** Presets of font, colours, justification and mouse behaviour applied by Label::SetLabelClass.
    Values above the last preset act as the default. */
enum LabelClass : int
{
    DefaultLabel = 0,
    BadgeLabel = 1,
    DimmedCentredLabel = 2,
    HighlightLabel = 3,
    WarningLabel = 4,
    OutlinedLabel = 5,
    TitleLabel = 6,
    CaptionLabel = 7,
    CaptionLabel2 = 8,
    CaptionLabel3 = 9,
    SmallLabel = 10,
    SuccessLabel = 11,
    SectionHeadingLabel = 12,
    SecondaryLabel = 13,
    SmallCentredLabel = 14,
    CentredHeadingLabel = 15,
    FadedLabel = 16
};

/** A framework label with presets (LabelClass), painted by the shared look and feel. Its text and
    justification are the framework label's. */
class Label : public PlixComponentT<juce::Label>
{
public:
    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;
        virtual void drawLabel(juce::Graphics&, Label&) const = 0;
    };

    /** A label without a name or a border, with the given preset; multiLine draws the text wrapped
        over several lines. */
    explicit Label(const juce::String& text = {}, LabelClass preset = DefaultLabel, bool multiLine = false);
    ~Label() override;

    /** Applies a preset; the class the label already has changes nothing, even when the look and
        feel changed since. */
    void SetLabelClass(LabelClass preset);
    LabelClass getLabelClass() const noexcept { return labelClass; }

    /** The justification the presets apply (flags of juce::Justification). */
    int getLabelJustification() const noexcept { return labelJustification; }

    void paint(juce::Graphics& g) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    bool canModalEventBeSentToComponent(const juce::Component* target) override;

    /** Drawn wrapped over several lines. */
    bool multiLine = false;
    /** Whether mouse events reach the label while another component is modal. */
    bool allowModalEvents = false;

protected:
    juce::TextEditor* createEditorComponent() override;
    void editorShown(juce::TextEditor* textEditor) override;

private:
    LabelClass labelClass = DefaultLabel;
    int labelJustification = juce::Justification::centredLeft;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Label)
};

} // namespace pz::View::Components
