#pragma once

#include "app/JuceIncludes.h"

namespace pz::View::Presentation
{

/** The shared look of the framework's popup menus and menu bars, on behalf of the shared look and
    feel: background, items, section headers, their ideal sizes, and menu-bar items. */
class MenuPainter
{
public:
    static void drawBackground(const juce::LookAndFeel& lf, juce::Graphics& g, int width, int height);

    static void drawSectionHeader(const juce::LookAndFeel& lf, juce::Graphics& g, juce::Rectangle<int> area,
                                  const juce::String& name);

    /** idealWidth comes in as the framework's starting width, a quarter of which is added. */
    static void idealItemSize(const juce::String& text, bool isSeparator, int standardHeight, int& idealWidth,
                              int& idealHeight);

    /** The tick of a ticked item without an image comes from the look and feel's tick shape. */
    static void drawItem(juce::LookAndFeel& lf, juce::Graphics& g, juce::Rectangle<int> area,
                         const juce::PopupMenu::Item& item, bool isHighlighted);

    static void drawMenuBarItem(juce::Graphics& g, juce::MenuBarComponent& bar, const juce::Font& font,
                                int width, int height, const juce::String& text, bool isMouseOverItem,
                                bool isMenuOpen);

    /** The font of shortcut texts: the shared font, in the shortcut typeface where the machine has
        it, a little smaller and narrower. */
    static juce::Font shortcutFont(const juce::Font& sharedFont);

    /** Whether a sub-menu arrow is drawn for the item. */
    static bool showsSubMenuArrow(const juce::PopupMenu::Item& item);

    static constexpr const char* shortcutTypefaceName = "Lucida Grande";
};

} // namespace pz::View::Presentation
