// Shared main of every test executable: JUCE's GUI initialiser, and a fresh HOME for each test so
// that settings, data and downloads folders never leak between tests or touch the real account.

#include "app/JuceIncludes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include <unistd.h>

namespace
{
class FreshHomeListener : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        home = juce::File::createTempFile("stowport-home");
        home.createDirectory();
        ::setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    void OnTestEnd(const ::testing::TestInfo&) override { home.deleteRecursively(); }

private:
    juce::File home;
};

/** Sets up Xlib for the test process as the toolkit sets it up for a program: thread support, and
    an error handler that ignores errors instead of Xlib's default one, which ends the process. The
    toolkit does this only when an application object will exist, and these tests have none, yet
    their windows meet the same errors as the program's. One that the window manager destroys while
    the toolkit walks up the window tree answers with BadWindow, which the toolkit then handles. */
void setUpXlibAsInTheProgram()
{
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isEmpty())
        return;

    // Stays loaded for the whole run, so that the handler set in it stays set.
    static juce::DynamicLibrary xlib;
    if (!xlib.open("libX11.so.6"))
        return;

    using ErrorHandler = int (*)(void* display, void* event);
    using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
    using InitThreads = int (*)();

    if (auto* initThreads = reinterpret_cast<InitThreads>(xlib.getFunction("XInitThreads")))
        initThreads();

    if (auto* setErrorHandler = reinterpret_cast<SetErrorHandler>(xlib.getFunction("XSetErrorHandler")))
        setErrorHandler([](void*, void*) { return 0; });
}

/** For the web engine process. When a view goes, the toolkit tells its engine to quit and, if the
    engine has not ended 1.5 s later (a sanitizer build can take that long), terminates it; then it
    waits until the engine has *exited*, and one that a signal ended never has, so the toolkit would
    spin for ever. Ended with a status instead, the engine lets the toolkit's wait finish. */
void endWithAStatusWhenTerminated()
{
    struct sigaction action
    {
    };
    action.sa_handler = [](int) { ::_exit(128 + SIGTERM); };
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
}
} // namespace

int main(int argc, char** argv)
{
    // Started again as a web view's engine process: the toolkit takes over, as in the program.
    if (argc >= 2 && juce::String(argv[1]) == "--juce-gtkwebkitfork-child")
    {
        endWithAStatusWhenTerminated();
        return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
    }

    ::testing::InitGoogleTest(&argc, argv);

    // Paths derived from these would escape the per-test HOME.
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "STOWPORT_ACCOUNT_URL",
          "STOWPORT_API_URL", "STOWPORT_WEB_ROOT", "STOWPORT_VERSIONS_URL"})
        ::unsetenv(name);

    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshHomeListener());

    setUpXlibAsInTheProgram();
    const juce::ScopedJuceInitialiser_GUI juce;

    // The framework learns the displays' scale by running helper commands from a fork. Forked later,
    // while the demo service's threads allocate, a child of a sanitizer build can inherit a held
    // allocator lock and spin for ever instead of running the command.
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isNotEmpty())
        juce::Desktop::getInstance().getDisplays();

    return RUN_ALL_TESTS();
}
