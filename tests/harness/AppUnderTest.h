#pragma once

#include "app/AppSettings.h"
#include "app/StowportApplication.h"

#include <memory>

namespace stowport::test
{

/** A StowportApplication driven by the test instead of by JUCE's shell: the quit request is
    recorded rather than stopping the test's message loop, and shutdown runs the way the shell
    runs it (shutdown, the object's destructor, then the settings store's end-of-process save). */
class AppUnderTest
{
public:
    AppUnderTest();
    ~AppUnderTest();

    StowportApplication& operator*() { return *app; }
    StowportApplication* operator->() { return app.get(); }

    void initialise(const juce::String& commandLine = {});

    /** shutdown() and the destructor, then the store's own end (as at the end of the process). */
    void shutDown();

    int quitRequests = 0;

private:
    std::unique_ptr<StowportApplication> app;
    bool ended = false;
};

/** Writes a settings file with the given values before the program starts. */
void writeSettings(const std::map<juce::String, juce::String>& values);

/** Reads the settings file back as name -> value. */
std::map<juce::String, juce::String> readSettings();

juce::File settingsFile();

} // namespace stowport::test
