/*
 * Renders the scheme panel under the shared look and feel of each colour scheme and checks sampled
 * pixels against the colours that look and feel reports. It also saves each snapshot and a
 * three-column contact sheet of all of them. The helpers map fractional positions inside a named
 * widget to image pixels, count exact or near colour matches, and group the fill and picture
 * expectations that both tests share. The second test keeps one window open and switches the
 * default look and feel through every scheme and back to the first. Each time it checks that the
 * shared logo drawable is recoloured and remembers its new colour. Both tests delete the image
 * cache singleton at the end.
 */
#include "harness/TestHarness.h"
#include "tests/view/SchemePanel.h"
#include "view/components/Button.h"
#include "view/presentation/DrawableTint.h"
#include "view/presentation/ImageCache.h"
#include "view/presentation/PlixSharedLookAndFeel.h"

#include <StowportBinaryData.h>

#include <gtest/gtest.h>

#include <cmath>

using pz::View::Presentation::LookAndFeel;
using pz::View::Presentation::PlixSharedLookAndFeel;
using stowport::test::saveArtifact;
using stowport::test::SchemePanel;
using stowport::test::snapshotOf;

namespace
{
// Pairs a scheme id with the name used for the panel caption, failure messages and artifact file
// names.
struct NamedScheme
{
    LookAndFeel::ColorSchemeId id;
    const char* name;
};

// The order matters: the contact sheet lays the shots out in this order, the switching test
// indexes this array in parallel with its look-and-feel vector, and that test's index 2 is
// expected to be Light when it saves its artifact.
constexpr NamedScheme allSchemes[]{
    {LookAndFeel::Dark, "Dark"},
    {LookAndFeel::DarkGray, "DarkGray"},
    {LookAndFeel::Light, "Light"},
    {LookAndFeel::LightGray, "LightGray"},
    {LookAndFeel::Dravik, "Dravik"},
    {LookAndFeel::Lumora, "Lumora"},
    {LookAndFeel::Cosmic, "Cosmic"},
    {LookAndFeel::DravikClassic, "DravikClassic"},
    {LookAndFeel::LumoraClassic, "LumoraClassic"},
};

/** The shared look and feel of a scheme with its colours set up, as the program sets up its own. */
std::unique_ptr<PlixSharedLookAndFeel> lookAndFeelFor(LookAndFeel::ColorSchemeId id)
{
    auto lf = std::make_unique<PlixSharedLookAndFeel>(id);
    // Framework widgets take their colours from the JUCE V4 dark colour scheme; the expectations
    // below read every colour back from the look and feel, so they follow whatever is set here.
    lf->useColourScheme(juce::LookAndFeel_V4::getDarkColourScheme());
    return lf;
}

juce::Colour pixelIn(const juce::Image& image, const SchemePanel& panel, const juce::String& id, float fx,
                     float fy)
{
    const auto* widget = panel.find(id);
    // An unknown id yields a default colour, so the caller's comparison fails instead of
    // dereferencing null.
    if (widget == nullptr)
        return {};
    const auto bounds = widget->getBounds();
    return image.getPixelAt(bounds.getX() + juce::roundToInt(fx * static_cast<float>(bounds.getWidth() - 1)),
                            bounds.getY() +
                                juce::roundToInt(fy * static_cast<float>(bounds.getHeight() - 1)));
}

/** How many pixels of the widget's area have exactly this colour. */
int pixelsOf(const juce::Image& image, const SchemePanel& panel, const juce::String& id, juce::Colour colour)
{
    // The id must name a widget of the panel, because the result of find is used without a check.
    const auto bounds = panel.find(id)->getBounds();
    int count = 0;
    for (int y = bounds.getY(); y < bounds.getBottom(); ++y)
        for (int x = bounds.getX(); x < bounds.getRight(); ++x)
            count += image.getPixelAt(x, y) == colour ? 1 : 0;
    return count;
}

/** How many pixels of the widget's area are within a small distance of the colour (anti-aliased artwork). */
int pixelsNear(const juce::Image& image, const SchemePanel& panel, const juce::String& id,
               juce::Colour colour)
{
    const auto bounds = panel.find(id)->getBounds();
    int count = 0;
    for (int y = bounds.getY(); y < bounds.getBottom(); ++y)
        for (int x = bounds.getX(); x < bounds.getRight(); ++x)
        {
            const auto p = image.getPixelAt(x, y);
            // The distance is the sum of absolute RGB channel differences, and alpha is ignored.
            // For example, (200,100,50) against (205,96,53) gives 5 + 4 + 3 = 12, which still
            // counts.
            const auto distance = std::abs(p.getRed() - colour.getRed()) +
                                  std::abs(p.getGreen() - colour.getGreen()) +
                                  std::abs(p.getBlue() - colour.getBlue());
            count += distance <= 12 ? 1 : 0;
        }
    return count;
}

/** The panel's flat fills are the colours the look and feel gives their colour ids: the fills that
    the contrast figures of the schemes put text on. */
void expectFlatFills(const juce::Image& image, const SchemePanel& panel, const juce::LookAndFeel& lf,
                     const char* name)
{
    const auto panelFill = lf.findColour(SchemePanel::panelBackgroundId);
    // The pixel at (4, 4) lies in the panel's outer gap, where nothing but the panel fill is
    // expected.
    const auto gapPixel = image.getPixelAt(SchemePanel::gap / 2, SchemePanel::gap / 2);
    EXPECT_EQ(gapPixel, panelFill) << name;
    // The editor background is laid over the panel fill, so a translucent editor colour still
    // matches. The sample at 90% across and down is taken to stay clear of the text.
    EXPECT_EQ(pixelIn(image, panel, "notes", 0.9f, 0.9f),
              panelFill.overlaidWith(lf.findColour(juce::TextEditor::backgroundColourId)))
        << name;
    // The bottom of the menu sample is compared with the raw menu background, with no panel colour
    // beneath it.
    EXPECT_EQ(pixelIn(image, panel, "menu", 0.5f, 0.97f), lf.findColour(juce::PopupMenu::backgroundColourId))
        << name;

    const auto highlight = panel.highlightedMenuItemArea();
    // The sample is three pixels in from the highlight's right edge on its centre row, away from
    // the item text, and it expects the highlight colour laid over the menu background.
    EXPECT_EQ(image.getPixelAt(highlight.getRight() - 3, highlight.getCentreY()),
              lf.findColour(juce::PopupMenu::backgroundColourId)
                  .overlaidWith(lf.findColour(juce::PopupMenu::highlightedBackgroundColourId)))
        << name;

    // Toolkit button faces, normal and toggled on, beside their centred captions.
    using pz::View::Components::Button;
    // At 6% across, the sample is left of the centred caption. The "download" widget shows the
    // normal face and "queued" shows the toggled-on face.
    EXPECT_EQ(pixelIn(image, panel, "download", 0.06f, 0.5f),
              panelFill.overlaidWith(lf.findColour(Button::backgroundColourId)))
        << name;
    EXPECT_EQ(pixelIn(image, panel, "queued", 0.06f, 0.5f),
              panelFill.overlaidWith(lf.findColour(Button::backgroundOnColourId)))
        << name;
}

/** The logo shows the scheme's shape colour, and the icon the button image colour. */
void expectThemedPictures(const juce::Image& image, const SchemePanel& panel, const LookAndFeel& lf,
                          const char* name)
{
    // The logo needs more than 200 pixels of exactly UI colour 2006. The small icon is
    // anti-aliased, so it only needs more than 4 pixels near the colour of id 0x30000604.
    const auto shapes = lf.getCurrentScheme().getUIColour(2006);
    EXPECT_GT(pixelsOf(image, panel, "logo", shapes), 200) << name;
    EXPECT_GT(pixelsNear(image, panel, "icon", lf.findColour(0x30000604)), 4) << name;
}
} // namespace

TEST(SchemeSnapshot, EverySchemeDrawsThePanelInItsOwnColours)
{
    std::vector<juce::Image> shots;

    for (const auto& scheme : allSchemes)
    {
        // Each scheme gets a fresh look and feel and a fresh panel, so no colour state carries
        // over between iterations except through shared cached drawables.
        auto lf = lookAndFeelFor(scheme.id);
        auto panel = stowport::test::makeSchemePanel(scheme.name);
        panel->setLookAndFeel(lf.get());

        const auto image = snapshotOf(*panel);
        // The file is named after the lower-cased scheme name, for example "scheme-darkgray.png".
        saveArtifact(image, "scheme-" + juce::String(scheme.name).toLowerCase() + ".png");
        shots.push_back(image);

        expectFlatFills(image, *panel, *lf, scheme.name);
        expectThemedPictures(image, *panel, *lf, scheme.name);

        // The panel is detached from the look and feel before both go out of scope at the end of
        // the iteration.
        panel->setLookAndFeel(nullptr);
    }

    // The contact sheet: three schemes a row, in scheme id order.
    const auto cellWidth = shots.front().getWidth();
    const auto cellHeight = shots.front().getHeight();
    constexpr int border = 6;
    // The sheet holds three cells per side with four borders each way. For example, 400-wide cells
    // give 3 * 400 + 4 * 6 = 1224 pixels; nine schemes fill exactly three rows.
    juce::Image sheet(juce::Image::ARGB, 3 * cellWidth + 4 * border, 3 * cellHeight + 4 * border, true);
    {
        juce::Graphics g(sheet);
        g.fillAll(juce::Colour(0xff808080));
        for (size_t i = 0; i < shots.size(); ++i)
        {
            // For example, shot 4 goes to column 1, row 1, at x = 6 + (cellWidth + 6).
            const auto column = static_cast<int>(i % 3);
            const auto row = static_cast<int>(i / 3);
            g.drawImageAt(shots[i], border + column * (cellWidth + border),
                          border + row * (cellHeight + border));
        }
    }
    saveArtifact(sheet, "schemes-contact-sheet.png");

    // Deleting the singleton drops the cached, scheme-tinted drawables so they do not carry into
    // later tests.
    pz::View::Presentation::ImageCache::deleteInstance();
}

TEST(SchemeSnapshot, SwitchingTheLookAndFeelRecoloursAnOpenWindow)
{
    std::vector<std::unique_ptr<PlixSharedLookAndFeel>> lookAndFeels;
    for (const auto& scheme : allSchemes)
        lookAndFeels.push_back(lookAndFeelFor(scheme.id));

    // The default is set before the window exists, so the panel, which has no look and feel of its
    // own, starts in the first scheme.
    juce::LookAndFeel::setDefaultLookAndFeel(lookAndFeels.front().get());

    auto window = std::make_unique<juce::DocumentWindow>("Schemes", juce::Colours::black,
                                                         juce::DocumentWindow::closeButton);
    // The window takes ownership through setContentOwned. The raw pointer stays valid while the
    // window lives.
    auto* panel = stowport::test::makeSchemePanel("Switching").release();
    window->setContentOwned(panel, true);
    window->setUsingNativeTitleBar(true);
    window->setVisible(true);
    // A window that never shows ends the test here, since every snapshot below would be
    // meaningless.
    ASSERT_TRUE(stowport::test::pumpUntil([&] { return window->isShowing(); }));

    // Every scheme after every other, and back to the first: the shared logo and icon drawables are
    // recoloured from whatever colour the previous scheme left on them.
    std::vector<size_t> order;
    for (size_t i = 0; i < lookAndFeels.size(); ++i)
        order.push_back(i);
    // The closing return to scheme 0 checks that recolouring also works from the last scheme's
    // colours back to the first.
    order.push_back(0);

    for (const auto index : order)
    {
        const auto& lf = *lookAndFeels[index];
        const auto* name = allSchemes[index].name;
        juce::LookAndFeel::setDefaultLookAndFeel(lookAndFeels[index].get());
        // The message loop is pumped briefly so the look-and-feel change reaches the components
        // before the snapshot.
        stowport::test::pumpFor(20);

        const auto image = snapshotOf(*panel);
        expectFlatFills(image, *panel, lf, name);
        expectThemedPictures(image, *panel, lf, name);

        // The shared logo remembers the colour its shapes now have.
        const auto& shared = pz::View::Presentation::ImageCache::getInstance()
                                 ->getOrCreateCachedDrawable(StowportBinaryData::logowide_svg,
                                                             StowportBinaryData::logowide_svgSize)
                                 .drawable;
        // The drawable taken from the cache is the shared logo itself, so its remembered colour
        // must now be this scheme's UI colour 2006.
        EXPECT_EQ(pz::View::Presentation::DrawableTint::rememberedColour(*shared),
                  lf.getCurrentScheme().getUIColour(2006))
            << name;

        if (index == 2)
            saveArtifact(image, "scheme-switched-to-light.png");
    }

    // The default is cleared first so no component still points at a look and feel when the vector
    // holding them is destroyed at the end of the scope.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    window.reset();
    pz::View::Presentation::ImageCache::deleteInstance();
}
