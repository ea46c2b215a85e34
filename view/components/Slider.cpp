/*
 * Extends the framework slider with typed value entry, a default value, a bipolar flag, a label
 * prefix on the value text, and a drag that returns the pointer to where it was pressed. A hidden
 * text editor child covers the slider. keyPressed opens it with the first typed character, the
 * editor callbacks parse, clamp and apply or discard the text, and hideValueEditor resets it.
 * Painting calls the shared look and feel's rotary or linear drawing within the area the value box
 * leaves free, with an optional owner drawing function after it or instead.
 */
#include "view/components/Slider.h"

#include "view/presentation/PlixSharedLookAndFeel.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace pz::View::Components
{

namespace
{
/** The value as "%.1f" in the C locale, whatever the program's locale says. */
juce::String oneDecimal(double value)
{
    char text[64] = {};
    // to_chars ignores the locale, so 3.14159 gives "3.1" even where the decimal separator is a
    // comma; a value too long for the buffer yields an empty string.
    const auto result = std::to_chars(text, text + sizeof(text) - 1, value, std::chars_format::fixed, 1);
    if (result.ec != std::errc())
        return {};

    return juce::String(text, static_cast<size_t>(result.ptr - text));
}

/** A number as typed: an optional sign, digits and a point; nothing else around it. */
std::optional<double> parseTypedValue(const juce::String& typed)
{
    // from_chars accepts no leading '+', so one is removed first; a '-' right after it, as in
    // "+-3", is rejected rather than read as negative.
    auto text = typed.trim().toStdString();
    if (!text.empty() && text.front() == '+')
    {
        text.erase(0, 1);
        if (!text.empty() && text.front() == '-')
            return std::nullopt;
    }

    double value = 0.0;
    const auto* end = text.data() + text.size();
    // The fixed format reads no exponent, so "1e3" stops at 'e', leaves ptr short of end and is
    // rejected. " 2.5 " passes after trimming. Empty text, a lone sign, overflow, and an infinity
    // or NaN all fail too.
    const auto result = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (text.empty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        return std::nullopt;

    return value;
}

// Styles with a track, drawn by drawLinearSlider. Rotary styles take their own branch in paint,
// and IncDecButtons gets no look-and-feel drawing there.
bool isLinearStyle(juce::Slider::SliderStyle style)
{
    switch (style)
    {
    case juce::Slider::LinearHorizontal:
    case juce::Slider::LinearVertical:
    case juce::Slider::LinearBar:
    case juce::Slider::LinearBarVertical:
    case juce::Slider::TwoValueHorizontal:
    case juce::Slider::TwoValueVertical:
    case juce::Slider::ThreeValueHorizontal:
    case juce::Slider::ThreeValueVertical:
        return true;
    case juce::Slider::Rotary:
    case juce::Slider::RotaryHorizontalDrag:
    case juce::Slider::RotaryVerticalDrag:
    case juce::Slider::RotaryHorizontalVerticalDrag:
    case juce::Slider::IncDecButtons:
        break;
    }

    return false;
}
} // namespace

Slider::Slider(const juce::String& labelText) : label(labelText)
{
    setUpValueEditor();
}

Slider::Slider(SliderStyle style, TextEntryBoxPosition textBoxPosition, const juce::String& labelText)
    : juce::Slider(style, textBoxPosition), label(labelText)
{
    setUpValueEditor();
}

Slider::~Slider()
{
    drawFunction = nullptr;
    valueEditor.removeListener(this);
}

void Slider::setUpValueEditor()
{
    // Typing a value needs the keyboard.
    setWantsKeyboardFocus(true);

    valueEditor.setJustification(juce::Justification::centred);
    valueEditor.setMultiLine(false);
    valueEditor.addListener(this);
    addChildComponent(valueEditor);
}

// --- values and texts ------------------------------------------------------------------------

juce::String Slider::getTextFromValue(double value)
{
    if (textFromValueFunction != nullptr)
        return textFromValueFunction(value);

    // With label "Gain" and value 3.14159 the text is "Gain: 3.1"; without a label it is only
    // "3.1".
    const auto prefix = label.isEmpty() ? juce::String() : label + ": ";
    return prefix + oneDecimal(value);
}

void Slider::setDefaultValue(double value)
{
    defaultValue = value;
    // The framework slider then returns to this value on a double click or on a click with Alt
    // held.
    setDoubleClickReturnValue(true, value, juce::ModifierKeys::altModifier);
}

double Slider::getDefaultValue() const
{
    return defaultValue;
}

void Slider::setBipolar(bool shouldBeBipolar)
{
    if (bipolar == shouldBeBipolar)
        return;

    bipolar = shouldBeBipolar;
    repaint();
}

bool Slider::isBipolar() const
{
    return bipolar;
}

void Slider::setTexts(const std::string& first, const std::string& second)
{
    if (&first != &firstText)
        firstText = first;
    if (&second != &secondText)
        secondText = second;

    lookAndFeelChanged();
}

std::string Slider::getFirstText() const
{
    return firstText;
}

std::string Slider::getSecondText() const
{
    return secondText;
}

juce::String Slider::getLabelText() const
{
    return label;
}

// --- typed value entry -----------------------------------------------------------------------

bool Slider::keyPressed(const juce::KeyPress& key)
{
    // Returning true ends the key's handling: these keys change nothing and reach no parent.
    if (key == juce::KeyPress::upKey || key == juce::KeyPress::downKey || key == juce::KeyPress::deleteKey ||
        key == juce::KeyPress::backspaceKey)
        return true;

    const auto character = key.getTextCharacter();
    // Any other key that is not a digit or a sign returns false and is left to others.
    if (!juce::CharacterFunctions::isDigit(character) && character != '+' && character != '-')
        return false;

    valueEditor.setText(juce::String::charToString(character), true);
    valueEditor.setVisible(true);
    valueEditor.toFront(false);
    valueEditor.grabKeyboardFocus();
    return true;
}

void Slider::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    if (&editor != &valueEditor)
        return;

    const auto typed = parseTypedValue(valueEditor.getText());
    if (!typed.has_value())
        return; // not a number: the editor stays open with what was typed

    // The editor is hidden before the value is set. With a range of 0 to 10, typing 12 sets 10,
    // and sendNotificationSync calls the listeners before setValue returns.
    hideValueEditor();
    setValue(juce::jlimit(getMinimum(), getMaximum(), *typed), juce::sendNotificationSync);
}

void Slider::textEditorEscapeKeyPressed(juce::TextEditor& editor)
{
    if (&editor == &valueEditor)
        hideValueEditor();
}

void Slider::textEditorFocusLost(juce::TextEditor& editor)
{
    if (&editor == &valueEditor)
        hideValueEditor();
}

void Slider::hideValueEditor()
{
    valueEditor.setVisible(false);
    valueEditor.setText({}, false); // also forgets the undo history
    valueEditor.setCaretPosition(0);
    valueEditor.repaint();
}

// --- mouse -----------------------------------------------------------------------------------

void Slider::mouseDown(const juce::MouseEvent& e)
{
    // Screen position of the pointer at the press, where mouseUp puts it back after a drag.
    pressPosition = juce::Desktop::getMousePosition();
    juce::Slider::mouseDown(e);
}

void Slider::mouseDrag(const juce::MouseEvent& e)
{
    // Until the pointer has moved since the press, the drag is ignored and the pointer stays
    // bounded.
    if (!e.mouseWasDraggedSinceMouseDown())
        return;

    // The pointer hides and is not stopped by the screen's edge while the value follows it.
    e.source.enableUnboundedMouseMovement(true);
    setVelocityBasedMode(e.mods.isShiftDown());

    // A disabled slider still hides and frees the pointer but does not change its value.
    if (isEnabled())
        juce::Slider::mouseDrag(e);
}

void Slider::mouseUp(const juce::MouseEvent& e)
{
    if (e.mouseWasDraggedSinceMouseDown())
    {
        // Only after a real drag: the pointer is bounded again and moved back to the press
        // position recorded in mouseDown.
        e.source.enableUnboundedMouseMovement(false);
        if (auto* source = juce::Desktop::getInstance().getMouseSource(e.source.getIndex()))
            source->setScreenPosition(pressPosition.toFloat());
    }

    juce::Slider::mouseUp(e);
}

// --- drawing and layout ----------------------------------------------------------------------

void Slider::paint(juce::Graphics& g)
{
    if (drawFunction != nullptr && drawFunctionReplaces)
    {
        drawFunction(g);
        return;
    }

    auto& lf = Presentation::GetPlixSharedLookAndFeel();
    const auto area = getDrawingArea();
    const auto style = getSliderStyle();

    if (isRotary())
    {
        // The value is passed as its proportion of the range, 0 at the minimum and 1 at the
        // maximum.
        const auto rotary = getRotaryParameters();
        lf.drawRotarySlider(g, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                            static_cast<float>(valueToProportionOfLength(getValue())),
                            rotary.startAngleRadians, rotary.endAngleRadians, *this);
    }
    else if (isLinearStyle(style))
    {
        // The lower and upper thumbs of a two- or three-value slider; the range's ends otherwise.
        const bool thumbs = isTwoValue() || isThreeValue();
        const auto lower = thumbs ? getMinValue() : getMinimum();
        const auto upper = thumbs ? getMaxValue() : getMaximum();
        lf.drawLinearSlider(g, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                            getPositionOfValue(getValue()), getPositionOfValue(lower),
                            getPositionOfValue(upper), style, *this);
    }

    if (drawFunction != nullptr)
        drawFunction(g);
}

juce::Rectangle<int> Slider::getDrawingArea()
{
    // The value box lies beside the knob or the track, never over it: the drawing leaves its side
    // of the slider free, or the value shown at the end of the range would not sit at the track's
    // end. A bar carries its value text on itself.
    auto area = getLocalBounds();
    const auto position = getTextBoxPosition();
    if (position == NoTextBox || isBar())
        return area;

    // With the box on the left and its right edge at 60 in a 200-wide slider, the drawing runs
    // from 60 to 200.
    const auto box = getLookAndFeel().getSliderLayout(*this).textBoxBounds;
    switch (position)
    {
    case TextBoxLeft:
        area.setLeft(box.getRight());
        break;
    case TextBoxRight:
        area.setRight(box.getX());
        break;
    case TextBoxAbove:
        area.setTop(box.getBottom());
        break;
    case TextBoxBelow:
        area.setBottom(box.getY());
        break;
    case NoTextBox:
        break;
    }

    return area;
}

void Slider::resized()
{
    // The editor covers the whole slider before the framework lays out its own parts.
    valueEditor.setBounds(getLocalBounds());
    juce::Slider::resized();
}

} // namespace pz::View::Components
