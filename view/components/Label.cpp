/*
 * Gives framework labels a set of presets: SetLabelClass looks up the preset row for a LabelClass,
 * turns its font height, justification, click behaviour and colours into label settings, and
 * resolves the text colour against the current look and feel. Painting goes to the look and feel's
 * drawLabel when it offers one, else to the framework label. Editing keeps the label's
 * justification and drops the editor's indents, so typed text sits where the label's text was
 * drawn.
 */
#include "view/components/Label.h"

#include <optional>

namespace pz::View::Components
{

namespace
{
/** Where a preset's text colour comes from. */
struct TextColour
{
    enum class Source
    {
        lookAndFeelText,
        lookAndFeelTextWithAlpha,
        fixed,
        contrastingWithFixed,
        lookAndFeelColourId
    };

    // Read by resolve; the meaning of value depends on this, and for lookAndFeelText value is
    // ignored.
    Source source = Source::lookAndFeelText;
    juce::uint32 value = 0; // alpha byte, ARGB or colour id, by source
};

struct Preset
{
    std::optional<float> fontHeight; // empty: the label's font stays
    bool bold = false;
    std::optional<int> justification; // empty: the stored justification
    bool clicksOff = false;
    juce::uint32 background = 0;
    TextColour text;
};

using Source = TextColour::Source;
constexpr int left = juce::Justification::centredLeft;
constexpr int centre = juce::Justification::centred;

// Row n is class n.
const Preset presets[]{
    /* 0 */ {},
    /* 1 */ {11.25f, false, left, true, 0xff4d4d52, {Source::contrastingWithFixed, 0xff4d4d52}},
    /* 2 */ {12.0f, false, centre, false, 0, {Source::lookAndFeelTextWithAlpha, 0x80}},
    /* 3 */ {12.0f, false, left, false, 0xff33affe, {Source::fixed, 0xffffffff}},
    /* 4 */ {12.0f, false, centre, false, 0x33ffd618, {Source::fixed, 0xffffd618}},
    /* 5 */ {12.0f, false, left, true, 0, {Source::lookAndFeelText, 0}},
    /* 6 */ {22.5f, false, left, true, 0, {Source::fixed, 0xb2ffffff}},
    /* 7 */ {12.0f, false, left, true, 0, {Source::fixed, 0xb2ffffff}},
    /* 8 */ {12.0f, false, left, true, 0, {Source::fixed, 0xb2ffffff}},
    /* 9 */ {12.0f, false, left, true, 0, {Source::fixed, 0xb2ffffff}},
    /* 10 */ {9.5f, false, left, true, 0, {Source::fixed, 0x99ffffff}},
    /* 11 */ {12.0f, false, centre, false, 0x3335e081, {Source::fixed, 0xff35e081}},
    /* 12 */ {9.5f, true, left, true, 0, {Source::lookAndFeelColourId, 0x30000101}},
    /* 13 */ {std::nullopt, false, left, true, 0, {Source::lookAndFeelColourId, 0x30000300}},
    /* 14 */ {10.0f, false, centre, true, 0, {Source::lookAndFeelText, 0}},
    /* 15 */ {9.5f, true, centre, true, 0, {Source::lookAndFeelText, 0}},
    /* 16 */ {std::nullopt, false, std::nullopt, false, 0, {Source::lookAndFeelTextWithAlpha, 0xb2}},
};

// Turns a preset's text colour into a colour. lookAndFeelTextWithAlpha keeps the look and feel's
// text colour but replaces its alpha with the low byte of value, so 0x80 gives alpha 128 of 255.
// contrastingWithFixed picks a colour that stands out against the fixed one, for text over that
// same background.
juce::Colour resolve(const TextColour& colour, const juce::LookAndFeel& lf)
{
    const auto lfText = lf.findColour(juce::Label::textColourId);

    switch (colour.source)
    {
    case Source::lookAndFeelText:
        return lfText;
    case Source::lookAndFeelTextWithAlpha:
        return lfText.withAlpha(static_cast<juce::uint8>(colour.value));
    case Source::fixed:
        return juce::Colour(colour.value);
    case Source::contrastingWithFixed:
        return juce::Colour(colour.value).contrasting(0.9f);
    case Source::lookAndFeelColourId:
        return lf.findColour(static_cast<int>(colour.value));
    }

    return lfText;
}
} // namespace

Label::Label(const juce::String& text, LabelClass preset, bool drawMultiLine)
    : PlixComponentT<juce::Label>(juce::String(), text), multiLine(drawMultiLine)
{
    setBorderSize(juce::BorderSize<int>(0));
    SetLabelClass(preset);
}

Label::~Label() = default;

void Label::SetLabelClass(LabelClass preset)
{
    // Because labelClass starts as DefaultLabel, a label constructed with DefaultLabel returns
    // here and keeps the framework's own font, colours and justification.
    if (preset == labelClass)
        return;

    labelClass = preset;

    const auto& lf = getLookAndFeel();
    // These are the defaults for DefaultLabel and for any class outside BadgeLabel..FadedLabel: a
    // transparent background and the look and feel's text colour.
    auto background = juce::Colour();
    auto text = lf.findColour(juce::Label::textColourId);
    auto newFont = getFont();

    if (preset >= BadgeLabel && preset <= FadedLabel)
    {
        const auto& row = presets[static_cast<size_t>(preset)];

        if (row.fontHeight.has_value())
            newFont = juce::Font(*row.fontHeight, row.bold ? juce::Font::bold : juce::Font::plain);

        labelJustification = row.justification.value_or(labelJustification);

        // Clicks are only ever turned off here; a later preset without clicksOff leaves them off.
        if (row.clicksOff)
            setInterceptsMouseClicks(false, false);

        background = juce::Colour(row.background);
        text = resolve(row.text, lf);
    }

    setColour(juce::Label::textColourId, text);
    setColour(juce::Label::backgroundColourId, background);

    // Only a changed font or justification is applied, each followed by a repaint.
    if (newFont != getFont())
    {
        setFont(newFont);
        repaint();
    }

    if (labelJustification != getJustificationType().getFlags())
    {
        setJustificationType(juce::Justification(labelJustification));
        repaint();
    }

    // Repaints in every case, since the colours set above may have changed even when font and
    // justification did not.
    repaint();
}

void Label::paint(juce::Graphics& g)
{
    if (auto* methods = dynamic_cast<LookAndFeelMethods*>(&getLookAndFeel()))
        methods->drawLabel(g, *this);
    else
        juce::Label::paint(g);
}

void Label::mouseEnter(const juce::MouseEvent& e)
{
    if (isEditableOnSingleClick() || isEditableOnDoubleClick())
        setMouseCursor(juce::MouseCursor::IBeamCursor);

    PlixComponentT<juce::Label>::mouseEnter(e);
}

void Label::mouseExit(const juce::MouseEvent& e)
{
    setMouseCursor(juce::MouseCursor::ParentCursor);

    PlixComponentT<juce::Label>::mouseExit(e);
}

bool Label::canModalEventBeSentToComponent(const juce::Component*)
{
    return allowModalEvents;
}

juce::TextEditor* Label::createEditorComponent()
{
    auto* textEditor = juce::Label::createEditorComponent();
    // No indents, matching the zero border set in the constructor, so the edited text starts where
    // the drawn text did.
    textEditor->setIndents(0, 0);
    return textEditor;
}

void Label::editorShown(juce::TextEditor* textEditor)
{
    juce::Label::editorShown(textEditor);
    textEditor->setJustification(getJustificationType());
}

} // namespace pz::View::Components
