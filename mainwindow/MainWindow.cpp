#include "mainwindow/MainWindow.h"

#include "app/AppSettings.h"
#include "mainwindow/MainComponent.h"

MainWindow::MainWindow(const juce::String& name)
    : juce::DocumentWindow(name,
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
        restoreWindowStateFromString(state);
    else
        centreWithSize(getWidth(), getHeight());
}

MainWindow::~MainWindow()
{
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    clearContentComponent();
}

void MainWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}
