// A version row on its own: what it shows for an installed version, a size, a release date and a
// download's state, what its buttons and its menu offer, and how it lays itself out.

#include "BuildsHost.h"
#include "RowSupport.h"

#include "harness/AppUnderTest.h"
#include "mainwindow/BuildIcons.h"
#include "mainwindow/VersionItem.h"
#include "view/WidgetTestSupport.h"
#include "view/presentation/DrawableTint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>

using stowport::test::BuildInfo;
using stowport::test::ClientId;
using stowport::test::makeBuild;
using stowport::test::placeInstaller;
using stowport::test::setInstalledVersion;
using widgettest::sameImages;

namespace
{
// Each test gets a fresh dark look and feel and application under test. Rows are built on their
// own and are not in any builds list. `look` is declared before `app`, so it is constructed first
// and destroyed last, and it outlives the application's windows.
class VersionRowTest : public ::testing::Test
{
protected:
    // Clears the application's `viewOverride` before any row exists, so every row in these tests
    // is made with it null.
    VersionRowTest() { app->viewOverride = nullptr; }

    // Rows look for their installers in this folder; the check on `installerFile` further down
    // relies on it.
    juce::File downloadFolder() { return app->getInstallerDownloadFolder(); }

    // The row is owned here, not by a list. `setBounds` runs its layout at the given width and 50
    // pixels high. The 8-pixel margins leave a 34-pixel inner height, and the default width of 700
    // is the one the layout test measures.
    std::unique_ptr<VersionItem> makeRow(const BuildInfo& build, int width = 700)
    {
        auto row = std::make_unique<VersionItem>(build);
        row->setBounds(0, 0, width, 50);
        return row;
    }

    stowport::test::DarkDefaultLookAndFeel look;
    stowport::test::AppUnderTest app;
};

TEST_F(VersionRowTest, InstalledVersionDecidesStateStatusAndInstalledLine)
{
    // An empty `installed` removes the product's version record, so no version is installed. An
    // empty `build` gives the build no version.
    struct Case
    {
        const char* installed;
        const char* build;
        ClientBuildCache::InstallationState state;
        const char* action;
        const char* tooltip;
        const char* installedLine; // empty: no line
        bool statusIcon;
    };

    // The line follows a plain comparison of the texts, the state the four numbers.
    const Case cases[] = {
        {"2.1.0.5", "2.1.0.5", ClientBuildCache::SameInstalled, "Up To Date", "Latest Product Installed", "",
         true},
        {"2.1.0.4", "2.1.0.5", ClientBuildCache::OlderInstalled, "Update", "Update Available", "2.1.0.4",
         true},
        {"9.0.0.0", "10.0.0.0", ClientBuildCache::OlderInstalled, "Update", "Update Available", "", true},
        {"2.1.0.05", "2.1.0.5", ClientBuildCache::NewerInstalled, "Up To Date", "Latest Product Installed",
         "2.1.0.05", true},
        {"2.2.0.0", "2.1.9.9", ClientBuildCache::NewerInstalled, "Up To Date", "Latest Product Installed", "",
         true},
        {"", "2.1.0.5", ClientBuildCache::NotInstalled, "Install", "Not Installed", "", false},
        {"2.1.0.5", "", ClientBuildCache::NotInstalled, "Install", "Not Installed", "", false},
    };

    for (const auto& c : cases)
    {
        const auto label = juce::String(c.installed) + " vs " + c.build;
        // Written before the row is built, so the row made for this case sees this case's record
        // and not the previous case's.
        setInstalledVersion(ClientId::Pennic, c.installed);
        auto row = makeRow(makeBuild(c.build));

        EXPECT_EQ(row->installationState, c.state) << label;
        EXPECT_EQ(stowport::test::actionOf(*row), c.action) << label;
        EXPECT_EQ(row->getTooltip(), c.tooltip) << label;
        // The icon's visibility and its drawable go together: both are present for any installed
        // version and both are absent when the row is not installed.
        EXPECT_EQ(row->statusIcon.isVisible(), c.statusIcon) << label;
        EXPECT_EQ(row->statusIcon.drawable != nullptr, c.statusIcon) << label;

        // A line is expected only when there is an installed version and the case names one.
        const bool line =
            juce::String(c.installed).isNotEmpty() && juce::String(c.installedLine).isNotEmpty();
        EXPECT_EQ(row->installedVersionLabel.isVisible(), line) << label;
        if (line)
        {
            EXPECT_EQ(row->installedVersionLabel.getText(), c.installedLine) << label;
            // The alpha is allowed one 8-bit step, 1/255, of difference.
            EXPECT_NEAR(row->installedVersionLabel.getAlpha(), 0.7f, 1.0f / 255.0f) << label;
            EXPECT_EQ(row->installedVersionLabel.getTooltip(), "Installed Version") << label;
            // The name takes the top half of the 34-pixel inner height, the line the rest.
            EXPECT_EQ(row->nameLabel.getBounds(), juce::Rectangle<int>(44, 8, 265, 17)) << label;
            // Name from 8 to 25, a 2-pixel gap, then the line from 27 to 42, which is the bottom
            // of the 34-pixel inner area.
            EXPECT_EQ(row->installedVersionLabel.getBounds(), juce::Rectangle<int>(44, 27, 265, 15)) << label;
        }
        else
        {
            // With no line, the name fills the whole inner height of 34 from y 8.
            EXPECT_EQ(row->nameLabel.getBounds(), juce::Rectangle<int>(44, 8, 265, 34)) << label;
        }

        // Only the download captions have a tooltip built from the caption, for example "Download
        // And Update".
        if (juce::String(c.action) == "Install" || juce::String(c.action) == "Update")
        {
            EXPECT_EQ(row->actionButton.getTooltip(), "Download And " + juce::String(c.action)) << label;
        }
    }
}

TEST_F(VersionRowTest, StatusIconsAreTintedByState)
{
    // One build, two installed records: the older record tints the icon with one value, the same
    // version with another.
    setInstalledVersion(ClientId::Pennic, "2.1.0.4");
    auto older = makeRow(makeBuild("2.1.0.5"));
    ASSERT_NE(older->statusIcon.drawable, nullptr);
    EXPECT_EQ(pz::View::Presentation::DrawableTint::rememberedColour(*older->statusIcon.drawable).getARGB(),
              0xffffd618u);

    setInstalledVersion(ClientId::Pennic, "2.1.0.5");
    auto same = makeRow(makeBuild("2.1.0.5"));
    ASSERT_NE(same->statusIcon.drawable, nullptr);
    EXPECT_EQ(pz::View::Presentation::DrawableTint::rememberedColour(*same->statusIcon.drawable).getARGB(),
              0xff35e081u);
    // The up-to-date label's text uses the same value as the same-installed icon's tint.
    EXPECT_EQ(same->upToDateLabel.findColour(juce::Label::textColourId).getARGB(), 0xff35e081u);
}

// Sizes show as whole megabytes, cut down rather than rounded: 1,048,575 bytes is "0 MB" and 10
// MiB plus 5 bytes is "10 MB". The label is hidden, with empty text, for zero, for negatives and
// for sizes as large as 2^41 bytes, while 5 GiB still shows as "5120 MB".
TEST_F(VersionRowTest, SizeShowsWholeMegabytesAndNothingForImpossibleSizes)
{
    struct Case
    {
        std::int64_t bytes;
        const char* text; // empty: hidden
    };

    const Case cases[] = {
        {0, ""},
        {1, "0 MB"},
        {1048575, "0 MB"},
        {1048576, "1 MB"},
        {10 * 1048576 + 5, "10 MB"},
        {5368709120, "5120 MB"},
        {-1, ""},
        {-5368709120, ""},
        {std::int64_t(1) << 41, ""},
        {std::numeric_limits<std::int64_t>::max(), ""},
    };

    for (const auto& c : cases)
    {
        // The size goes in as the build's `downloadSize`.
        auto row = makeRow(makeBuild("1.0.0.1", ClientId::Pennic, c.bytes));
        EXPECT_EQ(row->sizeLabel.isVisible(), juce::String(c.text).isNotEmpty()) << c.bytes;
        EXPECT_EQ(row->sizeLabel.getText(), c.text) << c.bytes;
        // The tooltip is set even when the label is hidden.
        EXPECT_EQ(row->sizeLabel.getTooltip(), "File download size") << c.bytes;
    }
}

// The caption follows the installed state: "Install" with nothing installed, "Update" with an
// older version. The tooltip follows the status. `Download` and `RunInstaller` hide the button
// behind "Up To Date" once the same or a newer version is installed. Cancel and waiting show
// whatever is installed. The values 4 and 7 are not among the listed statuses, and they hide both
// the button and the label.
TEST_F(VersionRowTest, ButtonStatusDecidesCaptionTooltipImageAndUpToDateLabel)
{
    using S = VersionItem::ButtonStatus;

    struct Case
    {
        const char* installed; // the build is 2.1.0.5
        // An `int` rather than a `ButtonStatus`, so the cases can hold values the enum does not
        // list.
        int status;
        bool buttonVisible;
        const char* caption;
        const char* tooltip;
        bool image;
        bool upToDate;
    };

    const Case cases[] = {
        {"", S::Download, true, "Install", "Download And Install", false, false},
        {"2.1.0.4", S::Download, true, "Update", "Download And Update", false, false},
        {"", S::RunInstaller, true, "Install", "Run Installer", false, false},
        {"2.1.0.4", S::RunInstaller, true, "Update", "Run Installer", false, false},
        {"2.1.0.5", S::Download, false, nullptr, nullptr, false, true},
        {"2.1.0.6", S::RunInstaller, false, nullptr, nullptr, false, true},
        {"", S::CancelDownload, true, "", "Cancel Download", true, false},
        {"2.1.0.5", S::CancelDownload, true, "", "Cancel Download", true, false},
        {"", S::Waiting, true, "Waiting...", "Waiting to Download", false, false},
        {"2.1.0.6", S::Waiting, true, "Waiting...", "Waiting to Download", false, false},
        {"", 4, false, nullptr, nullptr, false, false},
        {"2.1.0.5", 7, false, nullptr, nullptr, false, false},
    };

    for (const auto& c : cases)
    {
        const auto label = juce::String(c.installed) + " / " + juce::String(c.status);
        setInstalledVersion(ClientId::Pennic, c.installed);
        auto row = makeRow(makeBuild("2.1.0.5"));

        row->setButtonStatus(static_cast<S>(c.status));
        EXPECT_EQ(row->actionButton.isVisible(), c.buttonVisible) << label;
        EXPECT_EQ(row->upToDateLabel.isVisible(), c.upToDate) << label;
        // The status icon follows the row's own `showStatusIcon` flag whatever the button status
        // is.
        EXPECT_EQ(row->statusIcon.isVisible(), row->showStatusIcon) << label;

        // Caption, tooltip and image are only checked when the button is shown.
        if (c.buttonVisible)
        {
            EXPECT_EQ(row->actionButton.getButtonText(), c.caption) << label;
            EXPECT_EQ(row->actionButton.getTooltip(), c.tooltip) << label;
            EXPECT_EQ(row->actionButton.showImage, c.image) << label;
            // The `showImage` flag and the presence of an image agree: only the cancel status has
            // both.
            EXPECT_EQ(row->actionButton.getImage() != nullptr, c.image) << label;
        }
    }
}

// An installer on disk is offered to run only when it is a file of exactly the catalogue's size.
// The caption stays "Install" either way; only the tooltip changes to "Run Installer".
TEST_F(VersionRowTest, ACompleteInstallerOnDiskIsOfferedToRun)
{
    struct Case
    {
        const char* name;
        std::int64_t catalogueSize;
        std::int64_t sizeOnDisk; // < 0: a folder in its place; 0: nothing there
        bool offered;
    };

    const Case cases[] = {
        {"nothing there", 749, 0, false},
        {"complete", 749, 749, true},
        {"shorter than the catalogue says", 749, 700, false},
        {"a folder of that name", 749, -1, false},
        // A file with no size to check it by may be an older build's: the build is downloaded again.
        {"catalogue without a size", 0, 123, false},
    };

    // Files are not deleted between cases, so each case gets its own name ("case0.sh", "case1.sh"
    // and so on). Otherwise the 749-byte file from the "complete" case would be found by the cases
    // after it.
    int index = 0;
    for (const auto& c : cases)
    {
        auto build =
            makeBuild("2.1.0.5", ClientId::Pennic, c.catalogueSize, "case" + juce::String(index++) + ".sh");
        // Zero places nothing. A negative size puts a directory under the installer's name instead
        // of a file.
        if (c.sizeOnDisk > 0)
            placeInstaller(downloadFolder(), build, c.sizeOnDisk);
        else if (c.sizeOnDisk < 0)
            downloadFolder().getChildFile(build.downloadUrl.getFileName()).createDirectory();

        auto row = makeRow(build);
        EXPECT_EQ(row->installerExists(), c.offered) << c.name;
        EXPECT_EQ(row->actionButton.getTooltip(), c.offered ? "Run Installer" : "Download And Install")
            << c.name;
        EXPECT_EQ(row->actionButton.getButtonText(), "Install") << c.name;
        // The expected installer path is in the download folder in every case, even when nothing
        // is there.
        EXPECT_EQ(row->installerFile.getParentDirectory(), downloadFolder()) << c.name;
    }
}

TEST_F(VersionRowTest, TheInstallerIsFoundByTheNameTheDownloadIsWrittenUnder)
{
    // 749 bytes is `makeBuild`'s default size, so the file written below counts as complete.
    auto build = makeBuild("2.1.0.5");
    // The file name is taken from the address's path, still escaped: "Pennic%20Setup.sh", without
    // the query or the fragment.
    build.downloadUrl = juce::URL("http://127.0.0.1:9/assets/Pennic%20Setup.sh?signature=abc#top");
    // Written by hand rather than with `placeInstaller`, which unescapes the name to "Pennic
    // Setup.sh" and would not match.
    const auto file = downloadFolder().getChildFile("Pennic%20Setup.sh");
    file.getParentDirectory().createDirectory();
    juce::MemoryBlock bytes(749, true);
    file.replaceWithData(bytes.getData(), bytes.getSize());

    auto row = makeRow(build);
    EXPECT_TRUE(row->installerExists());
    EXPECT_EQ(row->installerFile, file);

    // An address that names no file gives no installer and nothing to download to.
    build.downloadUrl = juce::URL("http://127.0.0.1:9/assets/..");
    auto nameless = makeRow(build);
    EXPECT_FALSE(nameless->installerExists());
    EXPECT_TRUE(nameless->installerFile.getFullPathName().isEmpty());
    // With no file name there is nothing to download to, so starting the installation queues
    // nothing.
    nameless->beginInstallation();
    EXPECT_TRUE(app->downloadQueue.empty());
}

TEST_F(VersionRowTest, AQueuedBuildWaitsAndASecondClickTakesItOutOfTheQueue)
{
    const auto build = makeBuild("2.1.0.5");
    const auto other = makeBuild("2.1.0.6");
    const auto target = downloadFolder().getChildFile("setup-2.1.0.5.sh");

    // The queue is compared by path, ignoring case.
    app->downloadQueue.emplace_back(other, downloadFolder().getChildFile("setup-2.1.0.6.sh"));
    // Upper-casing and then restoring the extension gives "SETUP-2.1.0.5.sh", the same path as
    // `target` except for case.
    app->downloadQueue.emplace_back(
        build, downloadFolder().getChildFile(target.getFileName().toUpperCase().replace(".SH", ".sh")));
    app->downloadQueue.emplace_back(build, target);

    auto row = makeRow(build);
    EXPECT_EQ(stowport::test::actionOf(*row), "Waiting...");
    EXPECT_EQ(row->actionButton.getTooltip(), "Waiting to Download");

    // The click handler is called directly; no mouse event is needed.
    ASSERT_TRUE(row->actionButton.onClick != nullptr);
    row->actionButton.onClick();
    EXPECT_EQ(stowport::test::actionOf(*row), "Install");
    EXPECT_EQ(row->actionButton.getTooltip(), "Download And Install");
    // Only the other build's entry is left, so both entries for this build were taken out: the
    // exact path and the upper-cased one.
    ASSERT_EQ(app->downloadQueue.size(), 1u);
    EXPECT_EQ(app->downloadQueue.front().first.uuid, other.uuid);
}

// The menu always has two items. Item 3 is the install action and is always enabled; its text is
// "Reinstall" for the same version, and otherwise "Install" or "Update" when the installer is on
// disk and "Download And …" when it is not. A newer installed version still gets "Update". Item 2
// shows the installer's location and is enabled only when the file is there.
TEST_F(VersionRowTest, MenuOffersWhatTheStateAndTheInstallerAllow)
{
    struct Case
    {
        const char* installed; // the build is 2.1.0.5
        bool onDisk;
        const char* first;
    };

    const Case cases[] = {
        {"2.1.0.5", true, "Reinstall"}, {"2.1.0.5", false, "Reinstall"},
        {"", true, "Install"},          {"", false, "Download And Install"},
        {"2.1.0.4", true, "Update"},    {"2.1.0.4", false, "Download And Update"},
        {"2.2.0.0", true, "Update"},    {"2.2.0.0", false, "Download And Update"},
    };

    for (const auto& c : cases)
    {
        const auto label = juce::String(c.installed) + (c.onDisk ? " on disk" : " not on disk");
        setInstalledVersion(ClientId::Pennic, c.installed);
        const auto build = makeBuild("2.1.0.5");
        // The file is placed at the build's own size, so it is complete. In the cases without a
        // file it is deleted again, which keeps the same build and name in every case.
        const auto file = placeInstaller(downloadFolder(), build, 749);
        if (!c.onDisk)
            file.deleteFile();

        auto row = makeRow(build);
        auto menu = row->createKebabMenu();
        std::vector<std::tuple<int, juce::String, bool>> items;
        // Collects each item's id, text and enabled flag so that whole items can be compared at
        // once.
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            items.emplace_back(it.getItem().itemID, it.getItem().text, it.getItem().isEnabled);

        ASSERT_EQ(items.size(), 2u) << label;
        EXPECT_EQ(items[0], std::make_tuple(3, juce::String(c.first), true)) << label;
        EXPECT_EQ(items[1], std::make_tuple(2, juce::String("Show Installer Location"), c.onDisk)) << label;
    }
}

TEST_F(VersionRowTest, ReleaseDateTooltipIsInLocalTime)
{
    const auto* previous = std::getenv("TZ");
    // Copied into a string because a later `setenv` may change or replace the string `getenv`
    // returned.
    const std::string saved = previous != nullptr ? previous : "";

    // Ten hours east of UTC: late on the 4th in UTC is the 5th there.
    ::setenv("TZ", "XST-10", 1);
    ::tzset();

    auto build = makeBuild("2.1.0.5");
    // `juce::Time` months count from 0, so month 2 is March. 20:30 UTC on 4 March is 06:30 on 5
    // March ten hours east, which gives "5 Mar 2024".
    build.releaseDate = juce::Time(2024, 2, 4, 20, 30, 0, 0, false);
    auto row = makeRow(build);
    EXPECT_TRUE(row->hasReleaseDate);
    EXPECT_EQ(row->versionLabel.getTooltip(), "Released 5 Mar 2024");

    // Month 11 is December. 09:00 UTC is 19:00 local on the same 31 December.
    build.releaseDate = juce::Time(2023, 11, 31, 9, 0, 0, 0, false);
    EXPECT_EQ(makeRow(build)->versionLabel.getTooltip(), "Released 31 Dec 2023");

    // A default `juce::Time` is taken as no release date, so the version label gets no tooltip.
    build.releaseDate = juce::Time();
    auto undated = makeRow(build);
    EXPECT_FALSE(undated->hasReleaseDate);
    EXPECT_TRUE(undated->versionLabel.getTooltip().isEmpty());

    // Only `EXPECT` checks come before this, so it always runs and the zone is restored whether
    // the test passes or fails.
    if (previous != nullptr)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TEST_F(VersionRowTest, NamesAndIconsOfProductsAndAddOns)
{
    auto product = makeRow(makeBuild("2.1.0.5", ClientId::Pennic));
    EXPECT_EQ(product->nameLabel.getText(), "Brevant Pennic");
    EXPECT_EQ(product->versionLabel.getText(), "2.1.0.5");
    ASSERT_NE(product->productIcon.drawable, nullptr);

    auto addOn = makeBuild("4.0.2.11", ClientId::Pennic);
    // For add-ons the row takes its product from `itemKey` and rewrites the build's `clientId`, as
    // the check below shows.
    addOn.updateType = stowport::test::UpdateType::AddOns;
    addOn.itemKey = pz::Features::UpdateManager::getClientKey(ClientId::PennicMembership);
    auto blue = makeRow(addOn);
    EXPECT_EQ(blue->buildInfo.clientId, ClientId::PennicMembership);
    ASSERT_NE(blue->productIcon.drawable, nullptr);
    EXPECT_EQ(pz::View::Presentation::DrawableTint::rememberedColour(*blue->productIcon.drawable).getARGB(),
              0xff33affeu);

    addOn.itemKey = pz::Features::UpdateManager::getClientKey(ClientId::Ostinel);
    auto named = makeRow(addOn);
    EXPECT_EQ(named->buildInfo.clientId, ClientId::Ostinel);
    EXPECT_EQ(named->nameLabel.getText(), "Brevant Ostinel");
    EXPECT_EQ(pz::View::Presentation::DrawableTint::rememberedColour(*named->productIcon.drawable).getARGB(),
              0xffff8626u);

    // A key the product table lacks: no product, no name; the display version stands in.
    addOn.itemKey = "mysteryPack";
    auto unknown = makeRow(addOn);
    EXPECT_EQ(unknown->buildInfo.clientId, ClientId::None);
    // `makeBuild` set the display version to "4.0.2", the text up to the last dot, and that text
    // becomes the name.
    EXPECT_EQ(unknown->nameLabel.getText(), addOn.displayVersion);
    // The unknown add-on's icon gets the same tint value as Ostinel's.
    EXPECT_EQ(
        pz::View::Presentation::DrawableTint::rememberedColour(*unknown->productIcon.drawable).getARGB(),
        0xffff8626u);

    // The add-on's own installed version decides its state.
    setInstalledVersion(ClientId::Ostinel, "4.0.2.11");
    // The add-on was made as a Pennic build, yet Ostinel's record decides its state, because the
    // key now names Ostinel.
    addOn.itemKey = pz::Features::UpdateManager::getClientKey(ClientId::Ostinel);
    EXPECT_EQ(makeRow(addOn)->installationState, ClientBuildCache::SameInstalled);
}

/** The artwork drawn into a square image of the given size on a mid-grey ground. */
juce::Image drawnAt(const juce::Drawable& artwork, int size)
{
    // The image starts transparent and is then filled with grey. Drawing on a solid ground makes
    // any difference in coverage or alpha show up in the red, green and blue values compared
    // later.
    juce::Image image(juce::Image::ARGB, size, size, true);
    juce::Graphics g(image);
    g.fillAll(juce::Colours::grey);
    // `centred` keeps the artwork's aspect ratio and centres it in the square.
    artwork.drawWithin(g, {0.0f, 0.0f, float(size), float(size)}, juce::RectanglePlacement::centred, 1.0f);
    return image;
}

bool hasVisibleStroke(const juce::Component& node)
{
    // True for any shape whose stroke has a thickness and a visible fill. The children are
    // searched depth-first, so a stroke anywhere in the tree counts.
    if (auto* shape = dynamic_cast<const juce::DrawableShape*>(&node);
        shape != nullptr && shape->getStrokeType().getStrokeThickness() > 0.0f &&
        !shape->getStrokeFill().isInvisible())
        return true;
    for (auto* child : node.getChildren())
        if (hasVisibleStroke(*child))
            return true;
    return false;
}

// Each copy must have no stroke left, no child components, the same drawable bounds and the same
// tint as the parsed artwork. Drawn at 28 and 96 pixels, it must match the parsed artwork within 2
// of 255 on every colour channel.
TEST(BuildIconCopies, PaintTheArtworkAsParsedWithTheStrokesAsFilledOutlines)
{
    struct Case
    {
        const char* name;
        BuildIcons::Resource resource;
        std::optional<juce::Colour> tint;
    };
    const Case cases[] = {
        {"ring icon", BuildIcons::productIcon(ClientId::Pennic, false), {}},
        {"wave icon with round caps", BuildIcons::productIcon(ClientId::Corvel, false), {}},
        {"filled bars", BuildIcons::productIcon(ClientId::Ostinel, false), {}},
        {"tinted add-on piece", BuildIcons::productIcon(ClientId::Pennic, true), juce::Colour(0xff33affe)},
        {"cancel ring and cross", BuildIcons::cancelIcon(), juce::Colour(0xffe0e0e0)},
        {"three dots", BuildIcons::kebabIcon(), {}},
        {"installed tick, even-odd", BuildIcons::installedIcon(), juce::Colour(VersionItem::upToDateArgb)},
        {"update triangle, even-odd", BuildIcons::updateAvailableIcon(),
         juce::Colour(VersionItem::updateAvailableArgb)},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto parsed = juce::Drawable::createFromImageData(c.resource.data, c.resource.size);
        ASSERT_NE(parsed, nullptr);
        // The parsed reference is tinted the same way as the copy, so the pixel comparison
        // measures only the outlining.
        if (c.tint)
            pz::View::Presentation::DrawableTint::apply(*parsed, *c.tint);

        // Twice: the second copy comes from the kept outlined artwork.
        for (int round = 0; round < 2; ++round)
        {
            const auto copy = BuildIcons::copyOf(c.resource, c.tint);
            ASSERT_NE(copy, nullptr);
            EXPECT_FALSE(hasVisibleStroke(*copy));
            // Plain filled artwork is copied as one component, whatever its number of shapes.
            EXPECT_EQ(copy->getNumChildComponents(), 0);
            if (c.tint)
            {
                EXPECT_EQ(pz::View::Presentation::DrawableTint::rememberedColour(*copy), *c.tint);
            }

            EXPECT_EQ(copy->getDrawableBounds(), parsed->getDrawableBounds());
            // 28 is the product icon's width in the row layout; 96 makes small outline errors
            // large enough to exceed the bound.
            for (const int size : {28, 96})
            {
                const auto expected = drawnAt(*parsed, size);
                const auto actual = drawnAt(*copy, size);
                // `worst` holds the largest channel difference over the whole image. Alpha is not
                // compared; the grey ground folds it into the colour values.
                int worst = 0;
                for (int y = 0; y < size; ++y)
                    for (int x = 0; x < size; ++x)
                    {
                        const auto a = expected.getPixelAt(x, y), b = actual.getPixelAt(x, y);
                        worst = std::max({worst, std::abs(a.getRed() - b.getRed()),
                                          std::abs(a.getGreen() - b.getGreen()),
                                          std::abs(a.getBlue() - b.getBlue())});
                    }
                EXPECT_LE(worst, 2) << "at " << size << " px";
            }
        }
    }
}

TEST(BuildIconCopies, RecolouringOneCopyLeavesTheOthersAsTheyWere)
{
    // Two copies of one tinted add-on icon. Recolouring the first must not reach the second or any
    // later copy, so the copies must not share their fills.
    const auto resource = BuildIcons::productIcon(ClientId::Pennic, true);
    const juce::Colour blue(0xff33affe), orange(0xffff8626);
    auto first = BuildIcons::copyOf(resource, blue);
    auto second = BuildIcons::copyOf(resource, blue);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const auto before = drawnAt(*second, 32);

    EXPECT_TRUE(pz::View::Presentation::DrawableTint::apply(*first, orange));
    // `false` because recolouring to orange has already left nothing blue to replace.
    EXPECT_FALSE(first->replaceColour(blue, orange)); // nothing of that colour is left

    EXPECT_TRUE(sameImages(drawnAt(*second, 32), before));
    EXPECT_FALSE(sameImages(drawnAt(*first, 32), before));
    // A fresh copy still draws as before, so the stored artwork it is made from was not changed.
    EXPECT_TRUE(sameImages(drawnAt(*BuildIcons::copyOf(resource, blue), 32), before));

    // A copy of the recoloured copy keeps its colour.
    EXPECT_TRUE(sameImages(drawnAt(*first->createCopy(), 32), drawnAt(*first, 32)));
}

// Buttons are placed from the right edge. At width 700: the kebab at 700−8−24 = 668, a 4-pixel
// gap, the status icon at 668−4−13 = 651, and the 72-pixel action button at 651−4−72 = 575. Each
// is centred at y (50−24)/2 = 13. The columns run from the left: the 28-pixel icon at 8, then
// name, version and size across 44 to 575, which is 531 pixels split 265, 133 and 133.
TEST_F(VersionRowTest, LayoutTakesTheButtonsFromTheRightAndTheColumnsFromTheLeft)
{
    auto wide = makeRow(makeBuild("2.1.0.5"), 700);
    EXPECT_EQ(wide->kebabButton.getBounds(), juce::Rectangle<int>(668, 13, 24, 24));
    EXPECT_EQ(wide->statusIcon.getBounds(), juce::Rectangle<int>(651, 13, 13, 24));
    EXPECT_EQ(wide->actionButton.getBounds(), juce::Rectangle<int>(575, 13, 72, 24));
    EXPECT_EQ(wide->upToDateLabel.getBounds(), wide->actionButton.getBounds());
    EXPECT_EQ(wide->productIcon.getBounds(), juce::Rectangle<int>(8, 8, 28, 34));
    EXPECT_EQ(wide->nameLabel.getBounds(), juce::Rectangle<int>(44, 8, 265, 34));
    EXPECT_EQ(wide->versionLabel.getBounds(), juce::Rectangle<int>(309, 8, 133, 34));
    EXPECT_EQ(wide->sizeLabel.getBounds(), juce::Rectangle<int>(442, 8, 133, 34));

    // At width 100 the action button shrinks to the 39 pixels left between the margin at 8 and 47,
    // and every column gets zero width.
    auto narrow = makeRow(makeBuild("2.1.0.5"), 100);
    EXPECT_EQ(narrow->kebabButton.getBounds(), juce::Rectangle<int>(68, 13, 24, 24));
    EXPECT_EQ(narrow->statusIcon.getBounds(), juce::Rectangle<int>(51, 13, 13, 24));
    EXPECT_EQ(narrow->actionButton.getBounds(), juce::Rectangle<int>(8, 13, 39, 24));
    for (auto* child : std::initializer_list<juce::Component*>{&narrow->productIcon, &narrow->nameLabel,
                                                               &narrow->versionLabel, &narrow->sizeLabel})
        EXPECT_EQ(child->getWidth(), 0);

    // Smaller than its margins: nothing gets a negative size, and the band keeps its 24 pixels.
    narrow->setBounds(0, 0, 10, 10);
    // The inner height of 10−16 clamps to 0 at y 8. The 24-pixel band centred there starts at 8−12
    // = −4.
    EXPECT_EQ(narrow->actionButton.getBounds(), juce::Rectangle<int>(8, -4, 0, 24));
    EXPECT_EQ(narrow->nameLabel.getHeight(), 0);
}

// Each report carries a download's id, and the row acts only on reports whose id is its build's. A
// default `juce::Uuid` is newly generated, so it never matches.
TEST_F(VersionRowTest, DownloadReportsOfItsOwnBuildMoveTheRow)
{
    const auto build = makeBuild("2.1.0.5");
    auto row = makeRow(build);

    // Reports of other builds change nothing.
    row->onDownloadStarted(juce::Uuid());
    row->onDownloadProgress(juce::Uuid(), 0.5f);
    row->onDownloadEnded(juce::Uuid(), true);
    EXPECT_EQ(stowport::test::actionOf(*row), "Install");
    EXPECT_EQ(row->progress, 0.0f);

    row->onDownloadStarted(build.uuid);
    EXPECT_EQ(stowport::test::actionOf(*row), "<cancel>");
    EXPECT_EQ(row->actionButton.getTooltip(), "Cancel Download");
    EXPECT_EQ(row->progress, 0.0f);

    row->onDownloadProgress(build.uuid, 0.5f);
    EXPECT_EQ(row->progress, 0.5f);

    // A refresh while the download runs keeps the cancel button.
    row->refreshVersionStatus();
    EXPECT_EQ(stowport::test::actionOf(*row), "<cancel>");

    // The bar covers half of the 72-pixel button, over its face.
    const auto image = row->createComponentSnapshot(row->getLocalBounds(), true, 1.0f);
    EXPECT_EQ(row->actionButton.progress, 0.5f);
    const auto button = row->actionButton.getBounds();
    // Sampled 2 pixels above the button's bottom so the caption does not affect the brightness.
    const auto y = button.getBottom() - 2; // below the caption
    const auto brightness = [&](int x) { return image.getPixelAt(button.getX() + x, y).getBrightness(); };
    // The bar's side is brighter by more than 0.1. Pixel 34 matches pixel 20 and pixel 38 matches
    // pixel 52, so the edge lies between 34 and 38, around half of 72, which is 36.
    EXPECT_GT(brightness(20), brightness(52) + 0.1f);
    EXPECT_NEAR(brightness(34), brightness(20), 0.02f);
    EXPECT_NEAR(brightness(38), brightness(52), 0.02f);

    // A download that ended without a complete installer: offered again, the bar gone.
    const auto leftover = placeInstaller(downloadFolder(), build, 100);
    row->onDownloadEnded(build.uuid, false);
    EXPECT_EQ(stowport::test::actionOf(*row), "Install");
    EXPECT_EQ(row->actionButton.getTooltip(), "Download And Install");
    EXPECT_EQ(row->progress, 0.0f);
    EXPECT_EQ(row->actionButton.progress, 0.0f);
    // The row deletes the leftover and does not start the installer.
    EXPECT_FALSE(leftover.exists());
    EXPECT_FALSE(app->installerProcess.isRunning());
}

TEST_F(VersionRowTest, ACancelledDownloadDeletesWhatItLeftAndOffersTheDownloadAgain)
{
    setInstalledVersion(ClientId::Pennic, "2.1.0.4");
    const auto build = makeBuild("2.1.0.5");
    auto row = makeRow(build);
    row->onDownloadStarted(build.uuid);
    row->onDownloadProgress(build.uuid, 0.3f);
    // A complete 749-byte file, placed after the download started, is still deleted when the
    // download ends this way.
    const auto file = placeInstaller(downloadFolder(), build, 749);

    row->onDownloadEnded(build.uuid, true);
    EXPECT_EQ(stowport::test::actionOf(*row), "Update");
    EXPECT_EQ(row->actionButton.getTooltip(), "Download And Update");
    EXPECT_FALSE(row->actionButton.showImage);
    EXPECT_FALSE(file.exists());
    EXPECT_EQ(row->progress, 0.0f);
}
} // namespace
