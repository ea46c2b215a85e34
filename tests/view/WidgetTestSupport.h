// Shared pieces of the widget tests: the Dark look and feel as the default, painting into images,
// reading colours back and comparing pictures, and a titled panel to lay widgets out on.
#pragma once

#include "harness/DarkLookAndFeel.h"
#include "harness/TestHarness.h"
#include "view/components/Label.h"
#include "view/components/Panel.h"
#include "view/presentation/PlixSharedLookAndFeel.h"

#include <gtest/gtest.h>

#include <functional>

namespace widgettest
{

using pz::View::Presentation::PlixSharedLookAndFeel;

/** The shared look and feel with the Dark scheme, installed as the default for the test. */
class DarkLookAndFeelTest : public ::testing::Test
{
protected:
    stowport::test::DarkDefaultLookAndFeel look;
    PlixSharedLookAndFeel& lf = look.lf;
};

/** A transparent image of the given size with whatever draw() paints into it. */
inline juce::Image paintInto(int width, int height, const std::function<void(juce::Graphics&)>& draw)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(image);
    draw(g);
    return image;
}

/** Channels (alpha included) within the tolerance of each other. */
inline bool closeTo(juce::Colour a, juce::Colour b, int tolerance)
{
    const auto near = [tolerance](int x, int y) { return std::abs(x - y) <= tolerance; };
    return near(a.getAlpha(), b.getAlpha()) && near(a.getRed(), b.getRed()) &&
           near(a.getGreen(), b.getGreen()) && near(a.getBlue(), b.getBlue());
}

inline juce::String hex(juce::Colour c)
{
    return juce::String::toHexString(static_cast<juce::int64>(c.getARGB())).paddedLeft('0', 8);
}

/** The bounding box of the pixels inside the area that differ from the colour. */
inline juce::Rectangle<int> inkBounds(const juce::Image& image, juce::Rectangle<int> area,
                                      juce::Colour background)
{
    juce::Rectangle<int> box;
    bool found = false;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (!closeTo(image.getPixelAt(x, y), background, 3))
            {
                const juce::Rectangle<int> pixel(x, y, 1, 1);
                box = found ? box.getUnion(pixel) : pixel;
                found = true;
            }

    return box;
}

/** The colour at the centre of the ink: for a solid glyph or shape, its own colour. */
inline juce::Colour inkColour(const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    const auto box = inkBounds(image, area, background);
    if (box.isEmpty())
        return background;

    const auto centre = box.getCentre();
    return image.getPixelAt(centre.x, centre.y);
}

inline bool isBlank(const juce::Image& image)
{
    return inkBounds(image, image.getBounds(), juce::Colour()).isEmpty();
}

/** A filled 16 x 16 square in the artwork colour (opaque black), so image colours can be read back
    from its middle exactly. */
inline std::shared_ptr<juce::Drawable> squareIcon()
{
    auto square = std::make_shared<juce::DrawablePath>();
    juce::Path path;
    path.addRectangle(0.0f, 0.0f, 16.0f, 16.0f);
    square->setPath(path);
    square->setFill(juce::Colours::black);
    return square;
}

/** The same size and every pixel the same. */
inline bool sameImages(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

/** A panel with a title, as the program's windows have. */
class Sheet : public pz::View::Components::Panel
{
public:
    explicit Sheet(const juce::String& heading) : title(heading)
    {
        title.SetLabelClass(pz::View::Components::TitleLabel);
        addAndMakeVisible(title);
    }

    void resized() override { title.setBounds(24, 14, getWidth() - 48, 32); }

    pz::View::Components::Label title;
};

/** A glyph that covers whole pixels in its middle: captions drawn with it show their colour. */
inline const juce::String solidGlyph = juce::String::fromUTF8("\xe2\x96\xa0");

} // namespace widgettest
