#pragma once

#include "features/account/BrowserLauncher.h"

#include <memory>
#include <mutex>

namespace pz::Features::Account
{

/** Opens the desktop's default browser with `xdg-open`, started from an argument array (no shell
    ever sees the address). */
class SystemBrowserLauncher : public BrowserLauncher
{
public:
    bool openInBrowser(juce::URL const& url) override;

    /** How long to wait for `xdg-open` to report a failure before taking the launch as done. */
    static constexpr int exitWaitMs = 3000;

private:
    std::mutex lock;
    std::unique_ptr<juce::ChildProcess> lastLaunch; // kept so that its exit can still be collected
};

} // namespace pz::Features::Account
