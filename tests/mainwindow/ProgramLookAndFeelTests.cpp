// The program's look and feel: its own Dark table, the entries it lays over the shared colour map,
// its bubbles, and the one way a scheme is set.

#include "mainwindow/QDRLookAndFeel.h"
#include "view/Dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
using QDR::Presentation::QDRLookAndFeel;
using Shared = pz::View::Presentation::LookAndFeel;

// The framework's setColourScheme is not virtual and skips the program's colour set-up: it cannot
// be called through the program's look-and-feel classes.
template <typename T>
concept FrameworkSchemeReachable = requires(T& lf)
{
    // The requires-expression holds only if calling setColourScheme with a framework scheme
    // compiles for T.
    lf.setColourScheme(juce::LookAndFeel_V4::getDarkColourScheme());
};
// The three program classes must reject the call, while the framework class must accept it, which
// shows the concept can succeed at all.
static_assert(!FrameworkSchemeReachable<QDRLookAndFeel>);
static_assert(!FrameworkSchemeReachable<pz::View::Presentation::PlixSharedLookAndFeel>);
static_assert(!FrameworkSchemeReachable<Shared>);
static_assert(FrameworkSchemeReachable<juce::LookAndFeel_V4>);

TEST(ProgramLookAndFeel, SchemeZeroIsTheProgramsOwnTableBuiltOnce)
{
    QDRLookAndFeel lf;
    const auto& first = lf.getColorScheme(Shared::Dark);
    // Both calls return the same object, so the Dark scheme is built once and then reused.
    EXPECT_EQ(&first, &lf.getColorScheme(Shared::Dark));
    EXPECT_EQ(first.getUIColour(2016).getARGB(), 0xff2d7fd0u);
    EXPECT_EQ(first.getUIColour(2004).getARGB(), 0x00000000u);
    // All 45 table entries appear in the scheme with the same ARGB values.
    EXPECT_EQ(QDRLookAndFeel::darkTable().size(), 45u);
    for (const auto& [id, argb] : QDRLookAndFeel::darkTable())
        EXPECT_EQ(first.getUIColour(id).getARGB(), argb) << id;

    // Other ids are the shared schemes.
    EXPECT_EQ(&lf.getColorScheme(Shared::LightGray), &Shared::getLightGrayScheme());
}

TEST(ProgramLookAndFeel, BecomesTheDefaultWithItsColoursAndStopsBeingItWhenDestroyed)
{
    {
        QDRLookAndFeel lf;
        // Constructing the program's look and feel makes it the process default.
        EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &lf);

        struct Case
        {
            int id;
            juce::uint32 argb;
        };
        // Some ids are given by framework names and others as plain numbers; each must resolve
        // through findColour to the listed ARGB value.
        const Case cases[]{{juce::Label::textColourId, 0xffb3b3b3},
                           {juce::TextEditor::backgroundColourId, 0xff383838},
                           {0x30000600, 0x14ffffff},
                           {0x30000000, 0xff222222},
                           {0x30000001, 0xff222222},
                           {juce::Toolbar::backgroundColourId, 0xff222222},
                           {juce::Toolbar::buttonMouseOverBackgroundColourId, 0x00000000},
                           {2000, 0xffff8626},
                           {2009, 0xffc0c0c0}};
        for (const auto& c : cases)
            EXPECT_EQ(lf.findColour(c.id).getARGB(), c.argb) << std::hex << c.id;

        // A component without colours of its own answers the same.
        juce::Label label;
        // The label has no colour set, so it falls back to the default look and feel's value.
        EXPECT_EQ(label.findColour(juce::Label::textColourId).getARGB(), 0xffb3b3b3u);
    }
    // Once the object is destroyed, the default is no longer a QDRLookAndFeel.
    EXPECT_EQ(dynamic_cast<QDRLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

TEST(ProgramLookAndFeel, BubblesArePlainBoxesStretchedUpwardsWhereverTheTipIs)
{
    QDRLookAndFeel lf;
    // A minimal bubble with fixed 10 x 10 content gives drawBubble a component to read its colours
    // from.
    struct Bubble : juce::BubbleComponent
    {
        void getContentSize(int& w, int& h) override { w = h = 10; }
        void paintContent(juce::Graphics&, int, int) override {}
    } bubble;
    bubble.setColour(juce::BubbleComponent::backgroundColourId, juce::Colours::white);
    bubble.setColour(juce::BubbleComponent::outlineColourId, juce::Colours::red);

    // One tip at the top-left corner and one below the box must both produce the same box.
    for (const auto tip : {juce::Point<float>(0.0f, 0.0f), juce::Point<float>(60.0f, 80.0f)})
    {
        juce::Image image(juce::Image::ARGB, 140, 80, true);
        {
            juce::Graphics g(image);
            // The drawn box reaches two rows above the given top at 20, and keeps its bottom at
            // 50.
            lf.drawBubble(g, bubble, tip, {10.0f, 20.0f, 100.0f, 30.0f});
        }
        // Box (10, 18, 100, 32): filled inside, outlined at its edges, nothing outside or below.
        EXPECT_EQ(image.getPixelAt(60, 30).getARGB(), 0xffffffffu);
        // Row 18 is the top outline, drawn red: red is high and green low.
        EXPECT_GT(image.getPixelAt(60, 18).getRed(), 150);
        EXPECT_LT(image.getPixelAt(60, 18).getGreen(), 200);
        EXPECT_EQ(image.getPixelAt(60, 16).getAlpha(), 0);
        // Row 52 lies below the box, which ends at row 50.
        EXPECT_EQ(image.getPixelAt(60, 52).getAlpha(), 0);
        EXPECT_EQ(image.getPixelAt(60, 70).getAlpha(), 0); // no arrow towards the tip
        EXPECT_EQ(image.getPixelAt(5, 30).getAlpha(), 0);
    }
}
} // namespace

TEST(ProgramLookAndFeel, MessageBoxButtonsStandOutFromTheBoxAsOnTheProgramsDialogs)
{
    QDRLookAndFeel lf;
    // Two buttons, Yes and No, with no third, a question icon and no associated component.
    const std::unique_ptr<juce::AlertWindow> box(
        lf.createAlertWindow("Update Available", "Get the latest version now?", "Yes", "No", {},
                             juce::MessageBoxIconType::QuestionIcon, 2, nullptr));
    ASSERT_NE(box, nullptr);

    const auto ground = box->findColour(juce::AlertWindow::backgroundColourId);
    // The box uses the same background colour as the program's own dialogs for this look and feel.
    EXPECT_EQ(ground, pz::View::Dialog::backgroundOf(lf));

    int buttons = 0;
    for (auto* child : box->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*>(child))
        {
            ++buttons;
            const auto fill = button->findColour(juce::TextButton::buttonColourId);
            const auto brightness = [](juce::Colour c) { return c.getPerceivedBrightness(); };
            // Each button's fill must differ from the box background by more than 0.04 in
            // perceived brightness.
            EXPECT_GT(std::abs(brightness(fill) - brightness(ground)), 0.04f) << button->getButtonText();
        }
    // Exactly two text buttons appear among the box's children.
    EXPECT_EQ(buttons, 2);
}
