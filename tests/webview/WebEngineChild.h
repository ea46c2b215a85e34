#pragma once

#include "app/JuceIncludes.h"

#include <memory>
#include <utility>

namespace stowport::test
{

/** While it lives, a web view that is made starts its engine as a process of its own, this test
    executable run again (whose main hands it to the toolkit), just as the program does. Otherwise
    the toolkit would run the engine in a bare copy of the test process, whose exit would run that
    copy's clean-up of objects it does not own. Message thread; hold it only while views are made. */
class ScopedWebEngineChildAsProgram
{
public:
    ScopedWebEngineChildAsProgram() : previous(juce::JUCEApplicationBase::createInstance)
    {
        juce::JUCEApplicationBase::createInstance = &noApplication;
    }

    ~ScopedWebEngineChildAsProgram() { juce::JUCEApplicationBase::createInstance = previous; }

private:
    static juce::JUCEApplicationBase* noApplication() { return nullptr; }

    juce::JUCEApplicationBase::CreateInstanceFunction previous;

    JUCE_DECLARE_NON_COPYABLE(ScopedWebEngineChildAsProgram)
};

/** Makes a web view whose engine runs as a process of its own. */
template <typename View, typename... Args> std::unique_ptr<View> makeWebView(Args&&... args)
{
    const ScopedWebEngineChildAsProgram asProgram;
    return std::make_unique<View>(std::forward<Args>(args)...);
}

} // namespace stowport::test
