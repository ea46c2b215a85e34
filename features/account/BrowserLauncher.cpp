/*
 * One process-wide atomic pointer picks the launcher: get returns an installed one or else a
 * system launcher built on first use, and set swaps it from any thread.
 */
#include "features/account/BrowserLauncher.h"

#include "features/account/SystemBrowserLauncher.h"

#include <atomic>

namespace pz::Features::Account
{

namespace
{
std::atomic<BrowserLauncher*> installed{nullptr};
}

BrowserLauncher& BrowserLauncher::get()
{
    static SystemBrowserLauncher system;
    auto* launcher = installed.load();
    return launcher != nullptr ? *launcher : system;
}

void BrowserLauncher::set(BrowserLauncher* launcher)
{
    installed = launcher;
}

} // namespace pz::Features::Account
