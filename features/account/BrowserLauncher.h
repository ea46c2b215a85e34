#pragma once

#include "app/JuceIncludes.h"

namespace pz::Features::Account
{

/** Opens an address in the user's browser. The browser sign-in goes through this one seam, so
    that tests can stand in for the browser. */
class BrowserLauncher
{
public:
    virtual ~BrowserLauncher() = default;

    /** Opens `url`; false when no browser could be started. Called on the sign-in thread; it may
        block briefly but must return soon once `juce::Thread::currentThreadShouldExit()` is set. */
    virtual bool openInBrowser(juce::URL const& url) = 0;

    /** The launcher in use (the system browser unless a test installed another). Any thread. */
    static BrowserLauncher& get();

    /** Installs a launcher (not owned); null restores the system browser. */
    static void set(BrowserLauncher* launcher);
};

} // namespace pz::Features::Account
