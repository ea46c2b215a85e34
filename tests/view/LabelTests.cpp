/*
 * Tests how Label presets set up a label's font, justification, click handling and colours, and
 * how DrawableImage paints, copies and outlines its picture. LabelPresets tests run on the
 * DarkLookAndFeelTest base fixture, and the themed-logo test reads that fixture's lf member. Each
 * label test builds a fresh Label, applies one or more classes with SetLabelClass, then reads the
 * result back through the framework's own getters and findColour. The DrawableImage tests paint
 * into an offscreen image and sample single pixels, so inset, corner and placement are checked by
 * position.
 */
#include "WidgetTestSupport.h"
#include "view/components/DrawableImage.h"
#include "view/components/Label.h"

using namespace pz::View::Components;
using widgettest::closeTo;
using widgettest::hex;

namespace
{
// Adds nothing to its base; tests that use it get the base fixture's setup and its lf member.
class LabelPresets : public widgettest::DarkLookAndFeelTest
{
};

// Kept as plain ints so they compare directly with both getFlags() and getLabelJustification().
constexpr int left = juce::Justification::centredLeft;
constexpr int centre = juce::Justification::centred;
} // namespace

// The Dark look and feel's label text is 0xfffcfcfc; a new label's font is 15 high.
TEST_F(LabelPresets, EveryClassSetsFontJustificationMouseAndColours)
{
    // One row per label class, giving everything that class's preset is expected to set.
    struct Row
    {
        int labelClass;
        float fontHeight;
        bool bold;
        int justification;
        bool takesClicks;
        juce::uint32 background;
        juce::uint32 text;
    };

    // The badge text colour is derived from the badge background at amount 0.9 rather than written
    // out, so the expectation follows the framework's contrast rule.
    const auto badgeText = juce::Colour(0xff4d4d52).contrasting(0.9f).getARGB();

    // Class numbers run 1 to 17, and a background of 0 means fully transparent. Tinted backgrounds
    // are the text colour at alpha 0x33: class 4 pairs 0x33ffd618 with 0xffffd618, and class 11
    // pairs 0x3335e081 with 0xff35e081.
    const Row rows[]{
        {1, 11.25f, false, left, false, 0xff4d4d52, badgeText},
        {2, 12.0f, false, centre, true, 0, 0x80fcfcfc},
        {3, 12.0f, false, left, true, 0xff33affe, 0xffffffff},
        {4, 12.0f, false, centre, true, 0x33ffd618, 0xffffd618},
        {5, 12.0f, false, left, false, 0, 0xfffcfcfc},
        {6, 22.5f, false, left, false, 0, 0xb2ffffff},
        {7, 12.0f, false, left, false, 0, 0xb2ffffff},
        {8, 12.0f, false, left, false, 0, 0xb2ffffff},
        {9, 12.0f, false, left, false, 0, 0xb2ffffff},
        {10, 9.5f, false, left, false, 0, 0x99ffffff},
        {11, 12.0f, false, centre, true, 0x3335e081, 0xff35e081},
        {12, 9.5f, true, left, false, 0, 0xffe9863a},
        {13, 15.0f, false, left, false, 0, 0xffb3b3b3},
        {14, 10.0f, false, centre, false, 0, 0xfffcfcfc},
        {15, 9.5f, true, centre, false, 0, 0xfffcfcfc},
        {16, 15.0f, false, left, true, 0, 0xb2fcfcfc},
        {17, 15.0f, false, left, true, 0, 0xfffcfcfc},
    };

    // A new label for each row, so no earlier preset can leak into the next check.
    for (const auto& row : rows)
    {
        Label label("Sample");
        label.SetLabelClass(static_cast<LabelClass>(row.labelClass));

        bool takesClicks = false;
        bool childrenTakeClicks = false;
        // Both flags are written through references; only the label's own flag is compared.
        label.getInterceptsMouseClicks(takesClicks, childrenTakeClicks);

        EXPECT_EQ(label.getLabelClass(), row.labelClass);
        EXPECT_FLOAT_EQ(label.getFont().getHeight(), row.fontHeight) << "class " << row.labelClass;
        EXPECT_EQ(label.getFont().isBold(), row.bold) << "class " << row.labelClass;
        EXPECT_EQ(label.getJustificationType().getFlags(), row.justification) << "class " << row.labelClass;
        // The framework's justification and the label's own stored justification must both match
        // the row.
        EXPECT_EQ(label.getLabelJustification(), row.justification) << "class " << row.labelClass;
        EXPECT_EQ(takesClicks, row.takesClicks) << "class " << row.labelClass;
        EXPECT_EQ(label.findColour(juce::Label::backgroundColourId).getARGB(), row.background)
            << "class " << row.labelClass;
        // On failure, the actual text colour is printed in hex beside the class number.
        EXPECT_EQ(label.findColour(juce::Label::textColourId).getARGB(), row.text)
            << "class " << row.labelClass << ": " << hex(label.findColour(juce::Label::textColourId));
    }
}

TEST_F(LabelPresets, ANewLabelHasNoNameNoBorderAndTheDefaultClass)
{
    // The constructor argument becomes the text, not the component name.
    Label label("Ready");

    EXPECT_TRUE(label.getName().isEmpty());
    EXPECT_EQ(label.getText(), "Ready");
    EXPECT_EQ(label.getBorderSize(), juce::BorderSize<int>(0));
    EXPECT_EQ(label.getLabelClass(), DefaultLabel);
    EXPECT_EQ(label.getLabelJustification(), left);
    EXPECT_FALSE(label.multiLine);
    EXPECT_FALSE(label.allowModalEvents);
}

TEST_F(LabelPresets, TheSameClassAgainKeepsItsColoursEvenAfterTheLookAndFeelChanged)
{
    Label label("Sample");
    label.SetLabelClass(BadgeLabel);
    label.setColour(juce::Label::textColourId, juce::Colours::red);

    // Applying the class the label already has leaves the red set directly on the label in place.
    label.SetLabelClass(BadgeLabel);

    EXPECT_EQ(label.findColour(juce::Label::textColourId), juce::Colours::red);
}

TEST_F(LabelPresets, DefaultClassAfterAnotherResetsColoursButKeepsFontAndJustification)
{
    Label label("Sample");
    label.SetLabelClass(WarningLabel);
    // Returning to the default resets both colours, yet the expected 12 high font and centred
    // justification are the ones the earlier class set, not the default's.
    label.SetLabelClass(DefaultLabel);

    EXPECT_EQ(label.findColour(juce::Label::backgroundColourId).getARGB(), 0u);
    EXPECT_EQ(label.findColour(juce::Label::textColourId).getARGB(), 0xfffcfcfcu);
    EXPECT_FLOAT_EQ(label.getFont().getHeight(), 12.0f);
    EXPECT_EQ(label.getJustificationType().getFlags(), centre);
}

TEST_F(LabelPresets, ModalEventsReachTheLabelOnlyWhenAllowed)
{
    Label label;
    // The target is null, so the answer can depend only on allowModalEvents.
    EXPECT_FALSE(label.canModalEventBeSentToComponent(nullptr));
    label.allowModalEvents = true;
    EXPECT_TRUE(label.canModalEventBeSentToComponent(nullptr));
}

TEST(DrawableImageView, DrawsItsPictureClippedAndInset)
{
    DrawableImage view;
    // The bounds sit at 30,40, but paint draws in local coordinates, so a 40 by 40 image holds the
    // whole view.
    view.setBounds(30, 40, 40, 40);
    view.inset = 4;
    view.cornerSize = 8.0f;
    view.placement = juce::RectanglePlacement::stretchToFit;

    // Nothing to draw without a picture.
    EXPECT_TRUE(
        widgettest::isBlank(widgettest::paintInto(40, 40, [&](juce::Graphics& g) { view.paint(g); })));

    // A copy is assigned, so the view owns its own drawable.
    view.drawable = widgettest::squareIcon()->createCopy();
    const auto image = widgettest::paintInto(40, 40, [&](juce::Graphics& g) { view.paint(g); });

    EXPECT_EQ(image.getPixelAt(20, 20).getARGB(), 0xff000000u); // inside
    EXPECT_EQ(image.getPixelAt(2, 20).getAlpha(), 0);           // in the inset
    // The 4-pixel inset leaves a 32 by 32 area starting at 4,4. Its 8-pixel rounded corner curves
    // past (5,5), which stays transparent, while (12,5) lies beyond the curve on the straight top
    // edge.
    EXPECT_EQ(image.getPixelAt(5, 5).getAlpha(), 0);            // cut off by the rounded corner
    EXPECT_EQ(image.getPixelAt(12, 5).getARGB(), 0xff000000u);  // top edge beside the corner

    // The reported bounds are the full local area, 0,0 to 40,40, with no inset taken off.
    EXPECT_EQ(view.getDrawableBounds(), juce::Rectangle<float>(0.0f, 0.0f, 40.0f, 40.0f));
    EXPECT_TRUE(view.createCopy() != nullptr);
}

TEST(DrawableImageView, AreaSmallerThanTheInsetDrawsNothing)
{
    DrawableImage view;
    view.setSize(10, 10);
    // A 6-pixel inset on each side of a 10-pixel view leaves 10 - 12 = -2 pixels, so the paint
    // must produce nothing.
    view.inset = 6;
    view.drawable = widgettest::squareIcon()->createCopy();

    EXPECT_TRUE(
        widgettest::isBlank(widgettest::paintInto(10, 10, [&](juce::Graphics& g) { view.paint(g); })));
}

TEST(DrawableImageView, KeepsItsBoundsWhenAddedToAParent)
{
    juce::Component parent;
    parent.setSize(200, 200);
    DrawableImage view;
    view.setBounds(30, 40, 50, 60);
    view.drawable = widgettest::squareIcon()->createCopy();

    // The parent is never put on the desktop, so the view stays uninitialised and its bounds are
    // left as they were set.
    parent.addAndMakeVisible(view);

    EXPECT_EQ(view.getBounds(), juce::Rectangle<int>(30, 40, 50, 60));
    EXPECT_FALSE(view.isInitialised());
    EXPECT_TRUE(view.createCopy() != nullptr);
    view.drawable.reset();
    // Without a drawable there is nothing to copy, and the outline comes back empty.
    EXPECT_TRUE(view.createCopy() == nullptr);
    EXPECT_TRUE(view.getOutlineAsPath().isEmpty());
}

TEST_F(LabelPresets, ADrawableImageShowsAThemedLogoInTheSchemesColours)
{
    DrawableImage view;
    view.setSize(1687, 165);
    view.placement = juce::RectanglePlacement::stretchToFit;
    // The logo comes from the fixture's look and feel, so its colours follow the current scheme.
    view.drawable = lf.getThemedLogo(pz::View::Presentation::PZLogoFull);
    // Stops the test before paint if the theme has no such logo.
    ASSERT_TRUE(view.drawable != nullptr);

    const auto image = widgettest::paintInto(1687, 165, [&](juce::Graphics& g) { view.paint(g); });

    EXPECT_EQ(image.getPixelAt(10, 80).getARGB(), 0xfffcfcfcu);    // shapes: UI colour 2006
    EXPECT_EQ(image.getPixelAt(80, 40).getARGB(), 0xfffcfcfcu);    // primary: UI colour 2005
    EXPECT_EQ(image.getPixelAt(1640, 140).getARGB(), 0xffe9863au); // accent: UI colour 2007
}
