/*
 * Shows a message as read-only, word-wrapped text in a view sized once, in the constructor, to fit
 * it.
 */
#include "view/features/DialogContentView.h"

namespace pz::Features::PlixDialog
{

DialogContentView::DialogContentView(const juce::String& message) : editor(juce::String(), 0)
{
    // The inset is 45, and with the editor at 30, 30 that leaves 15 at the right and bottom: a
    // 355-wide editor in a view 45 plus the text height high.
    const int inset = juce::roundToInt(static_cast<float>(margin) * 1.5f);

    editor.setFont(juce::Font(12.0f, juce::Font::plain));
    editor.setMultiLine(true, true);
    editor.setReadOnly(true);
    editor.setScrollbarsShown(false);
    editor.setLineSpacing(1.5f);
    // A default juce::Colour is transparent, so no background or outline is drawn.
    editor.setColour(juce::TextEditor::backgroundColourId, juce::Colour());
    editor.setColour(juce::TextEditor::outlineColourId, juce::Colour());
    editor.setText(message, false);

    // Giving the editor its width lays its text out, which gives the height it needs.
    editorWidth = viewWidth - inset;
    editor.setSize(editorWidth, editor.getHeight());
    editorHeight = editor.getTextHeight();

    viewHeight = inset + editorHeight;
    setSize(viewWidth, viewHeight);

    addAndMakeVisible(editor);
}

DialogContentView::~DialogContentView() = default;

void DialogContentView::resized()
{
    editor.setBounds(margin, margin, editorWidth, editorHeight);
}

} // namespace pz::Features::PlixDialog
