/*
 * Draws a small panel of framework widgets and the themed full logo with PlixSharedLookAndFeel
 * under the framework's dark colour scheme. It saves the snapshot as a test artifact and checks
 * two flat-fill pixels. Primitives holds its children as members, sets the look and feel in its
 * constructor and clears it in its destructor. The look and feel must therefore outlive the view,
 * which the test ensures by declaring lf first.
 */
#include "harness/TestHarness.h"
#include "view/presentation/ImageCache.h"
#include "view/presentation/PlixSharedLookAndFeel.h"

#include <gtest/gtest.h>

using pz::View::Presentation::PlixSharedLookAndFeel;

namespace
{
/** A few framework widgets and the themed logo, drawn with the Dark look and feel. */
class Primitives : public juce::Component
{
public:
    explicit Primitives(PlixSharedLookAndFeel& lf)
    {
        // Set before the logo is fetched and the children are added, so everything is drawn with
        // lf from the start.
        setLookAndFeel(&lf);
        logo = lf.getThemedLogo(pz::View::Presentation::PZLogoFull);

        button.setButtonText("Download");
        toggle.setButtonText("Show add-ons");
        toggle.setToggleState(true, juce::dontSendNotification);
        combo.addItemList({"Release", "Beta"}, 1);
        combo.setSelectedId(1, juce::dontSendNotification);
        slider.setValue(6.5);
        slider.setRange(0.0, 10.0);
        // Set again after the range with no notification, so the final value is 6.5 whatever
        // clamping the first call met.
        slider.setValue(6.5, juce::dontSendNotification);
        label.setText("Ready", juce::dontSendNotification);

        for (auto* child :
             std::initializer_list<juce::Component*>{&button, &toggle, &combo, &slider, &editor, &label})
            addAndMakeVisible(child);

        // Resizing lays out the children once here. The 420x300 panel, less its 20-pixel margin,
        // leaves 380x260 for the rows.
        setSize(420, 300);
    }

    // Clears the reference to lf before the members and lf itself go away.
    ~Primitives() override { setLookAndFeel(nullptr); }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(findColour(juce::ResizableWindow::backgroundColourId));
        // getThemedLogo may yield null, in which case only the background is filled.
        if (logo != nullptr)
            logo->drawWithin(g, logoArea.toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }

    void resized() override
    {
        auto area = getLocalBounds().reduced(20);
        logoArea = area.removeFromTop(40);
        area.removeFromTop(10);
        auto row = area.removeFromTop(30);
        button.setBounds(row.removeFromLeft(120));
        row.removeFromLeft(20);
        toggle.setBounds(row);
        area.removeFromTop(10);
        combo.setBounds(area.removeFromTop(28).removeFromLeft(200));
        area.removeFromTop(10);
        slider.setBounds(area.removeFromTop(30));
        area.removeFromTop(10);
        // The editor gets x 20..400 and y 188..248, so its centre is (210, 218). The label then
        // gets only the 22 rows left, 258..280.
        editor.setBounds(area.removeFromTop(60));
        area.removeFromTop(10);
        label.setBounds(area.removeFromTop(24));
    }

    juce::Rectangle<int> logoArea;
    std::unique_ptr<juce::Drawable> logo;
    juce::TextButton button;
    juce::ToggleButton toggle;
    juce::ComboBox combo;
    juce::Slider slider{juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight};
    juce::TextEditor editor;
    juce::Label label;
};
} // namespace

TEST(DarkSnapshot, PrimitivesDrawInTheDarkColours)
{
    PlixSharedLookAndFeel lf;
    // The framework's dark scheme supplies the background colour found in paint, which the first
    // pixel check depends on.
    lf.useColourScheme(juce::LookAndFeel_V4::getDarkColourScheme());
    Primitives view(lf);

    const auto image = stowport::test::snapshotOf(view);
    stowport::test::saveArtifact(image, "view-dark-primitives.png");

    // Flat fills: the window background (UI colour 0) and the empty editor (UI colour 2003).
    EXPECT_EQ(image.getPixelAt(5, 5).getARGB(), 0xff3a3a3au);
    const auto editorCentre = view.editor.getBounds().getCentre();
    EXPECT_EQ(image.getPixelAt(editorCentre.x, editorCentre.y).getARGB(), 0xff1e1e1eu);

    // Drops the image cache singleton so it does not carry over into later tests.
    pz::View::Presentation::ImageCache::deleteInstance();
}
