#include "WidgetTestSupport.h"
#include "view/components/Button.h"
#include "view/components/ToggleSwitch.h"
#include "view/presentation/ButtonPainter.h"

using namespace pz::View::Components;
using pz::View::Presentation::ButtonPainter;
using widgettest::closeTo;
using widgettest::hex;

namespace
{
enum class State
{
    normal,
    over,
    down,
    overAndDown,
    toggled,
    toggledOver,
    disabled,
    disabledOver
};

struct Look
{
    int buttonClass = 0;
    int buttonType = 0;
    int styleFlags = 0;
    State state = State::normal;
};

bool isOn(State s)
{
    return s == State::toggled || s == State::toggledOver;
}

bool isOver(State s)
{
    return s == State::over || s == State::overAndDown || s == State::toggledOver || s == State::disabledOver;
}

bool isDown(State s)
{
    return s == State::down || s == State::overAndDown;
}

/** A button of the look, painted in the state into a transparent image. */
juce::Image paintLook(Button& button, const Look& look, int width, int height)
{
    button.SetClass(static_cast<ButtonClass>(look.buttonClass));
    button.buttonType = static_cast<ButtonType>(look.buttonType);
    button.styleFlags |= look.styleFlags;
    button.setSize(width, height);
    button.setToggleState(isOn(look.state), juce::dontSendNotification);
    button.setEnabled(look.state != State::disabled && look.state != State::disabledOver);

    return widgettest::paintInto(width, height,
                                 [&](juce::Graphics& g)
                                 { button.paintButton(g, isOver(look.state), isDown(look.state)); });
}

class ButtonDrawing : public widgettest::DarkLookAndFeelTest
{
};
} // namespace

// Hover multiplies alpha by 0.7 as the framework rounds it: 0xff becomes 0xb2.
// Dark colours of the button ids: background 0xff404040 (on 0xff33affe), caption 0xffb3b3b3 (on
// 0xff1e1e1e), image 0xfffcfcfc (on 0xffe9863a), accent image 0xff33affe (on 0xffe17460).
TEST_F(ButtonDrawing, BackgroundByClassTypeAndState)
{
    struct Row
    {
        Look look;
        int width, height;
        juce::Point<int> probe;
        juce::uint32 expected;
    };

    const Row rows[]{
        // Plain button: hover lowers the alpha (x 0.7), a press darkens (x 5/6), disabled x 0.6.
        {{0, 0, 0, State::normal}, 120, 30, {10, 15}, 0xff404040},
        {{0, 0, 0, State::over}, 120, 30, {10, 15}, 0xb2404040},
        {{0, 0, 0, State::down}, 120, 30, {10, 15}, 0xff353535},
        {{0, 0, 0, State::overAndDown}, 120, 30, {10, 15}, 0xb2353535},
        {{0, 0, 0, State::toggled}, 120, 30, {10, 15}, 0xff33affe},
        {{0, 0, 0, State::toggledOver}, 120, 30, {10, 15}, 0xb233affe},
        {{0, 0, 0, State::disabled}, 120, 30, {10, 15}, 0x99404040},
        {{0, 0, 0, State::disabledOver}, 120, 30, {10, 15}, 0x99404040},
        // Flat: nothing until hovered or on; with bit 2 nothing while on either.
        {{0, 0, 1, State::normal}, 120, 30, {10, 15}, 0},
        {{0, 0, 1, State::over}, 120, 30, {10, 15}, 0xb2404040},
        {{0, 0, 1, State::toggled}, 120, 30, {10, 15}, 0xff33affe},
        {{0, 0, 5, State::toggled}, 120, 30, {10, 15}, 0},
        // Icon presets never draw a background, and the disclosure never shows hover.
        {{10, 0, 0, State::over}, 120, 30, {10, 15}, 0},
        {{13, 0, 0, State::toggled}, 120, 30, {10, 15}, 0},
        {{16, 0, 0, State::toggled}, 120, 30, {10, 15}, 0},
        // Hover-icon classes: the image colour at alpha 0x26, only while hovered.
        {{21, 0, 0, State::over}, 120, 30, {10, 15}, 0x26fcfcfc},
        {{22, 0, 0, State::normal}, 120, 30, {10, 15}, 0},
        // Switch track: off is the image colour at 2/3, on the on-background; its own alphas.
        {{17, 0, 0, State::normal}, 38, 22, {30, 11}, 0xffa8a8a8},
        {{17, 0, 0, State::toggled}, 38, 22, {8, 11}, 0xff33affe},
        {{17, 0, 0, State::over}, 38, 22, {30, 11}, 0xb2a8a8a8},
        {{17, 0, 0, State::disabled}, 38, 22, {30, 11}, 0x99a8a8a8},
        // Switch thumb: 1.5 pixels from the left edge when off, from the right edge when on.
        {{17, 0, 0, State::normal}, 38, 22, {10, 11}, 0xffffffff},
        {{17, 0, 0, State::toggled}, 38, 22, {27, 11}, 0xffffffff},
        // Check mark: filled with the image colour when on.
        {{0, 3, 0, State::toggled}, 120, 30, {10, 15}, 0xffe9863a},
        {{0, 3, 0, State::normal}, 120, 30, {10, 15}, 0},
        // Side-bar item: a faint fill while hovered, and an opaque bar at the left edge when on.
        {{0, 6, 0, State::over}, 120, 30, {10, 15}, 0x59404040},
        {{0, 6, 0, State::toggledOver}, 120, 30, {10, 15}, 0x1233affe},
        {{0, 6, 0, State::toggledOver}, 120, 30, {0, 15}, 0xff33affe},
        {{0, 6, 0, State::normal}, 120, 30, {10, 15}, 0},
        // Corner hot-spot: a white triangle in the corner while hovered.
        {{0, 2, 0, State::over}, 120, 30, {118, 28}, 0xffffffff},
        {{0, 2, 0, State::normal}, 120, 30, {10, 15}, 0xff404040},
    };

    for (const auto& row : rows)
    {
        Button button;
        const auto image = paintLook(button, row.look, row.width, row.height);
        const auto actual = image.getPixelAt(row.probe.x, row.probe.y);

        // Alpha exactly; the colour channels come back from premultiplied storage, coarser the more
        // transparent the pixel is.
        const auto expected = juce::Colour(row.expected);
        const int tolerance = expected.getAlpha() == 0 ? 0 : juce::jmax(2, 510 / expected.getAlpha());
        EXPECT_EQ(actual.getAlpha(), expected.getAlpha())
            << "class " << row.look.buttonClass << " type " << row.look.buttonType << " flags "
            << row.look.styleFlags << " state " << static_cast<int>(row.look.state) << ": " << hex(actual);
        EXPECT_TRUE(expected.getAlpha() == 0 || closeTo(actual, expected, tolerance))
            << "class " << row.look.buttonClass << " type " << row.look.buttonType << " flags "
            << row.look.styleFlags << " state " << static_cast<int>(row.look.state) << ": " << hex(actual)
            << " instead of " << hex(juce::Colour(row.expected));
    }
}

TEST_F(ButtonDrawing, CaptionColourByClassAndState)
{
    struct Row
    {
        Look look;
        juce::uint32 expected;
    };

    const Row rows[]{
        {{0, 0, 0, State::normal}, 0xffb3b3b3},
        {{0, 0, 0, State::over}, 0xffb3b3b3},
        {{0, 0, 0, State::toggled}, 0xff1e1e1e},
        {{20, 0, 0, State::toggled}, 0xff1e1e1e},
        // Other classes show the on-background colour as their caption while on.
        {{9, 0, 0, State::toggled}, 0xff33affe},
        {{0, 6, 0, State::toggled}, 0xff33affe},
        // Flat buttons take the image colours.
        {{0, 0, 1, State::normal}, 0xfffcfcfc},
        {{0, 0, 1, State::toggled}, 0xffe9863a},
    };

    for (const auto& row : rows)
    {
        Button button;
        paintLook(button, row.look, 120, 30);
        button.setButtonText(widgettest::solidGlyph);
        const auto image =
            widgettest::paintInto(120, 30,
                                  [&](juce::Graphics& g)
                                  { button.paintButton(g, isOver(row.look.state), isDown(row.look.state)); });

        const auto background = image.getPixelAt(10, 15);
        const auto caption = widgettest::inkColour(image, {20, 0, 80, 30}, background);
        EXPECT_TRUE(closeTo(caption, juce::Colour(row.expected), 2))
            << "class " << row.look.buttonClass << " type " << row.look.buttonType << " state "
            << static_cast<int>(row.look.state) << ": " << hex(caption);
    }

    // Disabled: the caption at half alpha over the faded background.
    Button button;
    paintLook(button, {0, 0, 0, State::disabled}, 120, 30);
    button.setButtonText(widgettest::solidGlyph);
    const auto image =
        widgettest::paintInto(120, 30, [&](juce::Graphics& g) { button.paintButton(g, false, false); });
    const auto expected = juce::Colour(0x99404040).overlaidWith(juce::Colour(0x80b3b3b3));
    EXPECT_TRUE(
        closeTo(widgettest::inkColour(image, {20, 0, 80, 30}, image.getPixelAt(10, 15)), expected, 3));
}

TEST_F(ButtonDrawing, ImageColourByClassAndState)
{
    struct Row
    {
        Look look;
        juce::Button::ButtonState buttonState;
        juce::uint32 expected;
    };

    const Row rows[]{
        {{0, 0, 0, State::normal}, juce::Button::buttonNormal, 0xfffcfcfc},
        {{0, 0, 0, State::toggled}, juce::Button::buttonNormal, 0xfffcfcfc},
        {{0, 0, 1, State::normal}, juce::Button::buttonNormal, 0xfffcfcfc},
        {{0, 0, 1, State::toggled}, juce::Button::buttonNormal, 0xffe9863a},
        // Bit 2 without bit 0: the background colour while on.
        {{0, 0, 4, State::toggled}, juce::Button::buttonNormal, 0xff404040},
        // The accent preset: its own colours, no background.
        {{16, 0, 0, State::normal}, juce::Button::buttonNormal, 0xff33affe},
        {{16, 0, 0, State::toggled}, juce::Button::buttonNormal, 0xffe17460},
        // The disclosure's image fades with the button state instead: 0.6, full while over, 0.5 down.
        {{10, 0, 0, State::normal}, juce::Button::buttonNormal, 0x99fcfcfc},
        {{10, 0, 0, State::normal}, juce::Button::buttonOver, 0xfffcfcfc},
        {{10, 0, 0, State::normal}, juce::Button::buttonDown, 0x80fcfcfc},
    };

    for (const auto& row : rows)
    {
        Button button;
        paintLook(button, row.look, 120, 30);
        button.SetImage(widgettest::squareIcon());
        button.setState(row.buttonState);
        const auto image =
            widgettest::paintInto(120, 30,
                                  [&](juce::Graphics& g)
                                  { button.paintButton(g, isOver(row.look.state), isDown(row.look.state)); });

        // Opacity reaches the renderer as a float: its alpha may land one step off.
        const auto actual = image.getPixelAt(60, 15);
        EXPECT_TRUE(closeTo(actual, juce::Colour(row.expected), 2))
            << "class " << row.look.buttonClass << " flags " << row.look.styleFlags << ": " << hex(actual);
    }

    // Disabled: the image at 0.4 over the faded background.
    Button button;
    paintLook(button, {0, 0, 0, State::disabled}, 120, 30);
    button.SetImage(widgettest::squareIcon());
    const auto image =
        widgettest::paintInto(120, 30, [&](juce::Graphics& g) { button.paintButton(g, false, false); });
    const auto expected = juce::Colour(0x99404040).overlaidWith(juce::Colour(0xfffcfcfc).withAlpha(0.4f));
    EXPECT_TRUE(closeTo(image.getPixelAt(60, 15), expected, 3)) << hex(image.getPixelAt(60, 15));
}

TEST_F(ButtonDrawing, UnderlinedClassUnderlinesItsCaption)
{
    Button plain;
    plain.setButtonText("Release notes");
    plain.setSize(120, 30);
    Button underlined(UnderlinedButton);
    underlined.setButtonText("Release notes");
    underlined.setSize(120, 30);

    const auto plainImage =
        widgettest::paintInto(120, 30, [&](juce::Graphics& g) { plain.paintButton(g, false, false); });
    const auto underlinedImage =
        widgettest::paintInto(120, 30, [&](juce::Graphics& g) { underlined.paintButton(g, false, false); });

    // The caption's area is the whole height, so the line sits on the bottom row, under the caption.
    EXPECT_EQ(plainImage.getPixelAt(60, 29).getARGB(), 0xff404040u);
    EXPECT_TRUE(closeTo(underlinedImage.getPixelAt(60, 29), juce::Colour(0xffb3b3b3), 2))
        << hex(underlinedImage.getPixelAt(60, 29));
    EXPECT_EQ(underlinedImage.getPixelAt(5, 29).getARGB(), 0xff404040u);
}

TEST_F(ButtonDrawing, OutlinedButtonIsStrokedInItsBackgroundsContrast)
{
    Button button;
    button.styleFlags = Button::outlinedStyle;
    button.setSize(120, 30);

    // Without focus: the background's contrasting colour at 0.7 laid over the background.
    const auto image =
        widgettest::paintInto(120, 30, [&](juce::Graphics& g) { button.paintButton(g, false, false); });
    EXPECT_TRUE(closeTo(image.getPixelAt(60, 0), juce::Colour(0xff404040).contrasting(0.7f), 2))
        << hex(image.getPixelAt(60, 0)) << " instead of " << hex(juce::Colour(0xff404040).contrasting(0.7f));
}

TEST(ButtonLayout, ImageAndCaptionPlacement)
{
    struct Row
    {
        const char* what;
        int width, height;
        int buttonClass;
        int contentLayout;
        int justification;
        bool image;
        const char* caption;
        juce::Rectangle<float> expectedImage;
        juce::Rectangle<float> expectedText;
        bool textDrawn;
    };

    // Padding is a tenth of the smaller side; the caption is 14 high.
    const Row rows[]{
        {"caption only, centred", 120, 30, 0, 1, 36, false, "Open", {}, {0, 0, 120, 30}, true},
        {"caption only, left", 120, 30, 0, 1, 33, false, "Open", {}, {8, 0, 104, 30}, true},
        {"image only", 120, 30, 0, 1, 36, true, "", {52, 7, 16, 16}, {}, false},
        // Too little room: the icon keeps to the padding vertically and shrinks to the inner height.
        {"image only, small", 20, 12, 0, 1, 36, true, "", {2, 1.2f, 16, 9.6f}, {}, false},
        {"stacked", 40, 60, 0, 0, 36, true, "Go", {4, 4, 32, 38}, {0, 46, 40, 14}, true},
        {"image beside text", 120, 30, 20, 1, 36, true, "Open", {7, 7, 16, 16}, {25, 0, 95, 30}, true},
        {"caption too wide", 60, 30, 0, 1, 36, true, "A rather long caption", {22, 7, 16, 16}, {}, false},
    };

    const auto near = [](juce::Rectangle<float> a, juce::Rectangle<float> b)
    {
        return std::abs(a.getX() - b.getX()) < 1.0e-4f && std::abs(a.getY() - b.getY()) < 1.0e-4f &&
               std::abs(a.getWidth() - b.getWidth()) < 1.0e-4f &&
               std::abs(a.getHeight() - b.getHeight()) < 1.0e-4f;
    };

    for (const auto& row : rows)
    {
        Button button(static_cast<ButtonClass>(row.buttonClass));
        button.setSize(row.width, row.height);
        button.contentLayout = row.contentLayout;
        button.textJustification = row.justification;

        const auto placed = ButtonPainter::layoutContent(button, row.image, row.caption, 14.0f);

        EXPECT_EQ(placed.drawText, row.textDrawn) << row.what;
        if (row.image)
        {
            EXPECT_TRUE(near(placed.image, row.expectedImage)) << row.what << ": " << placed.image.toString();
        }
        if (row.textDrawn)
        {
            EXPECT_TRUE(near(placed.text, row.expectedText)) << row.what << ": " << placed.text.toString();
        }
    }
}

TEST_F(ButtonDrawing, SideBySideCaptionEndsFourPixelsBeforeTheImage)
{
    Button button;
    button.setSize(160, 30);
    const auto caption = juce::String("Download");
    const auto width = juce::Font(12.0f, juce::Font::plain).getStringWidthFloat(caption);

    const auto right = ButtonPainter::layoutContent(button, true, caption, 14.0f);
    ASSERT_TRUE(right.drawText);
    EXPECT_FLOAT_EQ(right.text.getRight(), right.image.getX() - 4.0f);
    EXPECT_FLOAT_EQ(right.text.getWidth(), width);
    // The image's width is what is left of the height minus the padding, less its vertical inset.
    EXPECT_FLOAT_EQ(right.image.getWidth(), (30.0f - 3.0f) - 2.0f * 7.0f);

    button.imagePosition = 2;
    const auto left = ButtonPainter::layoutContent(button, true, caption, 14.0f);
    ASSERT_TRUE(left.drawText);
    EXPECT_FLOAT_EQ(left.text.getX(), left.image.getRight() + 4.0f);
    EXPECT_LT(left.image.getX(), left.text.getX());
}
