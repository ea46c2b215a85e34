#pragma once

#include "app/JuceIncludes.h"

#include <functional>
#include <string>

namespace pz::View::Components
{

/** The toolkit's slider: a default value that a double click (or an Alt click) restores, a bipolar
    switch that the shared look and feel's knob honours (the value arc runs from the middle of the
    range), a label in front of the value text, value entry started by typing a digit or a sign,
    and a drag that hides the pointer and puts it back where the press began. It draws through the
    shared look and feel, or through a drawing function of its owner.

    Typed entry: a digit, "+" or "-" opens an editor over the slider with that character; Return
    applies the number typed, kept within the range (text that is no number leaves the editor open
    with the text as it is); Escape and leaving the editor discard it. */
class Slider : public juce::Slider, public juce::TextEditor::Listener
{
public:
    explicit Slider(const juce::String& label = {});
    Slider(SliderStyle style, TextEntryBoxPosition textBoxPosition, const juce::String& label = {});
    ~Slider() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;

    /** The label, ": " and the value with one decimal (always a point); textFromValueFunction,
        when set, wins. */
    juce::String getTextFromValue(double value) override;

    virtual void setDefaultValue(double value);
    virtual double getDefaultValue() const;
    virtual void setBipolar(bool shouldBeBipolar);
    virtual bool isBipolar() const;
    /** Two texts of the owner's, kept together; the slider rebuilds its look-and-feel parts. */
    virtual void setTexts(const std::string& first, const std::string& second);
    virtual std::string getFirstText() const;
    virtual std::string getSecondText() const;

    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;

    juce::String getLabelText() const;
    /** Hides the value editor and empties it (text, caret, undo history). */
    void hideValueEditor();

    /** True while typed value entry is open. */
    bool isValueEditorShowing() const { return valueEditor.isVisible(); }
    juce::TextEditor& getValueEditor() noexcept { return valueEditor; }

    /** Called at the end of painting when set; with drawFunctionReplaces it is the only drawing. */
    std::function<void(juce::Graphics&)> drawFunction;
    bool drawFunctionReplaces = false;

private:
    void setUpValueEditor();
    /** The whole slider, less the side its value box takes. */
    juce::Rectangle<int> getDrawingArea();

    double defaultValue = 0.0;
    bool bipolar = false;
    std::string firstText;
    std::string secondText;
    const juce::String label;
    juce::TextEditor valueEditor;
    juce::Point<int> pressPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Slider)
};

} // namespace pz::View::Components
