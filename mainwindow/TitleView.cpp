/*
 * Builds the title area: a tinted logo centred at the top and, below it, a framed strip with the
 * program's name and version and a button that resets the update checks. Mouse presses, drags and
 * double clicks on the view are passed to the main window's hooks, which is how the title moves
 * and zooms the window. resized places the logo and the strip from the centre, and paint draws the
 * frame around wherever the strip was put.
 */
#include "mainwindow/TitleView.h"

#include "StowportBinaryData.h"
#include "app/SharedConstants.h"
#include "app/StowportApplication.h"
#include "view/presentation/DrawableTint.h"
#include "view/presentation/ImageCache.h"
#include "view/presentation/PlixSharedLookAndFeel.h"
#include "view/utils/GetMainWindow.h"

TitleView::TitleView() : versionLabel({}, pz::View::Components::DefaultLabel)
{
    using pz::View::Presentation::DrawableTint;

    // The logo's artwork is drawn in black; the cached drawable takes the title colour of the look
    // and feel, and the view shows its own copy.
    const auto titleColour =
        pz::View::Presentation::GetPlixSharedLookAndFeel().getCurrentScheme().getUIColour(2009);
    // Without the cache or a drawable for the artwork, the logo component stays empty but is still
    // added.
    if (auto* cache = pz::View::Presentation::ImageCache::getInstance())
        if (const auto shared = cache
                                    ->getOrCreateCachedDrawable(StowportBinaryData::logotitle_svg,
                                                                StowportBinaryData::logotitle_svgSize)
                                    .drawable)
        {
            DrawableTint::apply(*shared, titleColour);
            logoImage.drawable = DrawableTint::copyOf(*shared);
        }
    logoImage.placement = juce::RectanglePlacement::centred;
    addAndMakeVisible(logoImage);

    // The program's name and version constants, separated by a space.
    versionLabel.setText(pz::App::applicationName + " " + pz::App::applicationVersion,
                         juce::dontSendNotification);
    versionLabel.setJustificationType(juce::Justification::centred);

    checkForUpdatesButton.SetImage(StowportBinaryData::refresh_svg, StowportBinaryData::refresh_svgSize);
    checkForUpdatesButton.setTooltip("Check for Updates");
    checkForUpdatesButton.onClick = []
    {
        if (auto* app = StowportApplication::getApp())
            app->resetUpdateChecks();
    };
    // A fixed 24x24 square, added below with the Fixed hint while the label takes Fill, laid out
    // left to right.
    checkForUpdatesButton.setSize(24, 24);
    checkForUpdatesButton.setColour(pz::View::Components::Button::backgroundColourId,
                                    juce::Colour(0x00000000));

    versionPanel.AddComponent(versionLabel, pz::View::Enums::LayoutHint::Fill);
    versionPanel.AddComponent(checkForUpdatesButton, pz::View::Enums::LayoutHint::Fixed);
    versionPanel.setOrientation(pz::View::Components::FlowLayoutPanelEx::LeftToRight);
    addAndMakeVisible(versionPanel);
}

TitleView::~TitleView() = default;

void TitleView::mouseDown(const juce::MouseEvent& e)
{
    // Each handler does nothing when no main window hooks are found.
    if (auto* window = pz::View::Utils::GetMainWindowHooks())
        window->onMouseDown(e);
}

void TitleView::mouseDrag(const juce::MouseEvent& e)
{
    if (auto* window = pz::View::Utils::GetMainWindowHooks())
        window->onMouseDrag(e);
}

void TitleView::mouseUp(const juce::MouseEvent& e)
{
    if (auto* window = pz::View::Utils::GetMainWindowHooks())
        window->onMouseUp(e);
}

void TitleView::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (auto* window = pz::View::Utils::GetMainWindowHooks())
        window->onMouseDoubleClick(e);
}

void TitleView::paint(juce::Graphics& g)
{
    const auto panel = versionPanel.getBounds().toFloat();
    // Inset by half a pixel so the 1-pixel stroke lands on whole pixels; a strip at (102, 41, 196,
    // 28) gets a frame at (102.5, 41.5, 195, 27).
    const juce::Rectangle<float> frame(panel.getX() + 0.5f, panel.getY() + 0.5f,
                                       juce::jmax(0.0f, panel.getWidth() - 1.0f),
                                       juce::jmax(0.0f, panel.getHeight() - 1.0f));
    g.setColour(juce::Colour(frameArgb));
    g.drawRoundedRectangle(frame, 6.0f, 1.0f);
}

void TitleView::resized()
{
    // The window's own title bar sits above the view; logo and strip keep the same places at every
    // width: a 180-wide centred band, the strip 8 wider on each side.
    const auto width = juce::jmax(getWidth(), 0);
    const auto available = juce::jmax(getHeight() - 16, 0);

    // At width 400 the logo spans x 110 to 290, 8 px below the top.
    logoImage.setBounds(width / 2 - 90, 8, 180, 25);

    const auto logoBand = juce::jmin(available, 33);
    const auto centre = (width - 180) / 2;
    // At width 400 and height 77, available is 61, so the strip sits at (102, 41) and is 196 by
    // 28; an odd width such as 401 widens it by one pixel to 197.
    versionPanel.setBounds(centre - 8, 8 + logoBand, juce::jmax(width - 2 * centre, 0) + 16,
                           juce::jmin(juce::jmax(available - logoBand, 0), 28));
}
