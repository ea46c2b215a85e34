// Stowport's real start-up, reporting once its window is on screen and initialise has returned.

#include "StartupProbe.h"

#include "app/StowportApplication.h"
#include "mainwindow/MainWindow.h"

namespace
{
class StowportProbe : public StowportApplication
{
public:
    void initialise(const juce::String& commandLine) override
    {
        StowportApplication::initialise(commandLine);
        stowport::bench::reportWhenShowing(mainWindow.get());
    }
};
} // namespace

START_JUCE_APPLICATION(StowportProbe)
