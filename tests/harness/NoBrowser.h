#pragma once

#include "features/account/BrowserLauncher.h"

#include <atomic>

namespace stowport::test
{

/** Keeps the browser shut for its lifetime and counts what would have been opened: a test that
    must not start a sign-in would otherwise take the loopback port the sign-in tests use. */
class NoBrowser : public pz::Features::Account::BrowserLauncher
{
public:
    NoBrowser() { BrowserLauncher::set(this); }
    ~NoBrowser() override { BrowserLauncher::set(nullptr); }

    bool openInBrowser(juce::URL const&) override
    {
        ++launches;
        return false;
    }

    std::atomic<int> launches{0};
};

} // namespace stowport::test
