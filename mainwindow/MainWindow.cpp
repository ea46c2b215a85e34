/*
 * The program's main window: a resizable window with the native title bar that owns the main
 * component as its content and restores the saved window state, or centres itself when there is
 * none. Presses and drags on the content's free background reach the onMouse hooks, which move the
 * window by hand while it is draggable and not full screen. The window's own mouse overrides only
 * pass events on to the base window. Closing asks the application to quit.
 */
#include "mainwindow/MainWindow.h"

#include "app/AppSettings.h"
#include "mainwindow/MainComponent.h"
#include "view/WindowHelpers.h"

MainWindow::MainWindow(const juce::String& name)
    : pz::View::HookedComponentT<juce::DocumentWindow>(
          name,
          juce::Desktop::getInstance().getDefaultLookAndFeel().findColour(
              juce::ResizableWindow::backgroundColourId),
          juce::DocumentWindow::allButtons, true)
{
    setUsingNativeTitleBar(true);
    setResizable(true, false);
    setResizeLimits(minimumWidth, minimumHeight, maximumSize, maximumSize);
    setDraggable(true);
    // The window takes ownership of the new main component; clearContentComponent in the
    // destructor deletes it.
    setContentOwned(new MainComponent(), true);
    setVisible(true);
    addToDesktop();

    juce::String state;
    if (auto* store = pz::Settings::AppSettings::getInstance())
        if (auto* settings = store->getUserSettings())
            state = settings->getValue(pz::Settings::AppSettingKey::WindowState);

    // With no settings store, no user settings or no stored value, the state stays empty and the
    // window is centred at its current size.
    if (state.isNotEmpty())
        restoreSavedState(state);
    else
        centreWithSize(getWidth(), getHeight());
}

MainWindow::~MainWindow()
{
    // The default look and feel is cleared before the content, which owns the program's look and
    // feel, is deleted.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    clearContentComponent();
}

void MainWindow::restoreSavedState(const juce::String& state)
{
    if (!restoreWindowStateFromString(state) || isFullScreen())
        return;

    // Once the window manager has framed the window, JUCE 7 on X11 takes the stored client size for
    // the outer frame, so the window would shrink by its frame at every start. Keep the stored size.
    juce::StringArray tokens;
    tokens.addTokens(state, false);
    tokens.removeEmptyStrings();
    // The third and fourth space-separated tokens are read as width and height; a missing or
    // non-numeric token reads as 0, and the size is then left alone.
    const auto width = tokens[2].getIntValue();
    const auto height = tokens[3].getIntValue();

    if (width > 0 && height > 0 && (getWidth() != width || getHeight() != height))
        setSize(width, height);
}

bool MainWindow::onMouseDown(const juce::MouseEvent& e)
{
    // dragInProgress gates onMouseDrag, so a press that started no drag moves nothing; onMouseUp
    // clears it.
    if (isDraggable() && !isFullScreen())
    {
        dragInProgress = true;
        dragger.startDraggingComponent(this, e);
    }
    return true;
}

bool MainWindow::onMouseDrag(const juce::MouseEvent& e)
{
    if (dragInProgress)
        dragger.dragComponent(this, e, getConstrainer());
    return true;
}

bool MainWindow::onMouseUp(const juce::MouseEvent&)
{
    dragInProgress = false;
    return true;
}

bool MainWindow::onMouseDoubleClick(const juce::MouseEvent&)
{
    // Without a peer nothing is toggled, but the click still counts as handled.
    if (auto* peer = getPeer())
        pz::View::WindowHelpers::toggleZoom(*peer);
    return true;
}

void MainWindow::mouseDown(const juce::MouseEvent& e)
{
    juce::DocumentWindow::mouseDown(e);
}

void MainWindow::mouseDrag(const juce::MouseEvent& e)
{
    juce::DocumentWindow::mouseDrag(e);
}

void MainWindow::mouseUp(const juce::MouseEvent& e)
{
    juce::DocumentWindow::mouseUp(e);
}

void MainWindow::mouseDoubleClick(const juce::MouseEvent& e)
{
    juce::DocumentWindow::mouseDoubleClick(e);
}

void MainWindow::resized()
{
    // With the native title bar there are no title-bar buttons or menu bar to lay out.
    juce::ResizableWindow::resized();
}

void MainWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}
