// Pictures of the framework's widgets in the shared look, of dialogs with button bars and of the
// activity overlay, in the Dark scheme, saved under the build's test artefacts to be looked at, with
// probes on their flat fills.
#include "MouseDriver.h"
#include "WidgetTestSupport.h"
#include "view/Dialog.h"
#include "view/components/Button.h"
#include "view/components/ComboBox.h"
#include "view/components/Label.h"
#include "view/components/Panel.h"
#include "view/features/ActivityOverlay.h"
#include "view/features/ButtonBar.h"
#include "view/features/DialogContentView.h"
#include "view/features/ViewWithButtonBar.h"

#include <StowportBinaryData.h>

using namespace pz::View::Components;
using pz::Features::ActivityOverlay;
using pz::Features::ButtonBar;
using pz::Features::ButtonBarOptions;
using pz::Features::ViewWithButtonBar;
using pz::Features::PlixDialog::DialogContentView;
using pz::View::Dialog;
using pz::View::Presentation::PlixSharedLookAndFeel;
using stowport::test::pumpFor;
using stowport::test::pumpUntil;
using stowport::test::saveArtifact;
using stowport::test::snapshotOf;
using widgettest::closeTo;
using widgettest::hex;
using widgettest::Sheet;

namespace
{
// Fixture for the pictures below. It comes from the dark look-and-feel test base, whose lf member
// supplies every expected colour. It resets the button bar's shared cancel spacing when each test
// starts and again when it ends.
class DialogSnapshots : public widgettest::DarkLookAndFeelTest
{
protected:
    DialogSnapshots() { ButtonBar::resetCancelSpacing(); }
    ~DialogSnapshots() override
    {
        // Closes any popup menu a test left open, then resets the shared cancel spacing, so
        // neither carries over into the next test.
        juce::PopupMenu::dismissAllActiveMenus();
        ButtonBar::resetCancelSpacing();
    }
};

/** Pictures side by side on a neutral grey, 12 pixels apart. */
juce::Image sideBySide(const std::vector<juce::Image>& pictures)
{
    // Lays the pictures left to right with a 12-pixel gap before, between and after them, each
    // drawn 12 pixels from the top. Two 100×50 pictures give a 236×74 sheet (12+112+112 wide,
    // 50+24 high), and an empty list gives a bare 12×24 grey sheet.
    constexpr int gap = 12;
    int width = gap;
    int height = 0;
    for (const auto& p : pictures)
    {
        width += p.getWidth() + gap;
        height = juce::jmax(height, p.getHeight());
    }

    juce::Image sheet(juce::Image::ARGB, width, height + 2 * gap, true);
    juce::Graphics g(sheet);
    g.fillAll(juce::Colour(0xff808080));
    int x = gap;
    for (const auto& p : pictures)
    {
        g.drawImageAt(p, x, gap);
        x += p.getWidth() + gap;
    }
    return sheet;
}

/** The brightest pixel of the area: for text on a dark ground, the colour of the text. */
juce::Colour brightestIn(const juce::Image& image, juce::Rectangle<int> area)
{
    // Starts from a default colour, which is transparent black with brightness zero, so an empty
    // area or one with nothing brighter returns it. Because the comparison is strict, the first
    // pixel in row order wins a tie.
    juce::Colour brightest;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto p = image.getPixelAt(x, y);
                p.getPerceivedBrightness() > brightest.getPerceivedBrightness())
                brightest = p;
    return brightest;
}

// Returns the first showing desktop window whose runtime type name contains MenuWindow, or nullptr
// when there is none. This relies on the implementation's type names keeping the class name.
juce::Component* findMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent(i);
            c != nullptr && c->isShowing() && juce::String(typeid(*c).name()).contains("MenuWindow"))
            return c;

    return nullptr;
}

// Fills in the bar options that the tests vary. Help defaults to -1 and the title to off, and the
// buttons value is passed on unchanged.
ButtonBarOptions options(int buttons, bool noCancel, bool stacked, int help = -1, bool title = false)
{
    ButtonBarOptions o;
    o.buttons = buttons;
    o.noCancel = noCancel;
    o.stacked = stacked;
    o.helpCommandId = help;
    o.showTitle = title;
    return o;
}

/** Shows the view in a dialog, takes its picture and closes it again. */
juce::Image dialogPicture(std::shared_ptr<ViewWithButtonBar> view, const juce::String& title)
{
    // Reset for each dialog, because the pictures are taken one after another in a loop and each
    // should start from the same cancel spacing.
    ButtonBar::resetCancelSpacing();
    std::optional<int> completed;
    // The completion callback writes to this local, which is why the function waits for it before
    // returning.
    Dialog::showModalAsync(nullptr, title, view, false, nullptr, [&](int r) { completed = r; });

    // The dialog is found as the view's ancestor, so this relies on showModalAsync having already
    // placed the view inside it when it returns.
    auto* dialog = view->findParentComponentOfClass<Dialog>();
    // Returns an invalid image when no dialog is found or it never shows; callers assert on
    // isValid.
    if (dialog == nullptr || !pumpUntil([&] { return dialog->isShowing(); }))
        return {};

    // Runs the message loop for 100 ms before the capture, giving queued layout and paint work
    // time to happen.
    pumpFor(100);
    auto picture = snapshotOf(*dialog);
    // Cancel ends the modal state, and the next line waits until the callback has recorded the
    // result.
    dialog->exitModalState(Dialog::Cancel);
    pumpUntil([&] { return completed.has_value(); });
    return picture;
}
} // namespace

// Pops up a menu at the test window and checks its fill, frame and height. The menu has a header,
// a ticked item, a disabled item, a separator, a submenu, an item with a shortcut and one with an
// image.
TEST_F(DialogSnapshots, PopupMenu)
{
    // The window only gives the menu a place on screen; the menu is aimed 20 pixels in from the
    // window's top-left corner.
    widgettest::TestWindow window(420, 320);

    juce::PopupMenu older;
    older.addItem(20, "Corvel 4.1.2");
    older.addItem(21, "Corvel 4.0.9");

    juce::PopupMenu menu;
    menu.addSectionHeader("Channel");
    menu.addItem(1, "Production", true, true);
    menu.addItem(2, "Beta");
    menu.addItem(juce::PopupMenu::Item("Early access").setID(3).setEnabled(false));
    menu.addSeparator();
    menu.addSubMenu("Older builds", older);
    juce::PopupMenu::Item folder("Open download folder");
    folder.setID(4);
    folder.shortcutKeyDescription = "Ctrl+D";
    menu.addItem(folder);
    juce::PopupMenu::Item install("Install");
    install.setID(5);
    install.setImage(juce::Drawable::createFromImageData(StowportBinaryData::arrowdown_svg,
                                                         StowportBinaryData::arrowdown_svgSize));
    menu.addItem(std::move(install));

    const auto target = window.getScreenBounds().getTopLeft() + juce::Point<int>(20, 20);
    // "Beta" opens highlighted, as a combo box's current item does.
    menu.showMenuAsync(juce::PopupMenu::Options()
                           .withTargetScreenArea({target.x, target.y, 1, 1})
                           .withInitiallySelectedItem(2));

    // The menu window is made at once; it is pictured before anything on the desktop can close it.
    auto* menuWindow = findMenuWindow();
    // Without a menu window there is nothing to picture, so the test stops here.
    ASSERT_NE(menuWindow, nullptr);
    const auto image = snapshotOf(*menuWindow);
    saveArtifact(image, "popup-menu-dark.png");

    // Items are 28 high, separators 11, the header 42; the menu is filled with the menu colour and
    // framed in black.
    EXPECT_EQ(image.getPixelAt(image.getWidth() - 3, image.getHeight() / 2),
              lf.findColour(juce::PopupMenu::backgroundColourId))
        << hex(image.getPixelAt(image.getWidth() - 3, image.getHeight() / 2));
    // The leftmost column at half height must be opaque black, which is the frame.
    EXPECT_EQ(image.getPixelAt(0, image.getHeight() / 2).getARGB(), 0xff000000u);
    // One header, six items and one separator give 42 + 168 + 11 = 221, so the menu must be at
    // least that high.
    EXPECT_GE(image.getHeight(), 42 + 6 * 28 + 11);

    // Closes the menu and lets the close be processed before the window goes out of scope.
    juce::PopupMenu::dismissAllActiveMenus();
    pumpFor(100);
}

// Four labelled combo-box rows on a sheet: a selection, a prompt with nothing selected, a disabled
// box and the toolkit's own ComboBox. The picture is probed for the box fill, the panel colour and
// the text colours.
TEST_F(DialogSnapshots, ComboBoxes)
{
    Sheet sheet("Combo boxes");
    sheet.setSize(420, 250);

    // Owns the labels so that they live as long as the sheet they are added to.
    std::vector<std::unique_ptr<Label>> names;
    const auto addRow = [&](int row, const juce::String& name, juce::ComboBox& box)
    {
        auto& label = *names.emplace_back(std::make_unique<Label>(name));
        label.SetLabelClass(SecondaryLabel);
        label.setFont(juce::Font(12.0f));
        sheet.addAndMakeVisible(label);
        // Rows are 40 pixels apart starting at y 64, so the boxes span y 64–90, 104–130, 144–170
        // and 184–210. Labels start at x 24 and boxes run from x 180 to 380.
        label.setBounds(24, 64 + row * 40, 150, 26);
        sheet.addAndMakeVisible(box);
        box.setBounds(180, 64 + row * 40, 200, 26);
    };

    juce::ComboBox selected;
    selected.addItemList({"Production", "Beta", "Early access"}, 1);
    selected.setSelectedId(1, juce::dontSendNotification);

    juce::ComboBox prompt;
    prompt.addItemList({"Production", "Beta"}, 1);
    prompt.setTextWhenNothingSelected("Choose a channel");

    juce::ComboBox disabled;
    disabled.addItemList({"Beta"}, 1);
    disabled.setSelectedId(1, juce::dontSendNotification);
    disabled.setEnabled(false);

    ComboBox own;
    own.addItemList({"Corvel 4.2.1", "Corvel 4.1.2"}, 1);
    own.setSelectedId(1, juce::dontSendNotification);

    addRow(0, "Selected", selected);
    addRow(1, "Nothing selected", prompt);
    addRow(2, "Disabled", disabled);
    addRow(3, "Toolkit combo box", own);

    const auto image = snapshotOf(sheet);
    saveArtifact(image, "combo-boxes-dark.png");

    const auto panel = lf.findColour(Panel::backgroundColourId);
    const auto fill = panel.overlaidWith(lf.findColour(juce::ComboBox::backgroundColourId));
    // The point (185, 84) lies inside the first box, 5 pixels from its left edge and 20 from its
    // top. There the combo-box colour composited over the panel must match within 1.
    EXPECT_TRUE(closeTo(image.getPixelAt(185, 64 + 20), fill, 1)) << hex(image.getPixelAt(185, 84));
    // The sheet's corner shows the bare panel colour.
    EXPECT_EQ(image.getPixelAt(5, 5), panel);

    // Selected texts in the box's text colour, the prompt in the colour for nothing selected.
    const auto text = fill.overlaidWith(lf.findColour(juce::ComboBox::textColourId));
    // Each probed area starts 2 pixels inside a box's left and top edges. The first is row one,
    // the second the toolkit box in the last row, and the third the prompt row, which is checked
    // against the colour under the id given there. The disabled row is not probed.
    EXPECT_TRUE(closeTo(brightestIn(image, {182, 66, 120, 22}), text, 8))
        << hex(brightestIn(image, {182, 66, 120, 22}));
    EXPECT_TRUE(closeTo(brightestIn(image, {182, 186, 120, 22}), text, 8))
        << hex(brightestIn(image, {182, 186, 120, 22}));
    EXPECT_TRUE(
        closeTo(brightestIn(image, {182, 106, 120, 22}), fill.overlaidWith(lf.findColour(0x30000300)), 8))
        << hex(brightestIn(image, {182, 106, 120, 22}));
}

// Shows three dialogs with button bars: one with no Cancel, a titled one with Help, and one with
// stacked buttons. It saves them side by side, then probes the titled view's header and the first
// dialog's bar and frame.
TEST_F(DialogSnapshots, DialogsWithButtonBars)
{
    // The prompt shown when the program's own build must be replaced.
    auto options1 = options(5, true, false);
    // The three flags after the button value are buttons, noCancel and stacked, so this bar has no
    // Cancel.
    auto required = std::make_shared<ViewWithButtonBar>(
        options1,
        std::make_unique<DialogContentView>(
            "This build of Stowport has expired. Download the newest build to "
            "go on using it, or exit."),
        nullptr, juce::String());
    required->setButtonTitle(Dialog::Ok, "Download", {});
    required->setButtonTitle(Dialog::Custom1, "Exit", {});

    // A title header, Help and Cancel side by side.
    auto options2 = options(1, false, false, 1, true);
    auto titled = std::make_shared<ViewWithButtonBar>(
        options2,
        std::make_unique<DialogContentView>("Sign in with your account to see the builds of your products."),
        nullptr, "Sign In");

    // Stacked buttons with Cancel last.
    auto options3 = options(13, false, true);
    auto stacked = std::make_shared<ViewWithButtonBar>(
        options3, std::make_unique<DialogContentView>("How should this build be installed?"), nullptr,
        juce::String());
    stacked->setButtonTitle(Dialog::Ok, "Install now", {});
    stacked->setButtonTitle(Dialog::Custom1, "Download only", {});
    stacked->setButtonTitle(Dialog::Custom2, "Show in folder", {});

    std::vector<juce::Image> pictures;
    // An invalid picture stops the whole test at once, because the later probes read
    // pictures.front().
    for (auto& [view, title] : std::vector<std::pair<std::shared_ptr<ViewWithButtonBar>, juce::String>>{
             {required, "Update Required"}, {titled, "Sign In"}, {stacked, "Install"}})
    {
        const auto picture = dialogPicture(view, title);
        ASSERT_TRUE(picture.isValid()) << title;
        pictures.push_back(picture);
    }

    saveArtifact(sideBySide(pictures), "dialog-button-bar.png");

    // The header holds the title in the title class, at the left of its middle.
    EXPECT_EQ(titled->getTitleLabel().getText(), "Sign In");
    EXPECT_EQ(titled->getTitleLabel().getLabelClass(), TitleLabel);
    // The title label starts at x 10 and 5 pixels from the top; it is half the view's width and 40
    // high.
    EXPECT_EQ(titled->getTitleLabel().getBounds(), juce::Rectangle<int>(10, 5, titled->getWidth() / 2, 40));

    // The dialog's own fill shows in the line above the bar, the bar area in its own colour, and the
    // frame is the scheme's outline colour at alpha 0x33 over the fill.
    const auto& first = pictures.front();
    const auto background = lf.findColour(Dialog::dialogBackgroundColourId);
    const auto area = lf.findColour(ViewWithButtonBar::areaColourId);
    // The bar's top, taken in the view's coordinates, is the row the probes below use on the first
    // dialog's picture.
    const int barTop = required->getBarArea().getY();
    // At x 200, one row above the bar, the dialog background shows. At x 20, 5 rows into the bar,
    // the bar's area colour shows.
    EXPECT_EQ(first.getPixelAt(200, barTop - 1), background) << hex(first.getPixelAt(200, barTop - 1));
    EXPECT_EQ(first.getPixelAt(20, barTop + 5), area);
    const auto frame =
        area.overlaidWith(lf.getCurrentScheme().getUIColour(3).withAlpha(static_cast<juce::uint8>(0x33)));
    // The leftmost column is the frame: the scheme colour blended at alpha 0x33 over the area
    // colour, matched within 2.
    EXPECT_TRUE(closeTo(first.getPixelAt(0, barTop + 5), frame, 2)) << hex(first.getPixelAt(0, barTop + 5));
}

TEST_F(DialogSnapshots, Tooltip)
{
    // Draws a tooltip for a Download button by hand over the sheet's children, using the shared
    // look-and-feel's bounds and drawing calls. It keeps the bounds it drew in.
    class Scene : public Sheet
    {
    public:
        explicit Scene(PlixSharedLookAndFeel& shared) : Sheet("Tooltip"), lf(shared)
        {
            download.setButtonText("Download");
            addAndMakeVisible(download);
        }

        void resized() override
        {
            Sheet::resized();
            download.setBounds(24, 60, 120, 30);
        }

        void paintOverChildren(juce::Graphics& g) override
        {
            // The pointer is the button's centre, (84, 75), once resized has placed the 120×30
            // button at (24, 60).
            const auto pointer = download.getBounds().getCentre();
            // tip is only set while painting, so it stays empty until a snapshot has painted the
            // scene. The local bounds inset by 8 pixels are passed as the room the tip may use.
            tip = lf.getTooltipBounds(text, pointer, getLocalBounds().reduced(8));
            // The origin is moved to the tip's corner because drawTooltip takes only a width and
            // height. The saved state undoes that move afterwards.
            const juce::Graphics::ScopedSaveState saved(g);
            g.setOrigin(tip.getPosition());
            lf.drawTooltip(g, text, tip.getWidth(), tip.getHeight());
        }

        const juce::String text{"Downloads the newest build of this product into your downloads folder and "
                                "keeps it there until it is installed."};
        juce::Rectangle<int> tip;

    private:
        PlixSharedLookAndFeel& lf;
        Button download;
    };

    Scene scene(lf);
    scene.setSize(460, 200);
    const auto image = snapshotOf(scene);
    saveArtifact(image, "tooltip-dark.png");

    // A non-empty tip also shows that paintOverChildren ran during the snapshot.
    ASSERT_FALSE(scene.tip.isEmpty());
    // This limit is tighter than the 444 pixels that the inset 460-pixel scene would allow.
    EXPECT_LE(scene.tip.getWidth(), 420);
    // Three pixels in from the top-right corner, the tip's fill must be opaque white. Its left
    // edge at mid-height must be the outline colour over white.
    EXPECT_EQ(image.getPixelAt(scene.tip.getRight() - 3, scene.tip.getY() + 3).getARGB(), 0xffffffffu);
    const auto outline =
        juce::Colours::white.overlaidWith(lf.findColour(juce::TooltipWindow::outlineColourId));
    EXPECT_TRUE(closeTo(image.getPixelAt(scene.tip.getX(), scene.tip.getCentreY()), outline, 1));
}

// Puts an activity overlay over a sheet that holds a status label and two buttons, and lets it
// run. It then checks the dimmed panel, the white message and the ink where the spinner is drawn.
TEST_F(DialogSnapshots, ActivityOverlayOverAPanel)
{
    widgettest::TestWindow window(460, 260);
    Sheet sheet("Builds");
    sheet.setBounds(window.getLocalBounds());
    window.addAndMakeVisible(sheet);

    Label status("Checked 2 minutes ago", SecondaryLabel);
    status.setBounds(24, 60, 240, 20);
    sheet.addAndMakeVisible(status);
    Button download("Download");
    download.setBounds(24, 200, 120, 30);
    sheet.addAndMakeVisible(download);
    Button cancel(CancelButton);
    cancel.setBounds(156, 200, 120, 30);
    sheet.addAndMakeVisible(cancel);

    ActivityOverlay overlay("Looking for Internet...");
    overlay.setBounds(sheet.getLocalBounds());
    sheet.addChildComponent(overlay);
    overlay.start();
    // Gives the started overlay 350 ms of message-loop time before the picture is taken.
    pumpFor(350);

    const auto image = snapshotOf(sheet);
    saveArtifact(image, "activity-overlay.png");

    const auto panel = lf.findColour(Panel::backgroundColourId);
    // The dimming is expected as half-alpha black over the panel. The point (440, 100) is clear of
    // the label and the buttons.
    const auto covered = panel.overlaidWith(juce::Colour(0x80000000));
    EXPECT_TRUE(closeTo(image.getPixelAt(440, 100), covered, 1)) << hex(image.getPixelAt(440, 100));

    // The message in white below the spinner, and the spinner drawn in the middle.
    const auto brightest = brightestIn(image, {0, 150, 460, 20});
    EXPECT_TRUE(closeTo(brightest, juce::Colours::white, 2)) << hex(brightest);
    // A 30×30 square centred on (230, 130), the sheet's middle, must hold something that differs
    // from the dimmed panel.
    EXPECT_FALSE(widgettest::inkBounds(image, {215, 115, 30, 30}, covered).isEmpty());

    // After stop, the overlay's spinner must report that it no longer spins.
    overlay.stop();
    EXPECT_FALSE(overlay.getSpinner().isSpinning());
}
