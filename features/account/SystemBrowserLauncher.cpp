#include "features/account/SystemBrowserLauncher.h"

namespace pz::Features::Account
{

bool SystemBrowserLauncher::openInBrowser(juce::URL const& url)
{
    auto process = std::make_unique<juce::ChildProcess>();
    if (!process->start(juce::StringArray{"xdg-open", url.toString(true)}, 0))
        return false;

    // xdg-open fails fast when there is no browser; one that keeps running has handed the address
    // over (or is the browser itself).
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(exitWaitMs);
    bool ok = true;
    while (juce::Time::getMillisecondCounter() < deadline && !juce::Thread::currentThreadShouldExit())
    {
        if (!process->isRunning())
        {
            ok = process->getExitCode() == 0;
            break;
        }
        juce::Thread::sleep(20);
    }

    const std::lock_guard<std::mutex> guard(lock);
    lastLaunch = std::move(process);
    return ok;
}

} // namespace pz::Features::Account
