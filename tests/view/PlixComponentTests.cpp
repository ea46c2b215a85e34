/*
 * Tests the PlixComponentT mix-in. It runs onInit the first time a view is on the desktop, names
 * unnamed views after their class and turns an onInit error into a thrown runtime_error. It also
 * routes mouse hooks: presses the view does not handle pass up the parent chain, and a handled
 * context menu swallows its drag and release. RecordingView writes every hook call into a Journal
 * as "who what x,y", so order and coordinates compare as strings. Events are built with makeEvent
 * and passed straight to the handlers, so no window hit testing is involved.
 */
#include "harness/TestHarness.h"
#include "mainwindow/MainWindow.h"
#include "view/ComponentHooks.h"
#include "view/PlixComponentT.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using pz::View::ComponentHooks;
using pz::View::PlixComponentT;

namespace
{
/** Records which hooks ran on which view; hook results are set per test. */
struct Journal
{
    // One line per hook call, in the order the calls happened.
    std::vector<juce::String> lines;

    void add(const juce::String& who, const juce::String& what, juce::Point<float> where)
    {
        // Positions are rounded to whole pixels, so (7.0, 8.0) is written as "7,8".
        lines.push_back(who + " " + what + " " + juce::String(juce::roundToInt(where.x)) + "," +
                        juce::String(juce::roundToInt(where.y)));
    }
};

class RecordingView : public PlixComponentT<juce::Component>
{
public:
    RecordingView(Journal& j, const juce::String& tag) : journal(j), who(tag) {}

    // Counts the calls and notes whether a peer already existed. A non-empty return is the init
    // error.
    juce::String onInit() override
    {
        ++initCount;
        hadPeerAtInit = getPeer() != nullptr;
        return initError;
    }

    // Drag and up always report handled. Down defaults to handled, while menu and wheel default to
    // unhandled, and tests change these per case.
    bool onMouseDown(const juce::MouseEvent& e) override { return record("down", e, downResult); }
    bool onMouseDrag(const juce::MouseEvent& e) override { return record("drag", e, true); }
    bool onMouseUp(const juce::MouseEvent& e) override { return record("up", e, true); }
    bool onContextMenu(const juce::MouseEvent& e) override { return record("menu", e, contextMenuResult); }

    bool onMouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails&) override
    {
        return record("wheel", e, wheelResult);
    }

    // Logs first, so even an unhandled call leaves a line.
    bool record(const juce::String& what, const juce::MouseEvent& e, bool result)
    {
        journal.add(who, what, e.position);
        return result;
    }

    Journal& journal;
    juce::String who;
    juce::String initError;
    int initCount = 0;
    bool hadPeerAtInit = false;
    bool downResult = true;
    bool contextMenuResult = false;
    bool wheelResult = false;
};

// Never named, for the class-name test.
class NamelessView : public PlixComponentT<juce::Component>
{
};

juce::MouseEvent
makeEvent(juce::Component& target, juce::Point<float> position,
          juce::ModifierKeys mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier))
{
    const auto now = juce::Time::getCurrentTime();
    // Target and originator are both the given view, press time and event time are the same
    // moment, and the click count is 1. The position is taken to be in the target's own
    // coordinates.
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target,
                            now, position, now, 1, false);
}

/** grandparent (0,0 300x300) > parent (at 10,20) > child (at 5,5), on the desktop. */
struct Tree
{
    Journal journal;
    RecordingView grandparent{journal, "grandparent"};
    RecordingView parent{journal, "parent"};
    RecordingView child{journal, "child"};

    Tree()
    {
        grandparent.setBounds(0, 0, 300, 300);
        parent.setBounds(10, 20, 200, 200);
        // Offsets add up along the chain: child (7,8) is parent (12,13) and grandparent (22,33).
        child.setBounds(5, 5, 100, 100);
        parent.addAndMakeVisible(child);
        grandparent.addAndMakeVisible(parent);
        // Putting the grandparent on the desktop gives the tree a peer, which runs onInit on all
        // three views.
        grandparent.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    }
};
} // namespace

TEST(PlixComponent, InitialisesOnceWhenFirstOnTheDesktop)
{
    Journal journal;
    juce::Component host;
    host.setBounds(0, 0, 100, 100);
    RecordingView view(journal, "view");
    host.addAndMakeVisible(view);

    // The host is not on the desktop yet, so there is no peer and no init.
    EXPECT_EQ(view.initCount, 0);
    EXPECT_FALSE(view.isInitialised());

    // Adding the host to the desktop runs init once, and the peer already exists by then.
    host.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    EXPECT_EQ(view.initCount, 1);
    EXPECT_TRUE(view.hadPeerAtInit);
    EXPECT_TRUE(view.isInitialised());

    juce::Component otherHost;
    otherHost.setBounds(0, 0, 100, 100);
    otherHost.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    otherHost.addAndMakeVisible(view);
    host.removeFromDesktop();
    // Moving to another desktop window and removing the old one do not run init again.
    EXPECT_EQ(view.initCount, 1);
}

TEST(PlixComponent, UnnamedViewsTakeTheirClassNameAndNamedOnesKeepTheirs)
{
    juce::Component host;
    host.setBounds(0, 0, 100, 100);
    NamelessView nameless;
    Journal journal;
    RecordingView named(journal, "named");
    named.setName("Kept");
    host.addAndMakeVisible(nameless);
    host.addAndMakeVisible(named);

    host.addToDesktop(juce::ComponentPeer::windowIsTemporary);

    EXPECT_TRUE(nameless.getName().contains("NamelessView")) << nameless.getName();
    // The name holds the class name with no "class " prefix.
    EXPECT_FALSE(nameless.getName().contains("class "));
    EXPECT_EQ(named.getName(), "Kept");
}

TEST(PlixComponent, FailedInitThrowsAndIsRetried)
{
    Journal journal;
    juce::Component host;
    host.setBounds(0, 0, 100, 100);
    // The host is on the desktop first, so adding the view runs onInit inside addAndMakeVisible,
    // and the error comes out of that call.
    host.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    RecordingView view(journal, "view");
    view.initError = "no data";

    try
    {
        host.addAndMakeVisible(view);
        // Reached only if nothing was thrown.
        FAIL() << "onInit's error was not thrown";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "no data");
    }
    EXPECT_FALSE(view.isInitialised());

    view.initError = {};
    host.removeChildComponent(&view);
    // The failed init was not marked done, so adding the view again runs onInit a second time.
    host.addAndMakeVisible(view);
    EXPECT_TRUE(view.isInitialised());
    EXPECT_EQ(view.initCount, 2);
}

TEST(PlixComponent, UnhandledPressesTravelToTheFirstAncestorTakingClicks)
{
    struct Case
    {
        bool childHandles;
        bool parentTakesClicks;
        const char* expected;
    };
    // If the child handles the press, only the child's line appears. Otherwise the press goes to
    // the parent if it takes clicks, else to the grandparent, with the position converted each
    // time.
    const Case cases[]{
        {true, true, "child down 7,8"},
        {true, false, "child down 7,8"},
        {false, true, "parent down 12,13"},
        {false, false, "grandparent down 22,33"},
    };

    for (const auto& c : cases)
    {
        Tree tree;
        tree.child.downResult = c.childHandles;
        // false, true: the parent stops taking clicks itself, but its children still may.
        tree.parent.setInterceptsMouseClicks(c.parentTakesClicks, true);

        tree.child.mouseDown(makeEvent(tree.child, {7.0f, 8.0f}));

        ASSERT_FALSE(tree.journal.lines.empty());
        EXPECT_EQ(tree.journal.lines.back(), c.expected);
        // An unhandled press leaves the child's line and the receiver's line.
        EXPECT_EQ(tree.journal.lines.size(), c.childHandles ? 1u : 2u);
    }
}

TEST(PlixComponent, HandledContextMenuSwallowsItsDragAndRelease)
{
    Tree tree;
    // A right press calls onContextMenu, and true makes the menu active.
    tree.child.contextMenuResult = true;
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);

    tree.child.mouseDown(makeEvent(tree.child, {1.0f, 1.0f}, right));
    EXPECT_TRUE(tree.child.isContextMenuActive());
    tree.child.mouseDrag(makeEvent(tree.child, {2.0f, 2.0f}, right));
    tree.child.mouseUp(makeEvent(tree.child, {2.0f, 2.0f}, right));

    // The drag and release after a handled menu reach no hook.
    EXPECT_EQ(tree.journal.lines, std::vector<juce::String>{"child menu 1,1"});

    tree.child.mouseDown(makeEvent(tree.child, {3.0f, 3.0f}));
    tree.child.mouseUp(makeEvent(tree.child, {3.0f, 3.0f}));
    // A later left press and release run as normal and clear the menu state.
    EXPECT_FALSE(tree.child.isContextMenuActive());
    EXPECT_EQ(tree.journal.lines,
              (std::vector<juce::String>{"child menu 1,1", "child down 3,3", "child up 3,3"}));
}

TEST(PlixComponent, UnhandledContextMenuContinuesAsAPress)
{
    Tree tree;
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);

    tree.child.mouseDown(makeEvent(tree.child, {1.0f, 1.0f}, right));
    tree.child.mouseUp(makeEvent(tree.child, {1.0f, 1.0f}, right));

    EXPECT_FALSE(tree.child.isContextMenuActive());
    // onContextMenu returns false, so the same press goes on to onMouseDown and the release to
    // onMouseUp.
    EXPECT_EQ(tree.journal.lines,
              (std::vector<juce::String>{"child menu 1,1", "child down 1,1", "child up 1,1"}));
}

TEST(PlixComponent, WheelGoesToTheFirstEnabledAncestorUnlessAModalBlocksIt)
{
    // A vertical wheel delta of 0.5 with no reversal, smoothing or inertia.
    const auto wheel = juce::MouseWheelDetails{0.0f, 0.5f, false, false, false};
    {
        Tree tree;
        tree.parent.setEnabled(false);
        tree.child.mouseWheelMove(makeEvent(tree.child, {4.0f, 4.0f}), wheel);
        // The disabled parent is skipped: child (4,4) becomes grandparent (4+5+10, 4+5+20) =
        // (19,29).
        EXPECT_EQ(tree.journal.lines,
                  (std::vector<juce::String>{"child wheel 4,4", "grandparent wheel 19,29"}));
    }
    {
        Tree tree;
        tree.child.wheelResult = true;
        tree.child.mouseWheelMove(makeEvent(tree.child, {4.0f, 4.0f}), wheel);
        // A child that handles the wheel stops it there.
        EXPECT_EQ(tree.journal.lines, std::vector<juce::String>{"child wheel 4,4"});
    }
    {
        Tree tree;
        juce::Component modal;
        modal.setBounds(400, 400, 50, 50);
        modal.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        modal.setVisible(true);
        // Any modal component other than this tree blocks the wheel entirely, before even the
        // child's hook runs.
        modal.enterModalState(false);

        tree.child.mouseWheelMove(makeEvent(tree.child, {4.0f, 4.0f}), wheel);
        EXPECT_TRUE(tree.journal.lines.empty());

        // Leaves modal state so later tests are not blocked.
        modal.exitModalState(0);
    }
}

TEST(PlixComponent, MainWindowOffersTheHooksThroughTheSharedInterface)
{
    MainWindow window("Hooks");
    // of() looks up the shared hook interface on a framework component.
    auto* hooks = ComponentHooks::of(&window);

    ASSERT_NE(hooks, nullptr);
    hooks->setStyleId(3);
    EXPECT_EQ(hooks->getStyleId(), 3);
    // The main window reports the press as handled.
    EXPECT_TRUE(hooks->onMouseDown(makeEvent(window, {1.0f, 1.0f})));
}

namespace
{
/** A mix-in drawable: it takes no clicks and draws one square. */
class SquarePicture : public PlixComponentT<juce::Drawable>
{
public:
    // Fills in the framework's abstract Drawable members with a fixed 10 by 10 square.
    std::unique_ptr<juce::Drawable> createCopy() const override { return std::make_unique<SquarePicture>(); }
    juce::Path getOutlineAsPath() const override
    {
        juce::Path square;
        square.addRectangle(getDrawableBounds());
        return square;
    }
    juce::Rectangle<float> getDrawableBounds() const override { return {0.0f, 0.0f, 10.0f, 10.0f}; }
    bool replaceColour(juce::Colour, juce::Colour) override { return false; }
    void paint(juce::Graphics& g) override { g.fillRect(getDrawableBounds()); }
};
} // namespace

TEST(PlixComponent, FrameworkWidgetsKeepTheirOwnHandling)
{
    juce::Component host;
    host.setBounds(0, 0, 200, 100);
    host.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    host.setVisible(true);

    // Constructor arguments go through to juce::Label.
    PlixComponentT<juce::Label> label("label", "Edit me");
    // Editable on double click only.
    label.setEditable(false, true);
    label.setBounds(0, 0, 100, 20);
    PlixComponentT<juce::ComboBox> combo("combo");
    combo.setBounds(0, 30, 100, 20);
    SquarePicture picture;
    host.addAndMakeVisible(label);
    host.addAndMakeVisible(combo);
    host.addAndMakeVisible(picture);

    // The host is already on the desktop, so adding each widget runs its init at once.
    EXPECT_TRUE(label.isInitialised());
    EXPECT_TRUE(combo.isInitialised());
    EXPECT_TRUE(picture.isInitialised());
    EXPECT_TRUE(picture.getName().contains("SquarePicture"));

    // The double click reaches juce::Label's own handler, which opens the editor. hideEditor(true)
    // then closes it and discards the edit.
    label.mouseDoubleClick(makeEvent(label, {5.0f, 5.0f}));
    EXPECT_TRUE(label.isBeingEdited());
    label.hideEditor(true);
}
