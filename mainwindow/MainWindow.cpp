#include "mainwindow/MainWindow.h"

#include "app/AppSettings.h"
#include "mainwindow/MainComponent.h"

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
    setContentOwned(new MainComponent(), true);
    setVisible(true);
    addToDesktop();

    juce::String state;
    if (auto* store = pz::Settings::AppSettings::getInstance())
        if (auto* settings = store->getUserSettings())
            state = settings->getValue(pz::Settings::AppSettingKey::WindowState);

    if (state.isNotEmpty())
        restoreSavedState(state);
    else
        centreWithSize(getWidth(), getHeight());
}

MainWindow::~MainWindow()
{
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
    const auto width = tokens[2].getIntValue();
    const auto height = tokens[3].getIntValue();

    if (width > 0 && height > 0 && (getWidth() != width || getHeight() != height))
        setSize(width, height);
}

void MainWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}
