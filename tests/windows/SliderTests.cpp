// The toolkit's slider in a real window: default value, typed entry, the pointer during a drag, its
// value text and its drawing.

#include "harness/KeyboardFocus.h"
#include "view/MouseDriver.h"
#include "view/WidgetTestSupport.h"
#include "view/components/Slider.h"

#include <gtest/gtest.h>

#include <clocale>

using pz::View::Components::Slider;
using stowport::test::pumpFor;
using stowport::test::pumpUntil;

namespace
{

/** A window the window manager manages, so that it can take the keyboard focus. */
class FocusWindow : public juce::Component
{
public:
    // A real desktop window of 320 × 200, placed at 40,40, with no style flags. toFront(true) also
    // asks for the keyboard focus.
    FocusWindow()
    {
        setBounds(40, 40, 320, 200);
        setOpaque(true);
        addToDesktop(0);
        setVisible(true);
        toFront(true);
    }
    // Removes the native peer before the component itself is destroyed.
    ~FocusWindow() override { removeFromDesktop(); }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff1e1e1e)); }
};

// Members are destroyed in reverse order, so the slider goes before its window and the window
// before the mouse driver. The constructor gives each test a horizontal slider without a text box,
// range 0 to 100, value 40 set without notification.
class SliderTest : public widgettest::DarkLookAndFeelTest
{
protected:
    SliderTest()
    {
        slider.setSliderStyle(juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        slider.setRange(0.0, 100.0);
        slider.setValue(40.0, juce::dontSendNotification);
        slider.setBounds(20, 20, 260, 40);
        window.addAndMakeVisible(slider);
    }

    /** A mouse event at a given time, so that two presses can make a double click. */
    void sendMouse(juce::Point<float> local, juce::ModifierKeys mods, juce::int64 time)
    {
        // The event goes through the window's peer, like real input. The slider-local point is
        // converted to window coordinates first.
        auto* peer = window.getPeer();
        ASSERT_NE(peer, nullptr);
        // The modifiers are set before dispatch so that code reading them during handling sees the
        // pressed buttons. Afterwards the buttons are cleared so no later code thinks a button is
        // still held.
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent(
            juce::MouseInputSource::InputSourceType::mouse, window.getLocalPoint(&slider, local), mods,
            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        juce::ModifierKeys::currentModifiers = mods.withoutMouseButtons();
    }

    ::testing::AssertionResult focusSlider() { return stowport::test::waitForKeyboardFocus(slider); }

    /** One key, then the messages it caused, as between a user's keystrokes. */
    void type(const juce::KeyPress& key)
    {
        // Without a peer the key is dropped. The 20 ms pump lets the asynchronous messages the key
        // caused run.
        if (auto* peer = window.getPeer())
            peer->handleKeyPress(key);
        pumpFor(20);
    }

    void type(const juce::String& text)
    {
        // Each character is sent as both the key code and the text character of its key press.
        for (auto c : text)
            type(juce::KeyPress(static_cast<int>(c), {}, c));
    }

    widgettest::MouseDriver mouse;
    FocusWindow window;
    Slider slider{"Gain"};
};

constexpr auto leftButton = juce::ModifierKeys::leftButtonModifier;

TEST_F(SliderTest, ADoubleClickOrAnAltClickRestoresTheDefaultValue)
{
    slider.setDefaultValue(25.0);
    EXPECT_EQ(slider.getDefaultValue(), 25.0);

    const juce::Point<float> at(200.0f, 20.0f);
    auto time = juce::Time::currentTimeMillis();
    // This sends a move, then a press at +10 ms and a release at +40 ms. The second press at +120
    // ms comes 110 ms after the first, close enough to count as a double click.
    sendMouse(at, {}, time);
    sendMouse(at, juce::ModifierKeys(leftButton), time + 10);
    sendMouse(at, {}, time + 40);
    EXPECT_NE(slider.getValue(), 25.0); // a single click moves the value to the pointer
    sendMouse(at, juce::ModifierKeys(leftButton), time + 120);
    sendMouse(at, {}, time + 150);
    EXPECT_EQ(slider.getValue(), 25.0);

    slider.setValue(70.0);
    // An Alt-click elsewhere on the track restores the default as well.
    mouse.click(slider, {60.0f, 20.0f}, leftButton, juce::ModifierKeys::altModifier);
    EXPECT_EQ(slider.getValue(), 25.0);
}

TEST_F(SliderTest, ATypedValueIsAppliedWithReturnWithinTheRange)
{
    ASSERT_TRUE(focusSlider());

    struct Case
    {
        const char* typed;
        double expected;
    };
    // 150 is clamped to 100 and -5 to 0. A leading plus sign is accepted, and decimals are kept
    // exactly.
    const Case cases[] = {{"42", 42.0}, {"150", 100.0}, {"-5", 0.0}, {"+7.5", 7.5}, {"3.25", 3.25}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        slider.setValue(40.0, juce::dontSendNotification);
        // Focus is awaited again each round before typing.
        ASSERT_TRUE(focusSlider());
        type(juce::String(c.typed));
        EXPECT_TRUE(slider.isValueEditorShowing());
        // Typing a digit opens the value editor, which shows the typed text.
        EXPECT_EQ(slider.getValueEditor().getText(), juce::String(c.typed));

        type(juce::KeyPress(juce::KeyPress::returnKey));
        // The editor closes asynchronously, so the test pumps until it is gone. After that its
        // text has been cleared.
        EXPECT_TRUE(pumpUntil([this] { return !slider.isValueEditorShowing(); }, 5000));
        EXPECT_EQ(slider.getValue(), c.expected);
        EXPECT_TRUE(slider.getValueEditor().isEmpty());
    }
}

TEST_F(SliderTest, EscapeAndLeavingTheEditorDiscardTheTypedValue)
{
    ASSERT_TRUE(focusSlider());
    type(juce::String("75"));
    ASSERT_TRUE(slider.isValueEditorShowing());
    // Escape closes the editor without applying, so the value stays 40.
    type(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_TRUE(pumpUntil([this] { return !slider.isValueEditorShowing(); }, 5000));
    EXPECT_TRUE(slider.getValueEditor().isEmpty());
    EXPECT_EQ(slider.getValue(), 40.0);

    // Typing again starts afresh, and taking the focus elsewhere discards too.
    ASSERT_TRUE(focusSlider());
    type(juce::String("9"));
    EXPECT_EQ(slider.getValueEditor().getText(), "9");
    // Moving the focus to another component closes the editor just as Escape does, again without
    // applying.
    juce::TextButton elsewhere("elsewhere");
    window.addAndMakeVisible(elsewhere);
    elsewhere.setBounds(20, 120, 100, 30);
    elsewhere.setWantsKeyboardFocus(true);
    elsewhere.grabKeyboardFocus();
    EXPECT_TRUE(pumpUntil([this] { return !slider.isValueEditorShowing(); }, 5000));
    EXPECT_EQ(slider.getValue(), 40.0);
}

TEST_F(SliderTest, TextThatIsNoNumberStaysInTheEditor)
{
    ASSERT_TRUE(focusSlider());
    // "-" on its own is no number. Return then keeps the editor open with its text. The "x" typed
    // next is appended to give "-x", and the value stays 40 throughout.
    type(juce::String("-"));
    type(juce::KeyPress(juce::KeyPress::returnKey));
    pumpFor(200);
    EXPECT_TRUE(slider.isValueEditorShowing());
    EXPECT_EQ(slider.getValueEditor().getText(), "-");
    EXPECT_EQ(slider.getValue(), 40.0);

    type(juce::String("x"));
    type(juce::KeyPress(juce::KeyPress::returnKey));
    pumpFor(200);
    EXPECT_EQ(slider.getValueEditor().getText(), "-x");
    EXPECT_EQ(slider.getValue(), 40.0);
    type(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_TRUE(pumpUntil([this] { return !slider.isValueEditorShowing(); }, 5000));
}

TEST_F(SliderTest, OnlyDigitsAndSignsStartTypedEntry)
{
    // Letters, comma, dot and space are not handled, so they go to the parents and no editor
    // opens. A dot is still accepted inside the editor once entry has begun, as "3.25" showed.
    for (const juce::juce_wchar c : {'a', ',', '.', ' '})
        EXPECT_FALSE(slider.keyPressed(juce::KeyPress(static_cast<int>(c), {}, c))) << static_cast<char>(c);
    EXPECT_FALSE(slider.isValueEditorShowing());

    // The arrows up and down and the deleting keys are swallowed and change nothing; left and
    // right are left to the parents.
    for (const int key : {juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::deleteKey,
                          juce::KeyPress::backspaceKey})
        EXPECT_TRUE(slider.keyPressed(juce::KeyPress(key)));
    for (const int key : {juce::KeyPress::leftKey, juce::KeyPress::rightKey})
        EXPECT_FALSE(slider.keyPressed(juce::KeyPress(key)));
    EXPECT_EQ(slider.getValue(), 40.0);
    EXPECT_FALSE(slider.isValueEditorShowing());

    // A sign starts typed entry just as a digit does.
    EXPECT_TRUE(slider.keyPressed(juce::KeyPress('+', {}, '+')));
    EXPECT_EQ(slider.getValueEditor().getText(), "+");
    EXPECT_TRUE(slider.keyPressed(juce::KeyPress('3', {}, '3')));
    EXPECT_EQ(slider.getValueEditor().getText(), "3"); // the first character replaces what was there
}

TEST_F(SliderTest, ADragHidesThePointerAndPutsItBackWhereThePressBegan)
{
    // The real pointer rests away from the window, so the system sends no events of its own.
    const juce::Point<int> pressedAt(1100, 900);
    // The move may take effect asynchronously, so the test waits until the position reads back.
    juce::Desktop::setMousePosition(pressedAt);
    ASSERT_TRUE(pumpUntil([&] { return juce::Desktop::getMousePosition() == pressedAt; }, 5000));

    // The main mouse source is queried for unbounded movement, which is the state that hides the
    // pointer during a drag.
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    mouse.move(slider, {100.0f, 20.0f});
    mouse.press(slider, {100.0f, 20.0f});
    const auto atPress = slider.getValue();
    mouse.drag(slider, {180.0f, 20.0f});
    EXPECT_TRUE(source.isUnboundedMouseMovementEnabled());
    EXPECT_GT(slider.getValue(), atPress);

    // The pointer is moved elsewhere before the release, so the later check shows that the release
    // itself puts it back at pressedAt.
    juce::Desktop::setMousePosition({1200, 950}); // where the user's hand went
    mouse.release(slider, {180.0f, 20.0f});
    EXPECT_FALSE(source.isUnboundedMouseMovementEnabled());
    EXPECT_TRUE(pumpUntil([&] { return juce::Desktop::getMousePosition() == pressedAt; }, 5000))
        << juce::Desktop::getMousePosition().toString();

    // A click without movement neither hides nor moves the pointer.
    const juce::Point<int> resting(1150, 920);
    juce::Desktop::setMousePosition(resting);
    ASSERT_TRUE(pumpUntil([&] { return juce::Desktop::getMousePosition() == resting; }, 5000));
    // A press and release without a drag never enables unbounded movement, and the pointer stays
    // where it rested.
    mouse.press(slider, {60.0f, 20.0f});
    EXPECT_FALSE(source.isUnboundedMouseMovementEnabled());
    mouse.release(slider, {60.0f, 20.0f});
    pumpFor(100);
    EXPECT_EQ(juce::Desktop::getMousePosition(), resting);
}

TEST(SliderText, TheLabelPrefixesOneDecimalWhateverTheLocale)
{
    Slider labelled("Gain");
    Slider plain;
    // The value text is the label, ": ", and the value with one decimal, so -0.25 gives "-0.2" and
    // 12.345 gives "12.3". Without a label only the number remains.
    EXPECT_EQ(labelled.getTextFromValue(3.0), "Gain: 3.0");
    EXPECT_EQ(labelled.getTextFromValue(-0.25), "Gain: -0.2");
    EXPECT_EQ(plain.getTextFromValue(12.345), "12.3");
    EXPECT_EQ(plain.getLabelText(), "");
    EXPECT_EQ(labelled.getLabelText(), "Gain");

    // A textFromValueFunction replaces the whole text, label included.
    labelled.textFromValueFunction = [](double v) { return juce::String(juce::roundToInt(v)) + " dB"; };
    EXPECT_EQ(labelled.getTextFromValue(6.4), "6 dB");

    // A locale whose decimal separator is a comma, built for this test where the system has none.
    const auto locales = stowport::test::testHome().getChildFile("locales");
    locales.createDirectory();
    // localedef compiles a locale into the test home, and LOCPATH makes setlocale look there.
    // LOCPATH is unset right after. The test is skipped if the build, the directory check or
    // setlocale fails.
    juce::ChildProcess localedef;
    const bool built =
        localedef.start(juce::StringArray{"localedef", "-i", "de_DE", "-f", "UTF-8",
                                          locales.getChildFile("de_DE.UTF-8").getFullPathName()},
                        0) &&
        localedef.waitForProcessToFinish(60000) && locales.getChildFile("de_DE.UTF-8").isDirectory();
    ::setenv("LOCPATH", locales.getFullPathName().toRawUTF8(), 1);
    const char* active = built ? std::setlocale(LC_NUMERIC, "de_DE.UTF-8") : nullptr;
    ::unsetenv("LOCPATH");
    if (active == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma could be made here";

    char printed[16] = {};
    // snprintf shows that the C library now prints a comma, while getTextFromValue still yields a
    // point.
    std::snprintf(printed, sizeof(printed), "%.1f", 2.5);
    const std::string system(printed);
    const auto ours = plain.getTextFromValue(2.5);
    // The numeric locale is restored to "C" right after the two values are taken, before any
    // expectation runs.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(system, "2,5"); // the locale is in effect
    EXPECT_EQ(ours, "2.5");
}

TEST_F(SliderTest, TheTextsAreKeptTogether)
{
    // setTexts sets both texts together. Passing the current first text back leaves it as it was
    // while the second changes.
    slider.setTexts("first", "second");
    EXPECT_EQ(slider.getFirstText(), "first");
    EXPECT_EQ(slider.getSecondText(), "second");
    const auto first = slider.getFirstText();
    slider.setTexts(first, "other");
    EXPECT_EQ(slider.getFirstText(), "first");
    EXPECT_EQ(slider.getSecondText(), "other");
}

/** Knobs and bars side by side, as an owner would lay them out. */
class SliderSheet : public juce::Component
{
public:
    SliderSheet()
    {
        // Two of the four knobs are bipolar and get their own fill colours. The overlay is a fifth
        // knob with an owner drawing, and setSize lays all of them out through resized().
        add(volume, 0.25, false);
        add(pan, 0.5, true);
        add(balance, 0.2, true);
        add(mix, 1.0, false);
        pan.setColour(juce::Slider::rotarySliderFillColourId, juce::Colour(0xff33affe));
        balance.setColour(juce::Slider::rotarySliderFillColourId, juce::Colour(0xffe9863a));

        for (auto* bar : {&level, &width})
        {
            bar->setSliderStyle(juce::Slider::LinearHorizontal);
            bar->setTextBoxStyle(juce::Slider::TextBoxRight, true, 90, 22);
            bar->setRange(-10.0, 10.0);
            addAndMakeVisible(*bar);
        }
        level.setValue(3.5, juce::dontSendNotification);
        width.setValue(-6.0, juce::dontSendNotification);

        // Frames the overlay's own bounds with a 2-pixel border in a colour no knob uses.
        overlay.drawFunction = [this](juce::Graphics& g)
        {
            g.setColour(juce::Colour(0xffe0c060));
            g.drawRect(overlay.getLocalBounds(), 2);
        };
        add(overlay, 0.7, false);
        setSize(520, 220);
    }

    // Makes a rotary knob with no text box and range 0 to 1, set to the given proportion without
    // notification.
    void add(Slider& knob, double proportion, bool bipolar)
    {
        knob.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        knob.setRange(0.0, 1.0);
        knob.setValue(proportion, juce::dontSendNotification);
        knob.setBipolar(bipolar);
        addAndMakeVisible(knob);
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff1e1e1e)); }

    void resized() override
    {
        // 520 × 220 minus a 10-pixel margin gives 500 × 200. The top 100 rows split into five
        // 100-pixel cells, each reduced by 6 to 88 × 88. Below come a 10-pixel gap, the level bar
        // 40 high, another gap, and the width bar 40 high.
        auto area = getLocalBounds().reduced(10);
        auto knobs = area.removeFromTop(100);
        for (auto* knob : {&volume, &pan, &balance, &mix, &overlay})
            knob->setBounds(knobs.removeFromLeft(100).reduced(6));
        area.removeFromTop(10);
        level.setBounds(area.removeFromTop(40));
        area.removeFromTop(10);
        width.setBounds(area.removeFromTop(40));
    }

    Slider volume{"Volume"}, pan{"Pan"}, balance{"Balance"}, mix{"Mix"}, overlay{"Drawn"};
    Slider level{"Level"}, width{"Width"};
};

TEST_F(SliderTest, KnobsAndBarsDrawThroughTheSharedLookAndFeel)
{
    SliderSheet sheet;
    // The snapshot includes the children and is saved as an artifact for inspection.
    const auto picture = sheet.createComponentSnapshot(sheet.getLocalBounds(), true, 1.0f);
    stowport::test::saveArtifact(picture, "slider-dark.png");

    // The owner's drawing comes after the knob's: its frame is on top.
    const auto overlayBounds = sheet.overlay.getBoundsInParent();
    // The overlay's left edge at its vertical centre must show the frame colour. This is only
    // possible if the owner's drawing is painted after the knob.
    EXPECT_EQ(picture.getPixelAt(overlayBounds.getX(), overlayBounds.getCentreY()), juce::Colour(0xffe0c060));

    // Every knob left ink of its own, and a bipolar one differs from a plain one at the same value.
    for (auto* knob : {&sheet.volume, &sheet.pan, &sheet.balance, &sheet.mix})
        EXPECT_FALSE(
            widgettest::inkBounds(picture, knob->getBoundsInParent(), juce::Colour(0xff1e1e1e)).isEmpty());

    // Two standalone knobs alike except for bipolar. The pixel loops stop at the first difference.
    Slider plainKnob, bipolarKnob;
    for (auto* knob : {&plainKnob, &bipolarKnob})
    {
        knob->setSliderStyle(juce::Slider::Rotary);
        knob->setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        knob->setRange(0.0, 1.0);
        knob->setValue(0.8, juce::dontSendNotification);
        knob->setSize(80, 80);
    }
    bipolarKnob.setBipolar(true);
    const auto plainPicture = plainKnob.createComponentSnapshot({0, 0, 80, 80}, true, 1.0f);
    const auto bipolarPicture = bipolarKnob.createComponentSnapshot({0, 0, 80, 80}, true, 1.0f);
    bool differ = false;
    for (int y = 0; y < 80 && !differ; ++y)
        for (int x = 0; x < 80 && !differ; ++x)
            differ = plainPicture.getPixelAt(x, y) != bipolarPicture.getPixelAt(x, y);
    EXPECT_TRUE(differ);

    // The value text of a bar carries its label.
    EXPECT_EQ(sheet.level.getTextFromValue(sheet.level.getValue()), "Level: 3.5");
}

TEST_F(SliderTest, TheTrackStopsWhereTheValueBoxBegins)
{
    // An empty value text leaves the box's own fill alone, so anything else in it was drawn under it.
    slider.setTextBoxStyle(juce::Slider::TextBoxRight, true, 90, 22);
    // An empty value text makes the box draw nothing but its fill.
    slider.textFromValueFunction = [](double) { return juce::String(); };
    slider.setValue(100.0, juce::dontSendNotification);
    const auto picture = window.createComponentSnapshot(slider.getBoundsInParent(), true, 1.0f);

    // The text box bounds come from the look and feel, reduced by 3 pixels to stay clear of its
    // border. Each pixel on the track row inside the box must equal the pixel one row below the
    // box top. That is only true if no track was drawn there.
    const auto box = slider.getLookAndFeel().getSliderLayout(slider).textBoxBounds.reduced(3);
    const int trackRow = slider.getHeight() / 2;
    // The reference row must lie more than 4 pixels above the track row (40 / 2 = 20), so it
    // cannot itself touch the track.
    ASSERT_LT(box.getY() + 1, trackRow - 4);
    for (int x = box.getX(); x < box.getRight(); ++x)
        EXPECT_EQ(picture.getPixelAt(x, trackRow), picture.getPixelAt(x, box.getY() + 1)) << x;

    // The track itself is there, up to the thumb at the end of the range.
    const auto track =
        widgettest::inkBounds(picture, {0, trackRow, box.getX() - 3, 1}, juce::Colour(0xff1e1e1e));
    EXPECT_LT(track.getX(), 12);
    EXPECT_GT(track.getRight(), box.getX() - 20);
}

TEST(SliderDrawing, AReplacingDrawingFunctionNeedsNoSharedLookAndFeel)
{
    // The framework's own look and feel is the default here.
    Slider slider;
    slider.setSize(40, 40);
    bool drawn = false;
    slider.drawFunction = [&](juce::Graphics& g)
    {
        drawn = true;
        g.fillAll(juce::Colours::red);
    };
    // With drawFunctionReplaces set, only the function paints, so the centre pixel is red.
    slider.drawFunctionReplaces = true;
    const auto image = widgettest::paintInto(40, 40, [&](juce::Graphics& g) { slider.paint(g); });
    EXPECT_TRUE(drawn);
    EXPECT_EQ(image.getPixelAt(20, 20), juce::Colours::red);

    // Without replacement the slider also draws itself. Under the default look and feel this paint
    // is expected to throw std::runtime_error.
    slider.drawFunctionReplaces = false;
    EXPECT_THROW(widgettest::paintInto(40, 40, [&](juce::Graphics& g) { slider.paint(g); }),
                 std::runtime_error);
}

} // namespace
