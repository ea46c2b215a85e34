/*
 * Lays out and paints the download panel and keeps it current. updateProgress rewrites the product
 * and file labels on each call, updates the percentage and repaints only when the fraction
 * changes, and then re-runs the layout. resized stacks fixed-height rows from the top, and each
 * row is cut short once the height runs out. It also stores the bar's rectangle, which paint fills
 * in proportion to progress. The cancel button only asks the application to cancel.
 */
#include "mainwindow/ProgressView.h"

#include "app/InstallerFiles.h"
#include "app/StowportApplication.h"
#include "mainwindow/BuildIcons.h"

ProgressView::ProgressView()
{
    titleLabel.setText("Progress", juce::dontSendNotification);
    titleLabel.setJustificationType(juce::Justification::left);
    productLabel.setJustificationType(juce::Justification::left);
    fileLabel.setAlpha(0.45f);
    percentLabel.setJustificationType(juce::Justification::right);
    percentLabel.setAlpha(0.45f);

    cancelButton.styleFlags = pz::View::Components::Button::flatStyle;
    const auto icon = BuildIcons::cancelIcon();
    cancelButton.SetImage(icon.data, icon.size);
    cancelButton.onClick = []
    {
        // The application reports the end of the download, and the main component hides this view.
        if (auto* app = StowportApplication::getApp())
            app->cancelDownload();
    };

    for (auto* child : std::initializer_list<juce::Component*>{&titleLabel, &productLabel, &fileLabel,
                                                               &percentLabel, &cancelButton})
        addAndMakeVisible(child);
}

ProgressView::~ProgressView() = default;

juce::String ProgressView::percentText(float value)
{
    // Multiplies by 100 and rounds to no decimals, so 0.5 gives "50%"; the sign comes in through
    // %s.
    return juce::String::formatted("%.0f%s", static_cast<double>(value) * 100.0, "%");
}

void ProgressView::updateProgress(BuildInfo const& build, float value)
{
    productLabel.setText(StowportApplication::getProductName(build.clientId) + " " + build.displayVersion,
                         juce::dontSendNotification);

    // The same name the download is written under, so the label names the file the user will find.
    fileLabel.setText("Downloading " + pz::App::InstallerFiles::fileNameForUrl(build.downloadUrl),
                      juce::dontSendNotification);

    // Exact float comparison: a repeated report of the same fraction changes no label and causes
    // no repaint.
    if (value != progress)
    {
        progress = value;
        percentLabel.setText(percentText(value), juce::dontSendNotification);
        repaint();
    }

    resized();
}

void ProgressView::visibilityChanged()
{
    resized();
}

void ProgressView::paint(juce::Graphics& g)
{
    // At zero neither the track nor its fill is drawn, so a download that has not yet reported
    // shows no bar.
    if (progress == 0.0f)
        return;

    g.setColour(juce::Colours::white.withAlpha(static_cast<juce::uint8>(0x33)));
    g.fillRect(progressBarBounds);
    g.setColour(juce::Colours::white);
    g.fillRect(progressBarBounds.withWidth(progressBarBounds.getWidth() * progress));
}

void ProgressView::resized()
{
    using juce::jmax;
    using juce::jmin;

    const auto d = jmax(0, getWidth() - 24);
    auto rest = getHeight();
    auto y = 0;

    // Hands out the next slice of the height and moves y down; once rest is used up, later rows
    // get zero height at the bottom edge.
    const auto take = [&rest, &y](int wanted)
    {
        const auto taken = jmin(wanted, rest);
        const auto at = y;
        y += taken;
        rest -= taken;
        return std::pair{at, taken};
    };

    // A 16-pixel margin above the heading.
    take(16);

    const auto [titleY, titleH] = take(16);
    titleLabel.setBounds(12, titleY, d, titleH);

    take(12);

    const auto [rowY, rowH] = take(24);
    // The cancel button is 24 wide, narrowed along with the content; at width 300, d is 276, the
    // button sits at x 264 and the product label gets 252.
    const auto c = jmin(24, d);
    cancelButton.setBounds(12 + d - c, rowY, c, rowH);
    productLabel.setBounds(12, rowY, d - c, rowH);

    // A one-pixel line, 5 px in from each side of the content, centred in its row.
    const auto [barY, barH] = take(12);
    // With the rows above, the bar row starts at y 68 and is 12 high, so the line lies at y 73.5.
    progressBarBounds = {17.0f, static_cast<float>(barY) + static_cast<float>(barH - 1) / 2.0f,
                         static_cast<float>(jmax(0, d - 10)), 1.0f};

    const auto [fileY, fileH] = take(24);
    // An odd d gives the extra pixel to the percentage: d 275 splits into 137 and 138.
    fileLabel.setBounds(12, fileY, d / 2, fileH);
    percentLabel.setBounds(12 + d / 2, fileY, d - d / 2, fileH);
}
