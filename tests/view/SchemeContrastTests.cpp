// Text against what is behind it, in every colour scheme, as the shared look and feel draws the
// widgets: each pair is worked out from the look and feel's colours the way the drawing lays them
// over one another, and must reach the contrast its role needs.
#include "view/presentation/PlixSharedLookAndFeel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

using pz::View::Presentation::LookAndFeel;
using pz::View::Presentation::PlixSharedLookAndFeel;

namespace
{
/** A colour of the look and feel (or a fixed one), optionally with its alpha byte replaced or
    multiplied as the drawing does it. */
struct Ink
{
    int colourId;
    std::optional<juce::uint8> alpha = std::nullopt; // replaces the alpha byte
    std::optional<float> alphaFactor = std::nullopt; // multiplies it
    std::optional<juce::uint32> fixed = std::nullopt;

    juce::Colour in(const juce::LookAndFeel& lf) const
    {
        auto c = fixed.has_value() ? juce::Colour(*fixed) : lf.findColour(colourId);
        if (alpha.has_value())
            c = c.withAlpha(*alpha);
        if (alphaFactor.has_value())
            c = c.withMultipliedAlpha(*alphaFactor);
        return c;
    }
};

constexpr int panelFill = 0x30000100;
constexpr double body = 4.5;      // text that is read: labels, tick boxes, combo boxes, editors, menus
constexpr double secondary = 3.0; // dimmed, faded and accent text beside body text
constexpr double caption = 3.0;   // button captions: the face marks the control by itself
constexpr double graphic = 3.0;   // artwork a control is recognised by

/** One text and the fills under it, bottom first (the first is the panel or the menu, opaque). */
struct Pair
{
    const char* name;
    Ink text;
    std::vector<Ink> fills;
    double needs;
};

const std::vector<Pair>& pairs()
{
    static const std::vector<Pair> list{
        {"label", {juce::Label::textColourId}, {{panelFill}}, body},
        {"tick box caption", {juce::ToggleButton::textColourId}, {{panelFill}}, body},
        {"button caption", {0x30000602}, {{panelFill}, {0x30000600}}, caption},
        {"button caption, on", {0x30000603}, {{panelFill}, {0x30000601}}, caption},
        {"flat button caption", {0x30000604}, {{panelFill}}, caption},
        {"combo box text",
         {juce::ComboBox::textColourId},
         {{panelFill}, {juce::ComboBox::backgroundColourId}},
         body},
        {"text editor",
         {juce::TextEditor::textColourId},
         {{panelFill}, {juce::TextEditor::backgroundColourId}},
         body},
        {"menu item", {juce::PopupMenu::textColourId}, {{juce::PopupMenu::backgroundColourId}}, body},
        {"menu section header",
         {juce::PopupMenu::headerTextColourId},
         {{juce::PopupMenu::backgroundColourId}, {0, std::nullopt, std::nullopt, 0x0a000000}},
         body},
        {"highlighted menu item",
         {juce::PopupMenu::textColourId},
         {{juce::PopupMenu::backgroundColourId}, {juce::PopupMenu::highlightedBackgroundColourId}},
         body},
        {"secondary label", {0x30000300}, {{panelFill}}, secondary},
        {"faded label", {juce::Label::textColourId, juce::uint8(0xb2)}, {{panelFill}}, secondary},
        {"section heading", {0x30000101}, {{panelFill}}, secondary},
        {"combo box arrow",
         {juce::ComboBox::arrowColourId, std::nullopt, 0.7f},
         {{panelFill}, {juce::ComboBox::backgroundColourId}},
         graphic},
        {"menu shortcut",
         {juce::PopupMenu::textColourId, juce::uint8(0x99)},
         {{juce::PopupMenu::backgroundColourId}},
         secondary},
    };
    return list;
}

double luminance(juce::Colour c)
{
    const auto channel = [](juce::uint8 v)
    {
        const auto s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.getRed()) + 0.7152 * channel(c.getGreen()) + 0.0722 * channel(c.getBlue());
}

/** Contrast ratio of two opaque colours as the accessibility guidelines define it (1 to 21). */
double contrast(juce::Colour a, juce::Colour b)
{
    const auto la = luminance(a);
    const auto lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double contrastOf(const Pair& pair, const juce::LookAndFeel& lf)
{
    auto behind = pair.fills.front().in(lf).withAlpha(static_cast<juce::uint8>(0xff));
    for (size_t i = 1; i < pair.fills.size(); ++i)
        behind = behind.overlaidWith(pair.fills[i].in(lf));

    return contrast(behind.overlaidWith(pair.text.in(lf)), behind);
}

struct NamedScheme
{
    LookAndFeel::ColorSchemeId id;
    const char* name;
    /** Pairs that fall short of their role in this scheme, with the figure they must keep: the
        schemes' own colours, kept as they are. */
    std::map<std::string, double> shortfalls;
};

const std::vector<NamedScheme>& allSchemes()
{
    static const std::vector<NamedScheme> schemes{
        // The dark schemes' combo box text is their own mid grey.
        {LookAndFeel::Dark, "Dark", {{"combo box text", 3.5}}},
        {LookAndFeel::DarkGray, "DarkGray", {{"combo box text", 2.7}}},
        // The light schemes' accent, orange and blue, is a little too light for text on their panels.
        {LookAndFeel::Light, "Light", {{"section heading", 2.4}}},
        {LookAndFeel::LightGray, "LightGray", {{"section heading", 2.5}}},
        {LookAndFeel::Dravik, "Dravik", {}},
        {LookAndFeel::Lumora, "Lumora", {}},
        {LookAndFeel::Cosmic, "Cosmic", {}},
        {LookAndFeel::DravikClassic, "DravikClassic", {}},
        {LookAndFeel::LumoraClassic, "LumoraClassic", {}},
    };
    return schemes;
}

class SchemeContrast : public testing::TestWithParam<NamedScheme>
{
};

std::string schemeName(const testing::TestParamInfo<NamedScheme>& info)
{
    return info.param.name;
}
} // namespace

TEST_P(SchemeContrast, EachPairReachesTheContrastItsRoleNeeds)
{
    const auto& scheme = GetParam();
    PlixSharedLookAndFeel lf(scheme.id);
    lf.useColourScheme(juce::LookAndFeel_V4::getDarkColourScheme());

    for (const auto& pair : pairs())
    {
        const auto shortfall = scheme.shortfalls.find(pair.name);
        const auto needs = shortfall != scheme.shortfalls.end() ? shortfall->second : pair.needs;
        EXPECT_GE(contrastOf(pair, lf), needs) << scheme.name << ", " << pair.name;
    }

    for (const auto& [name, figure] : scheme.shortfalls)
    {
        const auto known =
            std::any_of(pairs().begin(), pairs().end(), [&](const Pair& pair) { return name == pair.name; });
        EXPECT_TRUE(known) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(AllNine, SchemeContrast, testing::ValuesIn(allSchemes()), schemeName);
