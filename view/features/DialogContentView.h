#pragma once

#include "app/JuceIncludes.h"
#include "view/PlixComponentT.h"

namespace pz::Features::PlixDialog
{

/** Ready-made dialog content: a message as read-only, word-wrapped text, 30 pixels in from the left
    and top, in a 400-pixel-wide view whose height fits the text. */
class DialogContentView : public View::PlixComponentT<juce::Component>
{
public:
    explicit DialogContentView(const juce::String& message);
    ~DialogContentView() override;

    void resized() override;

    const juce::TextEditor& getEditor() const noexcept { return editor; }

private:
    juce::TextEditor editor;
    int margin = 30;
    int editorWidth = 0;
    int editorHeight = 0;
    int viewWidth = 400;
    int viewHeight = 150;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DialogContentView)
};

} // namespace pz::Features::PlixDialog
