// Dialogs, the toolkit window, the combo box under the mouse and the activity overlay, in real windows
// with mouse events injected through their peers.
#include "MouseDriver.h"
#include "WidgetTestSupport.h"
#include "view/DefaultDialogWindow.h"
#include "view/Dialog.h"
#include "view/PopupWindowRegistry.h"
#include "view/Window.h"
#include "view/WindowStyle.h"
#include "view/features/ActivityOverlay.h"
#include "view/features/ButtonBar.h"
#include "view/features/DialogContentView.h"
#include "view/features/ViewWithButtonBar.h"
#include "view/presentation/ColourRules.h"
#include "view/presentation/ComboBoxPainter.h"

#include <atomic>
#include <thread>

using pz::Features::ActivityOverlay;
using pz::Features::ButtonBar;
using pz::Features::ButtonBarOptions;
using pz::Features::ViewWithButtonBar;
using pz::View::DefaultDialogWindow;
using pz::View::Dialog;
using pz::View::Presentation::PlixSharedLookAndFeel;
using stowport::test::pumpFor;
using stowport::test::pumpUntil;
using widgettest::TestWindow;

namespace
{
class DialogBehaviour : public widgettest::DarkLookAndFeelTest
{
protected:
    DialogBehaviour() { ButtonBar::resetCancelSpacing(); }
    ~DialogBehaviour() override { ButtonBar::resetCancelSpacing(); }

    widgettest::MouseDriver mouse;
};

ButtonBarOptions sideBySide(int buttons)
{
    ButtonBarOptions options;
    options.buttons = buttons;
    options.noCancel = true;
    return options;
}

std::shared_ptr<ViewWithButtonBar> updatePrompt(ButtonBarOptions options)
{
    return std::make_shared<ViewWithButtonBar>(
        options, std::make_unique<pz::Features::PlixDialog::DialogContentView>("A newer build is required."),
        nullptr, juce::String());
}

ButtonBar::BarButton& barButton(ViewWithButtonBar& view, Dialog::DialogResult result)
{
    for (const auto& button : view.getButtonBar().getBarButtons())
        if (button->result == result)
            return *button;

    throw std::runtime_error("no such button");
}

juce::Point<float> centreOf(const juce::Component& c)
{
    return c.getLocalBounds().getCentre().toFloat();
}

/** A toolkit view that may refuse to let its dialog close. */
class GuardedContent : public pz::View::PlixComponentT<juce::Component>
{
public:
    GuardedContent() { setSize(240, 120); }

    bool onCloseButtonPressed() override
    {
        ++asked;
        return allowClose;
    }

    bool allowClose = false;
    int asked = 0;
};

/** Runs a step on the message loop every 50 ms until it reports done, e.g. while a modal loop runs;
    gives up by ending the modal state after a generous time. */
class WhileModal : private juce::Timer
{
public:
    explicit WhileModal(std::function<bool()> stepToRun) : step(std::move(stepToRun)) { startTimer(50); }
    ~WhileModal() override { stopTimer(); }

private:
    void timerCallback() override
    {
        if (step())
        {
            stopTimer();
            return;
        }

        if (++ticks > 300)
        {
            stopTimer();
            if (auto* modal = juce::Component::getCurrentlyModalComponent())
                modal->exitModalState(-1);
        }
    }

    std::function<bool()> step;
    int ticks = 0;
};

class CountingListener : public ButtonBar::DialogButtonListener
{
public:
    void dialogButtonClicked(const Dialog::DialogResult& result) override { clicked.push_back(result); }
    void dialogButtonPressed(Dialog::DialogResult result) override { pressed.push_back(result); }

    std::vector<int> clicked;
    std::vector<int> pressed;
};
} // namespace

TEST_F(DialogBehaviour, AsyncDialogClosedByItsOkButtonReportsOk)
{
    TestWindow parent(500, 400);
    auto content = updatePrompt(sideBySide(5));
    std::optional<int> completed;

    Dialog::showModalAsync(&parent, "Update Required", content, false, nullptr,
                           [&](int r) { completed = r; });

    // It returns at once, with the dialog modal and on the desktop as a pop-up window of its own.
    EXPECT_FALSE(completed.has_value());
    auto* dialog = content->findParentComponentOfClass<Dialog>();
    ASSERT_NE(dialog, nullptr);
    const juce::Component::SafePointer<Dialog> alive(dialog);
    ASSERT_TRUE(pumpUntil([&] { return dialog->isShowing(); }));
    EXPECT_TRUE(dialog->isCurrentlyModal());
    ASSERT_NE(dialog->getPeer(), nullptr);
    const auto flags = dialog->getPeer()->getStyleFlags();
    EXPECT_NE(flags & pz::View::WindowStyle::popup, 0);
    EXPECT_EQ(flags & juce::ComponentPeer::windowAppearsOnTaskbar, 0);
    EXPECT_EQ(flags & juce::ComponentPeer::windowHasDropShadow, 0);
    EXPECT_TRUE(dialog->isUsingNativeTitleBar());
    EXPECT_FALSE(dialog->isResizable());
    EXPECT_FALSE(dialog->getWantsKeyboardFocus());
    EXPECT_EQ(dialog->getBorderThickness(), juce::BorderSize<int>());
    EXPECT_EQ(dialog->getContentComponentBorder(), juce::BorderSize<int>());
    EXPECT_EQ(dialog->getBackgroundColour(), lf.findColour(Dialog::dialogBackgroundColourId));
    EXPECT_EQ(content->getBounds(), dialog->getLocalBounds());
    EXPECT_EQ(content->getHeight(), content->getContent()->getHeight() + 70);

    // The view was set up when the dialog reached the desktop: content and bar are its children.
    EXPECT_EQ(content->getContent()->getParentComponent(), content.get());
    EXPECT_EQ(content->getButtonBar().getParentComponent(), content.get());

    // It floats with the program's other pop-up windows, and the view hides itself from
    // accessibility clients (the dialog speaks for it).
    EXPECT_TRUE(pz::View::PopupWindowRegistry::getInstance().contains(*dialog));
    EXPECT_FALSE(content->isAccessible());

    // Clicks outside the dialog are blocked while it is open.
    EXPECT_TRUE(parent.isCurrentlyBlockedByAnotherModalComponent());

    auto& ok = barButton(*content, Dialog::Ok);
    mouse.click(ok, centreOf(ok));

    ASSERT_TRUE(pumpUntil([&] { return completed.has_value(); }));
    EXPECT_EQ(*completed, Dialog::Ok);
    EXPECT_TRUE(pumpUntil([&] { return alive == nullptr; }));
    EXPECT_EQ(content.use_count(), 1);
    EXPECT_FALSE(parent.isCurrentlyBlockedByAnotherModalComponent());
}

TEST_F(DialogBehaviour, ContentThatRefusesToCloseKeepsTheDialogOpen)
{
    auto content = std::make_shared<GuardedContent>();
    std::optional<int> completed;

    Dialog::showModalAsync(nullptr, "Guarded", content, false, nullptr, [&](int r) { completed = r; });
    auto* dialog = content->findParentComponentOfClass<Dialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return dialog->isShowing(); }));

    // Keys reach a window through the component's public entry point.
    auto& keys = static_cast<juce::Component&>(*dialog);
    dialog->closeButtonPressed();
    EXPECT_TRUE(keys.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    pumpFor(100);
    EXPECT_EQ(content->asked, 2);
    EXPECT_TRUE(dialog->isCurrentlyModal());
    EXPECT_FALSE(completed.has_value());

    content->allowClose = true;
    EXPECT_TRUE(keys.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    ASSERT_TRUE(pumpUntil([&] { return completed.has_value(); }));
    EXPECT_EQ(*completed, Dialog::Cancel);
    EXPECT_EQ(content->asked, 3);
}

TEST_F(DialogBehaviour, APlainContentClosesWithCancelAndTheDialogPassesHelpOn)
{
    struct Helpful : juce::Component, pz::View::Help::IHelpProvider
    {
        Helpful() { setSize(200, 80); }
        int GetHelpContext() const override { return 17; }
    };

    auto content = std::make_shared<Helpful>();
    std::optional<int> completed;
    Dialog::showModalAsync(nullptr, "Plain", content, false, nullptr, [&](int r) { completed = r; });
    auto* dialog = content->findParentComponentOfClass<Dialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetHelpContext(), 17);
    EXPECT_FALSE(dialog->canModalEventBeSentToComponent(nullptr));

    // The colour the framework reads as the window's background follows the look and feel.
    PlixSharedLookAndFeel light(pz::View::Presentation::LookAndFeel::Light);
    light.useColourScheme(juce::LookAndFeel_V4::getDarkColourScheme());
    ASSERT_NE(light.findColour(Dialog::dialogBackgroundColourId),
              lf.findColour(Dialog::dialogBackgroundColourId));
    dialog->setLookAndFeel(&light);
    EXPECT_EQ(dialog->getBackgroundColour(), light.findColour(Dialog::dialogBackgroundColourId));
    dialog->setLookAndFeel(nullptr);
    EXPECT_EQ(dialog->getBackgroundColour(), lf.findColour(Dialog::dialogBackgroundColourId));

    dialog->closeButtonPressed();
    ASSERT_TRUE(pumpUntil([&] { return completed.has_value(); }));
    EXPECT_EQ(*completed, Dialog::Cancel);
}

TEST_F(DialogBehaviour, ADialogOpensFloatingWhenAnotherWindowFloats)
{
    TestWindow floating(200, 100);
    floating.setAlwaysOnTop(true);
    ASSERT_TRUE(floating.isAlwaysOnTop());

    auto content = std::make_shared<GuardedContent>();
    content->allowClose = true;
    std::optional<int> completed;
    Dialog::showModalAsync(nullptr, "Above", content, false, nullptr, [&](int r) { completed = r; });
    auto* dialog = content->findParentComponentOfClass<Dialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isAlwaysOnTop());

    dialog->closeButtonPressed();
    ASSERT_TRUE(pumpUntil([&] { return completed.has_value(); }));
}

TEST_F(DialogBehaviour, WithoutContentNothingIsShownAndTheCallerStillHearsCancel)
{
    std::optional<int> completed;
    Dialog::showModalAsync(nullptr, "Empty", nullptr, false, nullptr, [&](int r) { completed = r; });
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return completed.has_value(); }));
    EXPECT_EQ(*completed, Dialog::Cancel);
}

TEST_F(DialogBehaviour, TheBlockingDialogReturnsTheClickedResult)
{
    auto view = updatePrompt(sideBySide(5));
    CountingListener listener;
    view->getButtonBar().addListener(&listener);

    WhileModal clicker(
        [&]
        {
            auto* dialog = dynamic_cast<DefaultDialogWindow*>(juce::Component::getCurrentlyModalComponent());
            if (dialog == nullptr || !dialog->isShowing())
                return false;

            auto& custom = barButton(*view, Dialog::Custom1);
            mouse.click(custom, centreOf(custom));
            return true;
        });

    EXPECT_EQ(Dialog::showModalDialog_Deprecated(nullptr, "Sign-In Required", *view, false, nullptr),
              Dialog::Custom1);
    EXPECT_EQ(listener.clicked, std::vector<int>{Dialog::Custom1});
    EXPECT_EQ(listener.pressed, std::vector<int>{Dialog::Custom1});
    EXPECT_EQ(view->getParentComponent(), nullptr);
    view->getButtonBar().removeListener(&listener);
}

TEST_F(DialogBehaviour, DenyKeepsTheDialogOpenAndAnExitCodeEndsItDirectly)
{
    auto view = updatePrompt(sideBySide(3));
    CountingListener listener;
    view->getButtonBar().addListener(&listener);
    int step = 0;

    WhileModal clicker(
        [&]
        {
            auto* dialog = dynamic_cast<DefaultDialogWindow*>(juce::Component::getCurrentlyModalComponent());
            if (dialog == nullptr || !dialog->isShowing())
                return false;

            if (step++ == 0)
            {
                auto& deny = barButton(*view, Dialog::Deny);
                mouse.click(deny, centreOf(deny));
                return false; // still open: look again next time
            }

            auto& ok = barButton(*view, Dialog::Ok);
            mouse.click(ok, centreOf(ok));
            return true;
        });

    EXPECT_EQ(Dialog::showModalDialog_Deprecated(nullptr, "Choose", *view, false, nullptr), Dialog::Ok);
    EXPECT_EQ(listener.clicked, (std::vector<int>{Dialog::Deny, Dialog::Ok}));

    // An exit code wins over the result and no listener hears of the click.
    listener.clicked.clear();
    barButton(*view, Dialog::Ok).exitCode = 8;
    WhileModal again(
        [&]
        {
            auto* dialog = dynamic_cast<DefaultDialogWindow*>(juce::Component::getCurrentlyModalComponent());
            if (dialog == nullptr || !dialog->isShowing())
                return false;

            auto& ok = barButton(*view, Dialog::Ok);
            mouse.click(ok, centreOf(ok));
            return true;
        });

    EXPECT_EQ(Dialog::showModalDialog_Deprecated(nullptr, "Choose", *view, false, nullptr), 8);
    EXPECT_TRUE(listener.clicked.empty());
    view->getButtonBar().removeListener(&listener);
}

TEST_F(DialogBehaviour, TheWindowClosesOnEscapeWhileModal)
{
    TestWindow parent(400, 300);
    pz::View::Window window("Progress", juce::Colours::black, juce::DocumentWindow::closeButton, false);
    window.setSize(220, 120);

    const auto shift = juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0);
    EXPECT_FALSE(window.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey))); // not modal

    bool refusedShift = false;
    WhileModal escape(
        [&]
        {
            if (juce::Component::getCurrentlyModalComponent() != &window || !window.isShowing())
                return false;

            refusedShift = !window.keyPressed(shift) && window.isVisible();
            return window.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        });

    std::optional<int> completed;
    window.showModal(
        parent.getWindowHandle(), &parent, [&](int r) { completed = r; }, false);

    EXPECT_TRUE(refusedShift);
    ASSERT_TRUE(completed.has_value());
    EXPECT_EQ(*completed, 0);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.isOnDesktop());
    EXPECT_NE(window.getDesktopWindowStyleFlags() & pz::View::WindowStyle::popup, 0);
    EXPECT_EQ(window.getDesktopWindowStyleFlags() & juce::ComponentPeer::windowAppearsOnTaskbar, 0);
}

TEST_F(DialogBehaviour, ComboBoxDarkensUnderTheMouseAndAgainWhilePressed)
{
    using pz::View::Presentation::ColourRules;
    using pz::View::Presentation::ComboBoxPainter;

    TestWindow window(300, 200);
    juce::ComboBox box;
    box.addItemList({"Release", "Beta"}, 1);
    box.setBounds(20, 20, 160, 26);
    window.addAndMakeVisible(box);

    const auto fill = box.findColour(juce::ComboBox::backgroundColourId);
    EXPECT_EQ(ComboBoxPainter::fillColour(box), fill);

    // Over the text the mouse is over the box's label, a child, which does not count.
    const juce::Point<float> text(40.0f, 13.0f);
    juce::Desktop::setMousePosition(box.localPointToGlobal(text).roundToInt());
    mouse.move(box, text);
    ASSERT_TRUE(pumpUntil([&] { return box.isMouseOver(true); }, 3000));
    EXPECT_FALSE(box.isMouseOver());
    EXPECT_EQ(ComboBoxPainter::fillColour(box), fill);

    // Over the arrow it is over the box itself.
    const juce::Point<float> arrow(150.0f, 13.0f);
    // Whether the mouse is over a component is read from the system pointer, so it goes there too.
    juce::Desktop::setMousePosition(box.localPointToGlobal(arrow).roundToInt());
    mouse.move(box, arrow);
    ASSERT_TRUE(pumpUntil([&] { return box.isMouseOver(); }, 3000));
    const auto hovered = ColourRules::scaleRgb(fill, 5, 6);
    EXPECT_EQ(ComboBoxPainter::fillColour(box), hovered);

    mouse.press(box, arrow);
    EXPECT_EQ(ComboBoxPainter::fillColour(box), ColourRules::scaleRgb(hovered, 10, 13));

    mouse.release(box, arrow);
    juce::PopupMenu::dismissAllActiveMenus();
    pumpFor(100);

    box.setEnabled(false);
    EXPECT_EQ(ComboBoxPainter::fillColour(box), fill);

    // Out of the way again, so that later pictures show nothing under the pointer.
    juce::Desktop::setMousePosition({1279, 1023});
}

TEST_F(DialogBehaviour, OverlayChangedFromAWorkerIsPostedAndStopsItsTimerWhenHidden)
{
    TestWindow window(300, 200);
    ActivityOverlay overlay("Looking for Internet...");
    overlay.setBounds(window.getLocalBounds());
    window.addChildComponent(overlay);

    overlay.start();
    EXPECT_TRUE(overlay.isVisible());
    EXPECT_TRUE(overlay.getSpinner().isVisible());
    EXPECT_TRUE(overlay.getSpinner().isSpinning());

    // A worker changes the text and stops the overlay. The message thread waits for the worker the
    // whole time: nothing the worker does may wait for the message thread.
    std::atomic<bool> workerDone{false};
    std::thread(
        [&]
        {
            overlay.setMessage("Signing in...");
            overlay.stop();
            workerDone = true;
        })
        .join();

    ASSERT_TRUE(workerDone.load());

    // Nothing changed yet: the changes were posted.
    EXPECT_EQ(overlay.getMessage(), "Looking for Internet...");
    EXPECT_TRUE(overlay.isVisible());

    ASSERT_TRUE(pumpUntil([&] { return !overlay.isVisible(); }));
    EXPECT_EQ(overlay.getMessage(), "Signing in...");
    EXPECT_FALSE(overlay.getSpinner().isSpinning());
    EXPECT_FALSE(overlay.getSpinner().isVisible());
}

TEST_F(DialogBehaviour, TheOverlayCallMadeLastWins)
{
    TestWindow window(300, 200);
    ActivityOverlay overlay;
    overlay.setBounds(window.getLocalBounds());
    window.addChildComponent(overlay);

    // A worker starts it, then the message thread stops it before the worker's change arrives.
    std::atomic<bool> workerDone{false};
    std::thread(
        [&]
        {
            overlay.start();
            workerDone = true;
        })
        .join();

    overlay.stop();
    pumpFor(200);
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_FALSE(overlay.getSpinner().isSpinning());

    // And the other way round: a stop posted after a start on the message thread still stops it.
    overlay.start();
    EXPECT_TRUE(overlay.getSpinner().isSpinning());
    workerDone = false;
    std::thread(
        [&]
        {
            overlay.stop();
            workerDone = true;
        })
        .join();
    ASSERT_TRUE(pumpUntil([&] { return !overlay.getSpinner().isSpinning(); }));
    EXPECT_FALSE(overlay.isVisible());
}

TEST_F(DialogBehaviour, AnOverlayDeletedBeforeItsPostedChangeIsLeftAlone)
{
    TestWindow window(300, 200);
    ActivityOverlay shown("Busy");
    shown.setBounds(window.getLocalBounds());
    window.addChildComponent(shown);
    auto gone = std::make_unique<ActivityOverlay>("Busy");

    // The worker's changes to the overlay that goes are posted before those to the one that stays.
    std::thread(
        [&]
        {
            gone->start();
            gone->setMessage("Later");
            shown.start();
            shown.setMessage("Later");
        })
        .join();

    gone.reset();

    // Once the overlay that stays shows its change, the earlier ones have run too, and found nothing.
    ASSERT_TRUE(pumpUntil([&] { return shown.isVisible() && shown.getMessage() == "Later"; }));
    EXPECT_TRUE(shown.getSpinner().isSpinning());
}

TEST_F(DialogBehaviour, TextEditorsInsideAnAlertWindowHaveNoOutline)
{
    juce::AlertWindow alert("Title", "Message", juce::MessageBoxIconType::NoIcon);
    alert.addTextEditor("name", "text");
    auto* inAlert = alert.getTextEditor("name");
    ASSERT_NE(inAlert, nullptr);

    const auto outline = [&](juce::TextEditor& editor)
    {
        return widgettest::paintInto(
            100, 24, [&](juce::Graphics& g) { lf.drawTextEditorOutline(g, 100, 24, editor); });
    };

    EXPECT_TRUE(widgettest::isBlank(outline(*inAlert)));

    juce::TextEditor alone;
    EXPECT_FALSE(widgettest::isBlank(outline(alone)));
}
