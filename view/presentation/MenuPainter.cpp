/*
 * Paints the framework's popup menus and menu bars for the shared look and feel, which forwards
 * its menu overrides here and passes itself as the colour source. The functions are static and
 * hold no state apart from the typeface check in shortcutFont, which is computed once; colours
 * come from the given look and feel or component, and text uses the shared default font.
 * idealItemSize and drawItem have to agree on layout: the width allows the text plus twice the row
 * height plus a quarter of the starting width, which leaves room for the square icon column that
 * drawItem reserves on the left.
 */
#include "view/presentation/MenuPainter.h"

#include "view/presentation/ColourRules.h"
#include "view/presentation/PlixSharedLookAndFeel.h"

#include <cmath>

namespace pz::View::Presentation
{

namespace
{
// Sets an absolute alpha from 0 to 255, replacing the colour's own alpha rather than scaling it;
// 0x80 is about half opaque.
juce::Colour withAlphaByte(juce::Colour c, int alpha)
{
    return c.withAlpha(static_cast<juce::uint8>(alpha));
}

// Rounds up so the measured text is never cut short: a width of 40.2 becomes 41.
int ceilWidth(const juce::Font& font, const juce::String& text)
{
    return static_cast<int>(std::ceil(font.getStringWidthFloat(text)));
}

// True as soon as one item is not a separator; an empty menu or one with only separators gives
// false.
bool hasItemBesideSeparators(const juce::PopupMenu& menu)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (!it.getItem().isSeparator)
            return true;

    return false;
}
} // namespace

void MenuPainter::drawBackground(const juce::LookAndFeel& lf, juce::Graphics& g, int width, int height)
{
    // fillAll with a colour leaves the context's current colour alone: the outline takes whatever the
    // caller left there, black at the start of a paint.
    g.fillAll(lf.findColour(juce::PopupMenu::backgroundColourId));
    g.drawRect(0, 0, width, height, 1);
}

void MenuPainter::drawSectionHeader(const juce::LookAndFeel& lf, juce::Graphics& g, juce::Rectangle<int> area,
                                    const juce::String& name)
{
    // A faint black band at alpha 0x0a marks the header row whatever the menu colour is; the name
    // is then inset 8 pixels from each side.
    g.setColour(withAlphaByte(juce::Colours::black, 0x0a));
    g.fillRect(area);

    g.setFont(PlixSharedLookAndFeel::getDefaultFont().boldened());
    g.setColour(lf.findColour(juce::PopupMenu::headerTextColourId));
    g.drawText(name,
               juce::Rectangle<int>(area.getX() + 8, area.getY(), area.getWidth() - 16, area.getHeight()),
               juce::Justification::centredLeft, false);
}

void MenuPainter::idealItemSize(const juce::String& text, bool isSeparator, int standardHeight,
                                int& idealWidth, int& idealHeight)
{
    // For example, a starting width of 100 gives a quarter of 25.
    const int quarter = juce::roundToInt(static_cast<float>(idealWidth) / 4.0f);

    if (isSeparator && text.isEmpty())
    {
        idealWidth += quarter;
        // A plain separator gets a thin row of one eleventh of the standard height, so 22 gives 2;
        // with no standard height the row is 11 pixels.
        idealHeight = standardHeight > 0 ? standardHeight / 11 : 11;
        return;
    }

    auto font = PlixSharedLookAndFeel::getDefaultFont();

    if (standardHeight > 0)
    {
        // The font shrinks to fit and never grows: a standard height of 29 caps it at 20, so the
        // shared 12-pixel font stays at 12.
        font.setHeight(juce::jmin(font.getHeight(), static_cast<float>(standardHeight) / 1.45f));
        idealHeight = standardHeight;
    }
    else
    {
        // With no standard height, which is what getOptionsForComboBoxPopupMenu sets up, rows are
        // 28 pixels tall.
        idealHeight = 28;
    }

    // Example: text 60.3 pixels wide, a height of 28 and a starting width of 100 give 61 + 56 + 25
    // = 142.
    idealWidth = ceilWidth(font, text) + 2 * idealHeight + quarter;
}

bool MenuPainter::showsSubMenuArrow(const juce::PopupMenu::Item& item)
{
    // An arrow needs a sub-menu with at least one real item; an itemID of 0 skips that test, and
    // drawPopupMenuItem relies on this when all it knows is that a sub-menu exists.
    return item.subMenu != nullptr && (item.itemID == 0 || hasItemBesideSeparators(*item.subMenu));
}

// The lookup runs once per process, at the first call, and its result is kept in a function-local
// static.
juce::Font MenuPainter::shortcutFont(const juce::Font& sharedFont)
{
    // A family the machine lacks would give an empty typeface; the shared font stands in for it.
    static const bool available = juce::Font::findAllTypefaceNames().contains(shortcutTypefaceName);

    auto font = sharedFont;
    if (available)
        font.setTypefaceName(shortcutTypefaceName);

    // A 12-pixel font becomes 11.4 pixels high at 95% width.
    font.setHeight(font.getHeight() * 0.95f);
    font.setHorizontalScale(0.95f);
    return font;
}

void MenuPainter::drawItem(juce::LookAndFeel& lf, juce::Graphics& g, juce::Rectangle<int> area,
                           const juce::PopupMenu::Item& item, bool isHighlighted)
{
    const int x = area.getX();
    const int y = area.getY();
    const int w = area.getWidth();
    const int h = area.getHeight();
    const auto textColour = lf.findColour(juce::PopupMenu::textColourId);
    const auto font = PlixSharedLookAndFeel::getDefaultFont();

    if (item.isSeparator)
    {
        const int cy = y + h / 2;

        // A titled separator shows its text at 90% height and alpha 0x80; the rule starts 10
        // pixels past the text and stops 5 pixels before the right edge.
        if (item.text.isNotEmpty())
        {
            const auto small = font.withHeight(font.getHeight() * 0.9f);
            g.setFont(small);
            g.setColour(withAlphaByte(textColour, 0x80));
            g.drawText(item.text, juce::Rectangle<int>(5, y, juce::jmax(0, x + w - 5), h),
                       juce::Justification::centredLeft, false);

            const int textWidth = ceilWidth(small, item.text);
            g.setColour(withAlphaByte(textColour, 0x4c));
            g.fillRect(textWidth + 10, cy + 1, w - textWidth - 15, 1);
        }
        else
        {
            g.setColour(withAlphaByte(textColour, 0x4c));
            g.fillRect(5, cy, w - 10, 1);
        }

        return;
    }

    // A default-constructed colour, which is transparent black, means the item set no colour, so
    // the menu text colour is used instead.
    auto colour = item.colour != juce::Colour() ? item.colour : textColour;

    // Only an enabled, highlighted item gets the highlight fill, inset 2 pixels. A disabled item
    // is drawn at half alpha whether it is highlighted or not.
    if (isHighlighted && item.isEnabled)
    {
        g.setColour(lf.findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect(x + 2, y + 2, juce::jmax(0, w - 4), juce::jmax(0, h - 4));
    }
    else
    {
        colour = ColourRules::multiplyAlpha(colour, item.isEnabled ? 1.0f : 0.5f);
    }

    g.setColour(colour);
    g.setFont(font);

    const int square = juce::jmin(w, h);
    // The inset makes the icon height match the font: a 28-pixel row with a 12-pixel font gives an
    // inset of 8 and a 12 by 12 icon area.
    const float inset = (static_cast<float>(h) - font.getHeight()) / 2.0f;
    const juce::Rectangle<float> iconArea(static_cast<float>(x) + inset, static_cast<float>(y) + inset,
                                          juce::jmax(0.0f, static_cast<float>(square) - 2.0f * inset),
                                          juce::jmax(0.0f, static_cast<float>(h) - 2.0f * inset));

    if (item.image != nullptr)
    {
        // Single-colour artwork is drawn in the menu's text colour; the item keeps its own image.
        auto image = item.image->createCopy();
        if (dynamic_cast<juce::DrawableComposite*>(image.get()) != nullptr)
        {
            image->replaceColour(juce::Colours::black, textColour);
            image->replaceColour(juce::Colours::white, textColour);
        }

        image->drawWithin(g, iconArea, juce::RectanglePlacement::centred, item.isEnabled ? 1.0f : 0.5f);
    }
    else if (item.isTicked)
    {
        // The tick is filled in the text colour, and then the item colour is restored for the text
        // that follows.
        auto tick = lf.getTickShape(1.0f);
        tick.applyTransform(tick.getTransformToScaleToFit(iconArea, true));
        g.setColour(textColour);
        g.fillPath(tick);
        g.setColour(colour);
    }

    // The text gets the width left after the icon square, minus the arrow strip and a 6-pixel
    // right margin; the result never drops below zero.
    int textWidth = w - square;

    if (showsSubMenuArrow(item))
    {
        const float a = 0.6f * font.getAscent();
        // The strip is 60% of the ascent plus 5 pixels, capped by the text width. With an ascent
        // of 10, the arrow is 6 pixels tall and the strip 11 pixels wide.
        const int strip = juce::jmin(textWidth, static_cast<int>(a) + 5);
        const auto cy = static_cast<float>(y + h / 2);
        const auto ax = static_cast<float>(x + w - strip);

        juce::Path arrow;
        arrow.startNewSubPath(ax, cy - a / 2.0f);
        arrow.lineTo(ax + 0.6f * a, cy);
        arrow.lineTo(ax, cy + a / 2.0f);
        g.strokePath(arrow,
                     juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

        textWidth -= strip;
    }

    textWidth -= juce::jmin(textWidth, 6);
    g.drawFittedText(item.text, x + square, y + 1, textWidth, h, juce::Justification::centredLeft, 1);

    if (item.shortcutKeyDescription.isNotEmpty())
    {
        g.setFont(shortcutFont(font));
        // The shortcut is right-aligned in the same strip as the item text, with its alpha set to
        // 0x99.
        g.setColour(withAlphaByte(colour, 0x99));
        g.drawText(item.shortcutKeyDescription, juce::Rectangle<int>(x + square, y + 1, textWidth, h),
                   juce::Justification::centredRight, true);
    }
}

void MenuPainter::drawMenuBarItem(juce::Graphics& g, juce::MenuBarComponent& bar, const juce::Font& font,
                                  int width, int height, const juce::String& text, bool isMouseOverItem,
                                  bool isMenuOpen)
{
    auto colour = bar.findColour(juce::TextButton::textColourOffId);

    // A disabled bar draws its text at half alpha and is never highlighted. An enabled item under
    // the mouse, or one whose menu is open, gets a fill of the button-on colour at half alpha
    // behind its text.
    if (!bar.isEnabled())
    {
        colour = ColourRules::multiplyAlpha(colour, 0.5f);
    }
    else if (isMouseOverItem || isMenuOpen)
    {
        g.fillAll(withAlphaByte(bar.findColour(juce::TextButton::buttonOnColourId), 0x80));
    }

    g.setColour(colour);
    g.setFont(font);
    g.drawFittedText(text, 0, 0, width, height, juce::Justification::centred, 1);
}

} // namespace pz::View::Presentation
