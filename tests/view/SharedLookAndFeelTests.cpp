/*
 * Tests the shared look and feel in several ways. Static asserts pin its base classes, and the
 * first test ties the process-wide default typeface to the count of live instances. Other tests
 * check its role as, or absence as, the framework default, and compare pixels drawn by its drawing
 * methods under the dark look-and-feel fixture. The last test compares BalancedTextLayout with the
 * framework's balanced line lengths.
 */
#include "WidgetTestSupport.h"
#include "view/components/Button.h"
#include "view/components/FlowLayoutPanelEx.h"
#include "view/components/Label.h"
#include "view/components/Panel.h"
#include "view/components/Slider.h"
#include "view/presentation/BalancedTextLayout.h"

#include <stdexcept>
#include <type_traits>

using namespace pz::View::Components;
using pz::View::Presentation::GetPlixSharedLookAndFeel;
using pz::View::Presentation::PlixSharedLookAndFeel;
using widgettest::closeTo;
using widgettest::hex;

// The shared look and feel draws every own widget through that widget's drawing interface.
static_assert(std::is_base_of_v<pz::View::Presentation::LookAndFeel, PlixSharedLookAndFeel>);
// Any one of these bases going missing fails the build here rather than at a widget's draw call.
static_assert(std::is_base_of_v<Button::LookAndFeelMethods, PlixSharedLookAndFeel>);
static_assert(std::is_base_of_v<Label::LookAndFeelMethods, PlixSharedLookAndFeel>);
static_assert(std::is_base_of_v<Panel::LookAndFeelMethods, PlixSharedLookAndFeel>);
static_assert(std::is_base_of_v<FlowLayoutPanelEx::LookAndFeelMethods, PlixSharedLookAndFeel>);
static_assert(std::is_base_of_v<pz::Utils::RefCounted<PlixSharedLookAndFeel>, PlixSharedLookAndFeel>);

TEST(SharedLookAndFeel, TheDefaultFontLivesFromTheFirstInstanceToTheLast)
{
    // The test needs no instance alive when it starts; an instance left by an earlier test would
    // stop it here.
    ASSERT_EQ(PlixSharedLookAndFeel::getLiveInstanceCount(), 0);
    EXPECT_TRUE(PlixSharedLookAndFeel::getDefaultFontTypefaceName().isEmpty());

    auto first = std::make_unique<PlixSharedLookAndFeel>();
    const auto name = PlixSharedLookAndFeel::getDefaultFontTypefaceName();
    const auto typeface = PlixSharedLookAndFeel::getDefaultFontTypeface();
    EXPECT_EQ(name, "DejaVu Sans");
    ASSERT_TRUE(typeface != nullptr);
    // A freshly made instance gives tooltips a 12-point font.
    EXPECT_FLOAT_EQ(first->getTooltipFont().getHeight(), 12.0f);

    auto second = std::make_unique<PlixSharedLookAndFeel>();
    EXPECT_EQ(PlixSharedLookAndFeel::getLiveInstanceCount(), 2);
    // The typeface is compared by pointer, so the second instance reuses the one object rather
    // than loading its own.
    EXPECT_EQ(PlixSharedLookAndFeel::getDefaultFontTypeface(), typeface);

    // Both draw the default sans-serif font in the embedded typeface.
    const juce::Font sans(12.0f);
    // Font(12.0f) carries the default sans-serif name, which the look and feel maps to the
    // embedded typeface.
    EXPECT_EQ(second->getTypefaceForFont(sans), typeface);

    // Destroying one of two instances leaves both the name and the typeface in place.
    first.reset();
    EXPECT_EQ(PlixSharedLookAndFeel::getDefaultFontTypefaceName(), name);
    EXPECT_EQ(PlixSharedLookAndFeel::getDefaultFontTypeface(), typeface);

    // Only the last instance going clears both of them.
    second.reset();
    EXPECT_EQ(PlixSharedLookAndFeel::getLiveInstanceCount(), 0);
    EXPECT_TRUE(PlixSharedLookAndFeel::getDefaultFontTypefaceName().isEmpty());
    EXPECT_TRUE(PlixSharedLookAndFeel::getDefaultFontTypeface() == nullptr);
}

TEST(SharedLookAndFeel, DestroyingTheDefaultLookAndFeelClearsTheDefault)
{
    auto lf = std::make_unique<PlixSharedLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel(lf.get());
    EXPECT_EQ(&GetPlixSharedLookAndFeel(), lf.get());

    lf.reset();
    // Once the instance is destroyed, the framework's default is no longer a shared look and feel.
    EXPECT_EQ(dynamic_cast<PlixSharedLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

TEST(SharedLookAndFeel, WithoutItAsTheDefaultTheAccentButtonCannotBeMade)
{
    try
    {
        // With no shared look and feel as the default, the call is expected to throw the exact
        // runtime_error message checked below.
        GetPlixSharedLookAndFeel();
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(),
                     "pz::View::Presentation::GetPlixSharedLookAndFeel(): Cannot cast default L&F to "
                     "PZLookAndFeel.");
    }

    // Constructing a Button with the AccentSymbolButton preset fails with the same exception type.
    EXPECT_THROW(Button button(AccentSymbolButton), std::runtime_error);
}

namespace
{
// The fixture supplies the dark-scheme look and feel as lf.
class SharedDrawing : public widgettest::DarkLookAndFeelTest
{
};
} // namespace

TEST_F(SharedDrawing, TooltipTextIsLaidOutAtMostFourHundredWide)
{
    // The repeated text is 12 × 34 = 408 characters, far more than one 400-wide line holds, so it
    // must wrap.
    const auto layout = lf.layoutTooltipText(
        juce::String::repeatedString("Shows the builds of this product. ", 12), juce::Colours::black);

    EXPECT_LE(layout.getWidth(), 400.0f);
    EXPECT_GT(layout.getNumLines(), 1);
}

TEST_F(SharedDrawing, LabelTextOutlineAndUpperCaseClasses)
{
    Label plain("Sample");
    plain.setSize(100, 20);
    plain.SetLabelClass(HighlightLabel);
    const auto image = widgettest::paintInto(100, 20, [&](juce::Graphics& g) { plain.paint(g); });
    // Pixel (90, 10) lies in the label's fill, right of the short text.
    EXPECT_EQ(image.getPixelAt(90, 10).getARGB(), 0xff33affeu);
    EXPECT_LT(image.getPixelAt(0, 0).getAlpha(), 255); // rounded corners

    // Class 5: a square outline in the text colour inside the rounded one.
    Label outlined("Sample");
    outlined.setSize(100, 20);
    outlined.SetLabelClass(OutlinedLabel);
    const auto boxed = widgettest::paintInto(100, 20, [&](juce::Graphics& g) { outlined.paint(g); });
    // The left edge on the middle row carries the text-coloured outline, within two steps per
    // channel.
    EXPECT_TRUE(closeTo(boxed.getPixelAt(0, 10), juce::Colour(0xfffcfcfc), 2))
        << hex(boxed.getPixelAt(0, 10));
    EXPECT_GT(boxed.getPixelAt(0, 0).getAlpha(), 100); // square: the corner too

    // Classes 12 and 15 draw their text upper-cased.
    Label heading("release");
    heading.setSize(100, 20);
    heading.SetLabelClass(SectionHeadingLabel);
    Label upper("RELEASE");
    upper.setSize(100, 20);
    upper.SetLabelClass(SectionHeadingLabel);
    const auto a = widgettest::paintInto(100, 20, [&](juce::Graphics& g) { heading.paint(g); });
    const auto b = widgettest::paintInto(100, 20, [&](juce::Graphics& g) { upper.paint(g); });
    // Without this, two blank images would pass the pixel comparison below trivially.
    EXPECT_FALSE(widgettest::isBlank(a));
    // ASSERT stops at the first differing pixel rather than reporting up to 2000 of them.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(a.getPixelAt(x, y), b.getPixelAt(x, y)) << x << "," << y;
}

TEST_F(SharedDrawing, DisabledLabelTextIsHalfTransparent)
{
    Label label(widgettest::solidGlyph);
    label.setSize(40, 20);
    label.setEnabled(false);
    const auto image = widgettest::paintInto(40, 20, [&](juce::Graphics& g) { label.paint(g); });

    // The ink of the solid glyph is the text colour at alpha 0x80.
    EXPECT_TRUE(closeTo(widgettest::inkColour(image, image.getBounds(), {}), juce::Colour(0x80fcfcfc), 2));
}

TEST_F(SharedDrawing, PanelFillsItselfWithThePanelColour)
{
    Panel panel;
    panel.setSize(30, 30);
    const auto image = widgettest::paintInto(30, 30, [&](juce::Graphics& g) { panel.paint(g); });

    // Opposite corners both hold the panel colour, so the fill is square and reaches every edge.
    EXPECT_EQ(image.getPixelAt(0, 0).getARGB(), 0xff292929u);
    EXPECT_EQ(image.getPixelAt(29, 29).getARGB(), 0xff292929u);
}

TEST_F(SharedDrawing, KnobPointerAndValueArc)
{
    // 101 wide: the pointer, 1.5 wide about the centre, covers the middle column whole.
    const auto knob = [&](float position, bool bipolar, juce::Slider* slider)
    {
        return widgettest::paintInto(
            101, 101,
            [&](juce::Graphics& g) {
                // The rotary range runs from -2.4 to 2.4 radians, so position 0.5 maps to angle 0,
                // straight up.
                lf.drawKnob(g, {0, 0, 101, 101}, position, -2.4f, 2.4f, bipolar, slider);
            });
    };

    // At the middle of the range the pointer stands straight up, in the text colour lifted a third.
    const auto upright = knob(0.5f, false, nullptr);
    EXPECT_EQ(upright.getPixelAt(50, 10).getARGB(), 0xfffdfdfdu);

    // The value arc runs from the start of the range; a bipolar one from the middle, so at the middle
    // it is empty. Pointing left, the arc covers the first column of the middle row. Without a slider
    // the arc takes the look and feel's rotary fill colour.
    EXPECT_TRUE(closeTo(upright.getPixelAt(0, 50), juce::Colour(0xff747474), 4))
        << hex(upright.getPixelAt(0, 50));
    // A bipolar arc runs from the middle angle 0 to the value angle 0, so it is empty and leaves
    // the pixel mostly clear.
    EXPECT_LT(knob(0.5f, true, nullptr).getPixelAt(0, 50).getAlpha(), 0xa0);

    Slider slider;
    slider.setColour(juce::Slider::rotarySliderFillColourId, juce::Colours::red);
    // The slider's own rotary fill colour overrides the look and feel's colour.
    const auto red = knob(0.5f, false, &slider).getPixelAt(0, 50);
    EXPECT_TRUE(closeTo(red, juce::Colours::red, 4)) << hex(red);
}

TEST_F(SharedDrawing, AStyledButtonGetsNoBackground)
{
    Button button;
    button.setSize(60, 20);
    button.setStyleId(1);

    // A nonzero style id suppresses the background. The button has no text or image, so
    // paintButton leaves the image blank as well.
    EXPECT_TRUE(widgettest::isBlank(widgettest::paintInto(
        60, 20, [&](juce::Graphics& g) { lf.drawButtonBackground(g, button, true, true); })));
    EXPECT_TRUE(widgettest::isBlank(
        widgettest::paintInto(60, 20, [&](juce::Graphics& g) { button.paintButton(g, true, true); })));
}

TEST(BalancedText, LastTwoLinesComeOutCloserThanWithTheFrameworksBalancing)
{
    using pz::View::Presentation::BalancedTextLayout;
    juce::AttributedString text;
    text.append("Enter your password, then press Sign In to go on.", juce::Font(13.0f), juce::Colours::black);

    juce::TextLayout framework;
    framework.createLayoutWithBalancedLineLengths(text, 256.0f);
    const auto balanced = BalancedTextLayout::create(text, 256.0f);

    ASSERT_EQ(balanced.getNumLines(), framework.getNumLines());
    // A smaller last-lines proportion means the final two lines are closer in length. The test
    // requires that proportion to be no worse than the framework's and under 2, with the same line
    // count and width still within 256.
    EXPECT_LE(BalancedTextLayout::lastLinesProportion(balanced),
              BalancedTextLayout::lastLinesProportion(framework));
    EXPECT_LT(BalancedTextLayout::lastLinesProportion(balanced), 2.0f);
    EXPECT_LE(balanced.getWidth(), 256.0f);

    juce::AttributedString shortText;
    shortText.append("Short", juce::Font(13.0f), juce::Colours::black);
    // Text that fits on one line stays on a single line.
    EXPECT_EQ(BalancedTextLayout::create(shortText, 256.0f).getNumLines(), 1);
}
