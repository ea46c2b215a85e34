// The progress view: its texts, the percentage's rounding, the bar, the layout and the cancel button.

#include "BuildsHost.h"
#include "RowSupport.h"

#include "harness/AppUnderTest.h"
#include "mainwindow/ProgressView.h"

#include <gtest/gtest.h>

using stowport::test::makeBuild;

namespace
{
/** Counts the application's download reports. */
class CountingView : public MainView
{
public:
    void setLoginStatus(bool, bool) override {}
    void setInternetStatus(bool) override {}
    void showActivitySpinner(bool) override {}
    void updateDownloadStatus(pz::Features::UpdateManager::BuildInfo const&, DownloadStatus status, float,
                              bool cancelled) override
    {
        // Only an Ended report with the cancel flag set is counted.
        if (status == DownloadStatus::Ended && cancelled)
            ++cancelledEnds;
    }
    void setClientTabs(std::vector<pz::Features::UpdateManager::ClientId> const&) override {}
    juce::Component* getMessageParent() override { return nullptr; }

    // The number of cancelled Ended reports seen so far.
    int cancelledEnds = 0;
};

class ProgressViewTest : public ::testing::Test
{
protected:
    // Routing the app's view to the counting view lets the cancel button's reports reach it; 300 x
    // 114 matches the band's size in the main window.
    ProgressViewTest()
    {
        app->viewOverride = &counting;
        view.setBounds(0, 0, 300, 114);
    }

    // Members are built in order and destroyed in reverse, so the view goes first, before the app
    // and the counting view it reports to.
    stowport::test::DarkDefaultLookAndFeel look;
    CountingView counting;
    stowport::test::AppUnderTest app;
    ProgressView view;
};

TEST_F(ProgressViewTest, PercentageRoundsToTheNearestWholePercent)
{
    // Worked rounding: 0.996 gives 99.6, shown as 100%; 0.994 gives 99.4, shown as 99%; 0.0049
    // gives 0.49, shown as 0%; 0.006 gives 0.6, shown as 1%.
    const std::pair<float, const char*> cases[] = {
        {1.0f, "100%"}, {0.996f, "100%"}, {0.994f, "99%"}, {0.42f, "42%"},
        {0.5f, "50%"},  {0.0049f, "0%"},  {0.006f, "1%"},
    };

    const auto build = makeBuild("2.1.0.5");
    for (const auto& [progress, text] : cases)
    {
        view.updateProgress(build, progress);
        EXPECT_EQ(view.percentLabel.getText(), text) << progress;
        // The stored progress keeps the exact value, not the rounded one.
        EXPECT_EQ(view.progress, progress);
    }
}

TEST_F(ProgressViewTest, ShowsProductVersionAndTheFileTheDownloadIsWrittenTo)
{
    auto build = makeBuild("2.1.0.5");
    build.displayVersion = "2.1";
    // The file label takes the URL path's last segment, still percent-encoded and without the
    // query.
    build.downloadUrl = juce::URL("http://127.0.0.1:9/assets/Pennic%20Setup.sh?signature=abc");

    view.updateProgress(build, 0.25f);
    EXPECT_EQ(view.titleLabel.getText(), "Progress");
    EXPECT_EQ(view.productLabel.getText(), "Brevant Pennic 2.1");
    EXPECT_EQ(view.fileLabel.getText(), "Downloading Pennic%20Setup.sh");
    // Both labels are drawn at 45% alpha; the tolerance is one 8-bit step.
    EXPECT_NEAR(view.fileLabel.getAlpha(), 0.45f, 1.0f / 255.0f);
    EXPECT_NEAR(view.percentLabel.getAlpha(), 0.45f, 1.0f / 255.0f);

    // A product without a name leaves its part empty.
    build.clientId = pz::Features::UpdateManager::ClientId::None;
    view.updateProgress(build, 0.25f);
    // With no product name, the leading space before the display version remains.
    EXPECT_EQ(view.productLabel.getText(), " 2.1");
}

TEST_F(ProgressViewTest, TheSameProgressAgainLeavesThePercentageAlone)
{
    const auto first = makeBuild("2.1.0.5");
    view.updateProgress(first, 0.3f);
    // The label is overwritten so the test can tell whether a later update with the same progress
    // rewrites it.
    view.percentLabel.setText("untouched", juce::dontSendNotification);

    const auto second = makeBuild("3.0.0.1", pz::Features::UpdateManager::ClientId::Corvel);
    view.updateProgress(second, 0.3f);
    // The percentage is left alone, but the product and file labels still follow the new build.
    EXPECT_EQ(view.percentLabel.getText(), "untouched");
    EXPECT_EQ(view.productLabel.getText(), "Brevant Corvel 3.0.0");
    EXPECT_EQ(view.fileLabel.getText(), "Downloading setup-3.0.0.1.sh");
}

TEST_F(ProgressViewTest, LayoutStacksHeadingProductBarAndFileRow)
{
    view.setBounds(0, 0, 300, 200);
    // Worked layout at 300 wide: 12-pixel margins leave 276; the 24-square cancel button ends at
    // 288; the product label gets 276 - 24 = 252; the bar is inset 5 more on each side, spanning
    // 17 to 283 at y 73.5; the file and percent labels split 276 into 138 each.
    EXPECT_EQ(view.titleLabel.getBounds(), juce::Rectangle<int>(12, 16, 276, 16));
    EXPECT_EQ(view.cancelButton.getBounds(), juce::Rectangle<int>(264, 44, 24, 24));
    EXPECT_EQ(view.productLabel.getBounds(), juce::Rectangle<int>(12, 44, 252, 24));
    EXPECT_EQ(view.progressBarBounds, juce::Rectangle<float>(17.0f, 73.5f, 266.0f, 1.0f));
    EXPECT_EQ(view.fileLabel.getBounds(), juce::Rectangle<int>(12, 80, 138, 24));
    EXPECT_EQ(view.percentLabel.getBounds(), juce::Rectangle<int>(150, 80, 138, 24));

    // Narrower than its margins: every child and the bar get no width.
    view.setBounds(0, 0, 20, 200);
    for (auto* child : std::initializer_list<juce::Component*>{
             &view.titleLabel, &view.productLabel, &view.cancelButton, &view.fileLabel, &view.percentLabel})
        EXPECT_EQ(child->getWidth(), 0);
    EXPECT_EQ(view.progressBarBounds.getWidth(), 0.0f);

    // Too low for all rows: the lower ones shrink or vanish, the bar stays one pixel high.
    view.setBounds(0, 0, 300, 50);
    // At 50 high the product row starting at 44 keeps only 6 rows, while the bar stays 1 high.
    EXPECT_EQ(view.productLabel.getBounds(), juce::Rectangle<int>(12, 44, 252, 6));
    EXPECT_EQ(view.progressBarBounds.getHeight(), 1.0f);
    EXPECT_EQ(view.fileLabel.getHeight(), 0);
}

TEST_F(ProgressViewTest, TheBarShowsTheShareDownloaded)
{
    view.setBounds(0, 0, 300, 114);
    // The whole view is painted over black, so the bar's track stands out as brighter than the
    // ground.
    const auto probe = [this](float progress)
    {
        view.updateProgress(makeBuild("2.1.0.5"), progress);
        juce::Image image(juce::Image::ARGB, 300, 114, true);
        {
            juce::Graphics g(image);
            g.fillAll(juce::Colours::black);
            view.paintEntireComponent(g, false);
        }
        return image;
    };

    // The one-pixel line lies across rows 73 and 74, half in each.
    const auto half = probe(0.5f);
    // At 0.5 the fill ends at 17 + 266 × 0.5 = 150, so x 100 is filled and x 250 is track.
    const auto track = half.getPixelAt(250, 73).getBrightness();
    const auto filled = half.getPixelAt(100, 73).getBrightness();
    EXPECT_GT(filled, track + 0.2f);
    EXPECT_GT(track, 0.05f);
    EXPECT_NEAR(half.getPixelAt(148, 73).getBrightness(), filled, 0.02f); // 17 + 133 = 150 is the end
    EXPECT_NEAR(half.getPixelAt(152, 73).getBrightness(), track, 0.02f);

    // Nothing at all before the first progress.
    ProgressView fresh;
    fresh.setBounds(0, 0, 300, 114);
    juce::Image empty(juce::Image::ARGB, 300, 114, true);
    {
        juce::Graphics g(empty);
        // Only the view's own paint runs, onto a transparent image, without any progress set.
        fresh.paint(g);
    }
    EXPECT_EQ(empty.getPixelAt(100, 73).getAlpha(), 0);
}

TEST_F(ProgressViewTest, CancelStopsTheDownloadOncePerClick)
{
    view.updateProgress(makeBuild("2.1.0.5"), 0.5f);
    ASSERT_TRUE(view.cancelButton.onClick != nullptr);
    // Each click sends one cancelled Ended report, so two clicks count two.
    view.cancelButton.onClick();
    EXPECT_EQ(counting.cancelledEnds, 1);
    view.cancelButton.onClick();
    EXPECT_EQ(counting.cancelledEnds, 2);
    // The cancel button shows an image and no text.
    EXPECT_TRUE(view.cancelButton.getButtonText().isEmpty());
    EXPECT_NE(view.cancelButton.getImage(), nullptr);
}
} // namespace
