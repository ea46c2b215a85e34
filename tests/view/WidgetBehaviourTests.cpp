/*
 * Drives the program's widgets with simulated mouse input inside test windows, using the dark
 * look-and-feel fixture, and checks their callbacks, states, layout, cursors and a few drawn
 * pixels. Each test makes its own TestWindow and widgets on the stack, so widgets declared after
 * the window are destroyed before it. Some widgets react through the message loop, such as
 * repaints, bubble timeouts and hover exits after deletion. Those tests pump with pumpFor or
 * pumpUntil and a time limit rather than checking at once.
 */
#include "MouseDriver.h"
#include "WidgetTestSupport.h"
#include "view/PlixComponentT.h"
#include "view/WindowStyle.h"
#include "view/components/BubbleMessage.h"
#include "view/components/Button.h"
#include "view/components/FlowLayoutPanelEx.h"
#include "view/components/Label.h"
#include "view/components/ToggleSwitch.h"
#include "view/utils/GetMainWindow.h"
#include "view/utils/MouseListener.h"

using namespace pz::View::Components;
using stowport::test::pumpFor;
using stowport::test::pumpUntil;
using widgettest::TestWindow;

namespace
{
class WidgetBehaviour : public widgettest::DarkLookAndFeelTest
{
protected:
    widgettest::MouseDriver mouse;
};

constexpr auto left = juce::ModifierKeys::leftButtonModifier;
constexpr auto right = juce::ModifierKeys::rightButtonModifier;
} // namespace

TEST_F(WidgetBehaviour, AClickRunsTheHandlersOnceWithItsModifiers)
{
    TestWindow window(300, 200);
    Button button("Download");
    button.setBounds(20, 20, 100, 30);
    window.addAndMakeVisible(button);

    int clicks = 0;
    juce::ModifierKeys seen;
    button.onClick = [&] { ++clicks; };
    button.onClickWithModifiers = [&](const juce::ModifierKeys& mods) { seen = mods; };

    // A shift-click must run onClick exactly once and hand shift to onClickWithModifiers.
    mouse.click(button, {50.0f, 15.0f}, left, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(seen.isShiftDown());

    // Pressed on the button, dragged off and released elsewhere: no click.
    mouse.move(button, {50.0f, 15.0f});
    mouse.press(button, {50.0f, 15.0f});
    // The release lands far outside the 100 × 30 button, so the press is abandoned: no click and
    // no toggle.
    mouse.drag(button, {250.0f, 150.0f});
    mouse.release(button, {250.0f, 150.0f});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button.getToggleState());
}

TEST_F(WidgetBehaviour, IconPresetsToggleOnClickAndShowTheirToggledImage)
{
    TestWindow window(300, 200);
    Button disclosure(DisclosureButton);
    disclosure.setBounds(20, 20, 30, 30);
    window.addAndMakeVisible(disclosure);
    Button plain("Plain");
    plain.setBounds(100, 20, 80, 30);
    window.addAndMakeVisible(plain);

    ASSERT_TRUE(disclosure.getImage() != nullptr);
    ASSERT_TRUE(disclosure.getToggledImage() != nullptr);
    EXPECT_EQ(disclosure.getShownImage().get(), disclosure.getImage().get());
    // The preset brings both images and a 10-pixel icon, and it shows the normal image while off.
    EXPECT_FLOAT_EQ(disclosure.iconSize, 10.0f);

    mouse.click(disclosure, {15.0f, 15.0f});
    EXPECT_TRUE(disclosure.getToggleState());
    EXPECT_EQ(disclosure.getShownImage().get(), disclosure.getToggledImage().get());

    mouse.click(disclosure, {15.0f, 15.0f});
    EXPECT_FALSE(disclosure.getToggleState());

    // A plain text button does not toggle on click.
    mouse.click(plain, {40.0f, 15.0f});
    EXPECT_FALSE(plain.getToggleState());
}

TEST_F(WidgetBehaviour, TheCornerHotSpotNeverClicksTheButton)
{
    struct Row
    {
        const char* what;
        juce::Point<float> at;
        juce::ModifierKeys::Flags button;
        bool withCornerHandler;
        int clicks;
        int cornerReleases;
    };

    // The corner square of a 100 x 30 button spans x 94 to 99 and y 24 to 29, both ends open.
    const Row rows[]{
        {"inside the corner", {97.0f, 27.0f}, left, true, 0, 1},
        {"just outside it", {93.0f, 27.0f}, left, true, 1, 0},
        {"its last column", {98.4f, 28.4f}, left, true, 0, 1},
        {"a right click anywhere", {50.0f, 15.0f}, right, true, 0, 1},
        {"inside, nobody listening", {97.0f, 27.0f}, left, false, 0, 0},
    };

    for (const auto& row : rows)
    {
        TestWindow window(300, 200);
        Button button("Options");
        button.buttonType = CornerHotSpotButton;
        button.setBounds(20, 20, 100, 30);
        window.addAndMakeVisible(button);

        int clicks = 0;
        int cornerReleases = 0;
        button.onClick = [&] { ++clicks; };
        if (row.withCornerHandler)
            button.onCornerMouseUp = [&](const juce::MouseEvent&) { ++cornerReleases; };

        mouse.click(button, row.at, row.button);

        EXPECT_EQ(clicks, row.clicks) << row.what;
        EXPECT_EQ(cornerReleases, row.cornerReleases) << row.what;
    }
}

TEST_F(WidgetBehaviour, AHandlerMayDeleteItsOwnButton)
{
    TestWindow window(300, 200);
    auto button = std::make_unique<Button>("Remove");
    button->setBounds(20, 20, 100, 30);
    window.addAndMakeVisible(*button);

    int clicks = 0;
    int calledAfterDeletion = 0;
    button->onClick = [&]
    {
        ++clicks;
        // Resetting the pointer deletes the button in the middle of its own click dispatch.
        button.reset();
    };
    button->onClickWithModifiers = [&](const juce::ModifierKeys&) { ++calledAfterDeletion; };

    // Point (70, 35) in the window is (50, 15) inside the button.
    mouse.click(window, {70.0f, 35.0f});

    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button, nullptr);
    // The modifier handler must not run once onClick has deleted the button.
    EXPECT_EQ(calledAfterDeletion, 0);

    // The window goes on working.
    mouse.click(window, {70.0f, 35.0f});
    // A second click hits bare window, and pumping lets pending messages run while the deleted
    // button is gone.
    pumpFor(50);
}

TEST_F(WidgetBehaviour, SettingTheSameClassAgainDoesNotRepaint)
{
    class CountingButton : public Button
    {
    public:
        using Button::Button;
        void paintButton(juce::Graphics& g, bool over, bool down) override
        {
            ++paints;
            Button::paintButton(g, over, down);
        }
        int paints = 0;
    };

    TestWindow window(300, 200);
    CountingButton button(SignInButton);
    button.setBounds(20, 20, 100, 30);
    window.addAndMakeVisible(button);
    ASSERT_TRUE(pumpUntil([&] { return button.paints > 0; }, 3000));

    // Let the first paints settle.
    int settled = -1;
    // The loop pumps in 200-unit steps until one step adds no paint, so the later counts start
    // from quiet.
    while (settled != button.paints)
    {
        settled = button.paints;
        pumpFor(200);
    }

    button.paints = 0;
    // Setting the class it already has causes no repaint and keeps the text "Sign In".
    button.SetClass(SignInButton);
    pumpFor(300);
    EXPECT_EQ(button.paints, 0);
    EXPECT_EQ(button.getButtonText(), "Sign In");

    // A different class repaints and changes the text to "Cancel".
    button.SetClass(CancelButton);
    EXPECT_TRUE(pumpUntil([&] { return button.paints > 0; }, 3000));
    EXPECT_EQ(button.getButtonText(), "Cancel");
}

TEST_F(WidgetBehaviour, TheSwitchStaysCentredAtItsSizeAndToggles)
{
    TestWindow window(300, 200);
    ToggleSwitch toggle;
    EXPECT_EQ(toggle.getBounds(), juce::Rectangle<int>(0, 0, 38, 22));
    EXPECT_EQ(toggle.findColour(Button::backgroundOnColourId).getARGB(), 0xff33affeu);
    EXPECT_TRUE(toggle.getImage() == nullptr);

    toggle.setBounds(0, 0, 100, 40);
    // A larger bounds request re-centres the fixed 38 × 22 switch: (100 - 38) / 2 = 31 and (40 -
    // 22) / 2 = 9.
    EXPECT_EQ(toggle.getBounds(), juce::Rectangle<int>(31, 9, 38, 22));

    toggle.setSwitchSize(26, 16);
    // A new switch size keeps the top-left at (31, 9) rather than re-centring within the earlier
    // 100 × 40.
    EXPECT_EQ(toggle.getBounds(), juce::Rectangle<int>(31, 9, 26, 16));

    // A switch keeps no image.
    toggle.SetImage(widgettest::squareIcon());
    EXPECT_TRUE(toggle.getImage() == nullptr);

    window.addAndMakeVisible(toggle);
    // Point (13, 8) is the centre of the 26 × 16 switch.
    mouse.click(toggle, {13.0f, 8.0f});
    EXPECT_TRUE(toggle.getToggleState());
    mouse.click(toggle, {13.0f, 8.0f});
    EXPECT_FALSE(toggle.getToggleState());
}

TEST_F(WidgetBehaviour, ImagesAreCopiesAndNullKeepsTheImage)
{
    auto shared = widgettest::squareIcon();
    Button button;
    button.SetImage(shared);
    ASSERT_TRUE(button.getImage() != nullptr);
    // The button holds its own copy, not the shared drawable passed in.
    EXPECT_NE(button.getImage().get(), shared.get());

    const auto* before = button.getImage().get();
    // A null image leaves the current copy in place.
    button.SetImage(std::shared_ptr<juce::Drawable>());
    EXPECT_EQ(button.getImage().get(), before);

    // With only the normal image, it shows in both states.
    button.setToggleState(true, juce::dontSendNotification);
    EXPECT_EQ(button.getShownImage().get(), before);
}

TEST_F(WidgetBehaviour, TheAccessibilityRoleFollowsTheButtonType)
{
    TestWindow window(300, 200);
    Button toggle("Show beta");
    // The button type is set after construction and decides the accessibility role.
    toggle.buttonType = ToggleButtonType;
    toggle.setBounds(20, 20, 100, 30);
    Button plain("Refresh");
    plain.setTitle("Refresh the list");
    plain.setBounds(20, 60, 100, 30);
    window.addAndMakeVisible(toggle);
    window.addAndMakeVisible(plain);

    auto* toggleHandler = toggle.getAccessibilityHandler();
    auto* plainHandler = plain.getAccessibilityHandler();
    ASSERT_NE(toggleHandler, nullptr);
    ASSERT_NE(plainHandler, nullptr);

    EXPECT_EQ(toggleHandler->getRole(), juce::AccessibilityRole::toggleButton);
    EXPECT_EQ(toggleHandler->getTitle(), "Show beta");
    EXPECT_EQ(plainHandler->getRole(), juce::AccessibilityRole::button);
    // An explicit title overrides the button text; otherwise the text serves as the title.
    EXPECT_EQ(plainHandler->getTitle(), "Refresh the list");
    EXPECT_FALSE(plainHandler->getActions().contains(juce::AccessibilityActionType::press));
}

TEST_F(WidgetBehaviour, AnEditableLabelShowsTheTextCursorUnderTheMouse)
{
    TestWindow window(300, 200);
    Label label("Name");
    // Editing on double-click only; hovering must still show the I-beam.
    label.setEditable(false, true);
    label.setBounds(20, 20, 120, 24);
    window.addAndMakeVisible(label);

    mouse.move(label, {10.0f, 10.0f});
    EXPECT_TRUE(label.getMouseCursor() == juce::MouseCursor::IBeamCursor);

    mouse.move(window, {250.0f, 150.0f});
    // After the mouse leaves, the label gives the cursor back to its parent.
    EXPECT_TRUE(label.getMouseCursor() == juce::MouseCursor::ParentCursor);
}

TEST_F(WidgetBehaviour, ALabelBeingEditedShowsItsEditingColoursAndNoText)
{
    TestWindow window(300, 200);
    Label label("Some text");
    label.setBounds(20, 20, 100, 20);
    label.setEditable(true);
    window.addAndMakeVisible(label);

    label.showEditor();
    ASSERT_TRUE(label.isBeingEdited());
    // The editor matches the label's text position: zero indents and the same justification.
    EXPECT_EQ(label.getCurrentTextEditor()->getLeftIndent(), 0);
    EXPECT_EQ(label.getCurrentTextEditor()->getTopIndent(), 0);
    EXPECT_EQ(label.getCurrentTextEditor()->getJustificationType().getFlags(),
              label.getJustificationType().getFlags());

    const auto image = widgettest::paintInto(
        100, 20,
        [&](juce::Graphics& g) { static_cast<const Label::LookAndFeelMethods&>(lf).drawLabel(g, label); });
    const auto editingBackground = juce::Colour(0xff747474);
    EXPECT_EQ(image.getPixelAt(50, 10), editingBackground);
    // The inner area, two pixels in from each edge, must hold no ink other than the editing
    // background, so the label's own text is not drawn under the editor.
    EXPECT_TRUE(widgettest::inkBounds(image, {2, 2, 96, 16}, editingBackground).isEmpty());
    label.hideEditor(true);
}

TEST_F(WidgetBehaviour, ABubbleIsShownAtItsTargetAndGoesOnAClick)
{
    TestWindow window(400, 300);
    Button target("Sign In");
    target.setBounds(150, 200, 100, 30);
    window.addAndMakeVisible(target);

    BubbleMessage bubble;
    window.addChildComponent(bubble);
    juce::AttributedString text;
    text.append("Enter your password.", juce::Font(13.0f), juce::Colours::black);
    bubble.showAt(&target, text, 0, true, false);

    EXPECT_TRUE(bubble.isVisible());
    EXPECT_EQ(bubble.getTextLayout().getNumLines(), 1);
    // The bubble must not cover the centre of its target.
    EXPECT_FALSE(bubble.getBounds().contains(target.getBounds().getCentre()));

    mouse.click(window, {20.0f, 20.0f});
    // A click elsewhere in the window hides the bubble, which may happen through the message loop.
    EXPECT_TRUE(pumpUntil([&] { return !bubble.isVisible(); }, 3000));
}

TEST_F(WidgetBehaviour, ABubbleGoesWhenItsTimeIsUp)
{
    TestWindow window(400, 300);
    Button target("Sign In");
    target.setBounds(150, 200, 100, 30);
    window.addAndMakeVisible(target);

    BubbleMessage bubble;
    window.addChildComponent(bubble);
    juce::AttributedString text;
    text.append("Checking...", juce::Font(13.0f), juce::Colours::black);
    // With a nonzero third argument, the bubble hides itself without any input.
    bubble.showAt(&target, text, 300, false, false);

    EXPECT_TRUE(bubble.isVisible());
    EXPECT_TRUE(pumpUntil([&] { return !bubble.isVisible(); }, 5000));
}

TEST_F(WidgetBehaviour, AWrappedBubbleTextSitsOnePixelLower)
{
    TestWindow window(600, 300);
    // The lambda lays out a bubble at a fixed rectangle, paints its content at its own content
    // size, and returns the first ink row with the line count.
    const auto firstInkRow = [&](const juce::String& message)
    {
        BubbleMessage bubble;
        window.addChildComponent(bubble);
        juce::AttributedString text;
        text.append(message, juce::Font(13.0f), juce::Colours::black);
        bubble.showAt(juce::Rectangle<int>(300, 250, 10, 10), text, 0, false, false);

        int width = 0;
        int height = 0;
        bubble.getContentSize(width, height);
        const auto image = widgettest::paintInto(
            width, height, [&](juce::Graphics& g) { bubble.paintContent(g, width, height); });
        // The bubble is removed from the window before the local goes out of scope.
        window.removeChildComponent(&bubble);
        return std::pair{widgettest::inkBounds(image, image.getBounds(), {}).getY(),
                         bubble.getTextLayout().getNumLines()};
    };

    const auto [oneLineTop, oneLine] = firstInkRow("Short");
    const auto [twoLinesTop, lines] =
        firstInkRow("A message long enough to be laid out over two balanced lines in the bubble's text area");

    EXPECT_EQ(oneLine, 1);
    EXPECT_GE(lines, 2);
    // Wrapped text starts exactly one pixel below single-line text.
    EXPECT_EQ(twoLinesTop, oneLineTop + 1);
}

namespace
{
class HoverRow : public juce::Component, public pz::View::Utils::MouseListener
{
public:
    // The row registers the tracker on itself, and true makes its children count as part of it, as
    // the test below shows.
    HoverRow() : pz::View::Utils::MouseListener(*this, true)
    {
        button.setBounds(150, 5, 40, 30);
        addAndMakeVisible(button);
    }

    void onMouseListenerMouseEnter() override { ++enters; }
    void onMouseListenerMouseExit() override { ++exits; }

    Button button{"Get"};
    int enters = 0;
    int exits = 0;
};
} // namespace

TEST_F(WidgetBehaviour, TheHoverTrackerCountsTheRowAndItsChildrenAsOne)
{
    TestWindow window(300, 200);
    HoverRow row;
    row.setBounds(10, 100, 200, 40);
    window.addAndMakeVisible(row);

    // Point (50, 120) in the window is (40, 20) in the row, which is an enter.
    mouse.move(window, {50.0f, 120.0f});
    EXPECT_EQ(row.enters, 1);
    EXPECT_TRUE(row.isMouseOverWatched());

    // In row coordinates this is (160, 20), inside the button's 150 to 190 span, so no exit is
    // reported.
    mouse.move(window, {170.0f, 120.0f}); // onto the child button
    EXPECT_EQ(row.exits, 0);
    EXPECT_TRUE(row.isMouseOverWatched());

    mouse.move(window, {250.0f, 20.0f}); // off both
    EXPECT_EQ(row.exits, 1);
    EXPECT_EQ(row.enters, 1);
    EXPECT_FALSE(row.isMouseOverWatched());
}

TEST_F(WidgetBehaviour, TheHoverTrackerReportsTheExitWhenItsComponentGoes)
{
    class Tracker : public pz::View::Utils::MouseListener
    {
    public:
        using MouseListener::MouseListener;
        void onMouseListenerMouseExit() override { ++exits; }
        int exits = 0;
    };

    TestWindow window(300, 200);
    auto watched = std::make_unique<juce::Component>();
    watched->setBounds(10, 10, 100, 100);
    window.addAndMakeVisible(*watched);
    // This tracker watches the component alone, without its children.
    Tracker tracker(*watched, false);

    mouse.move(window, {50.0f, 50.0f});
    ASSERT_TRUE(tracker.isMouseOverWatched());

    watched.reset();
    // The exit is reported through the message loop after the watched component is deleted while
    // the mouse is over it.
    EXPECT_TRUE(pumpUntil([&] { return tracker.exits == 1; }, 3000));
    EXPECT_FALSE(tracker.isMouseOverWatched());
}

TEST_F(WidgetBehaviour, TheMainWindowIsTheFirstDocumentWindowThatIsNoPopup)
{
    class Dialog : public juce::DocumentWindow
    {
    public:
        Dialog() : DocumentWindow("Dialog", juce::Colours::darkgrey, closeButton, false)
        {
            setSize(200, 100);
        }
        int getDesktopWindowStyleFlags() const override
        {
            // The popup flag marks this window as one the main-window lookup must skip.
            return DocumentWindow::getDesktopWindowStyleFlags() | pz::View::WindowStyle::popup;
        }
    };

    EXPECT_EQ(pz::View::Utils::GetMainWindow(), nullptr);

    TestWindow plain(100, 100);
    Dialog earlierDialog;
    earlierDialog.addToDesktop();
    // A document window on the desktop with the popup flag does not count, even though it came
    // first.
    EXPECT_EQ(pz::View::Utils::GetMainWindow(), nullptr);

    juce::DocumentWindow main("Main", juce::Colours::black, juce::DocumentWindow::allButtons, false);
    main.setBounds(100, 100, 300, 200);
    main.addToDesktop();
    main.setVisible(true);

    Dialog laterDialog;
    laterDialog.addToDesktop();
    laterDialog.setVisible(true);
    laterDialog.toFront(true);

    // The later popup brought to the front does not change the answer; the first non-popup
    // document window wins.
    EXPECT_EQ(pz::View::Utils::GetMainWindow(), &main);
}

TEST_F(WidgetBehaviour, AFlowPanelLaysOutWhenFirstShownAndForgetsChildrenThatGo)
{
    TestWindow window(300, 200);
    FlowLayoutPanelEx panel;
    panel.setBounds(0, 0, 100, 150);

    auto doomed = std::make_unique<pz::View::PlixComponentT<juce::Component>>();
    juce::Component removed, kept;
    doomed->setSize(10, 20);
    kept.setBounds(5, 5, 30, 20);
    panel.AddComponent(*doomed, pz::View::Enums::LayoutHint::Fill);
    panel.AddComponent(removed, pz::View::Enums::LayoutHint::Fill);
    panel.AddComponent(kept, pz::View::Enums::LayoutHint::Fixed);
    // Adding a component does not lay it out: the Fixed child keeps its bounds until the panel is
    // first shown.
    EXPECT_EQ(kept.getBounds(), juce::Rectangle<int>(5, 5, 30, 20));

    window.addAndMakeVisible(panel);
    EXPECT_TRUE(panel.isInitialised());
    // The numbers fit a 2-pixel gap around each child. (150 - 20 - 4 × 2) / 2 = 61 per Fill child,
    // so they sit at 2 to 63 and 65 to 126, with the Fixed child at 128 to 148.
    EXPECT_EQ(doomed->getBounds(), juce::Rectangle<int>(0, 2, 100, 61));
    EXPECT_EQ(kept.getBounds(), juce::Rectangle<int>(0, 128, 100, 20));

    doomed.reset();
    panel.removeChildComponent(&removed);

    // Both the deleted child and the removed child lose their hints; only the Fixed child's
    // remains, and it moves up to y 2.
    EXPECT_EQ(panel.getNumHints(), 1u);
    EXPECT_EQ(kept.getBounds(), juce::Rectangle<int>(0, 2, 100, 20));

    panel.AddComponent(removed, pz::View::Enums::LayoutHint::Fixed);
    // Re-adding a forgotten child records the new hint, not the old one.
    EXPECT_EQ(panel.getHint(removed), pz::View::Enums::LayoutHint::Fixed);
}
