#include "app/DisplayCheck.h"

#include "app/SharedConstants.h"

#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace pz::App
{
namespace
{
// The libraries the window system loads for X; without either it cannot open a window.
constexpr const char* x11Library = "libX11.so.6";
constexpr const char* xextLibrary = "libXext.so.6";

using InitThreadsFunction = int (*)();
using OpenDisplayFunction = void* (*)(const char*);
using CloseDisplayFunction = int (*)(void*);

/** Text from outside (the environment, the X server) made fit for one line of a terminal. */
juce::String oneLine(const juce::String& text)
{
    juce::String line;
    for (auto character : text)
        line << (character < 0x20 || character == 0x7f ? juce::juce_wchar(' ') : character);

    while (line.contains("  "))
        line = line.replace("  ", " ");

    return line.trim();
}

/** While alive, whatever the process writes to standard error goes into a pipe instead. The X
    client library writes an X server's reason for refusing a client straight there; caught, it
    becomes part of the program's one line. */
class StandardErrorCapture
{
public:
    StandardErrorCapture()
    {
        // Started with standard error closed, there is nothing to keep apart.
        if (::fcntl(STDERR_FILENO, F_GETFD) < 0)
            return;

        int ends[2];
        // Non-blocking, so a writer can never stall on a full pipe while nobody reads it.
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
            return;

        std::fflush(stderr);
        savedError = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (savedError < 0 || ::dup2(ends[1], STDERR_FILENO) < 0)
        {
            ::close(ends[0]);
            ::close(ends[1]);
            if (savedError >= 0)
                ::close(savedError);
            savedError = -1;
            return;
        }

        ::close(ends[1]);
        readEnd = ends[0];
    }

    ~StandardErrorCapture() { finish(); }

    /** Puts standard error back and returns what was written meanwhile. */
    juce::String finish()
    {
        if (readEnd < 0)
            return {};

        std::fflush(stderr);
        ::dup2(savedError, STDERR_FILENO);
        ::close(savedError);

        juce::MemoryBlock written;
        char buffer[512];
        for (;;)
        {
            const auto count = ::read(readEnd, buffer, sizeof(buffer));
            if (count <= 0)
                break;
            written.append(buffer, static_cast<size_t>(count));
        }

        ::close(readEnd);
        readEnd = savedError = -1;
        return written.toString();
    }

private:
    int savedError = -1;
    int readEnd = -1;

    JUCE_DECLARE_NON_COPYABLE(StandardErrorCapture)
};

juce::Result refuse(const juce::String& reason)
{
    return juce::Result::fail(applicationName + " needs a graphical display and cannot use one: " + reason +
                              ".");
}
} // namespace

juce::Result DisplayCheck::probe()
{
    // Without DISPLAY the window system would try ":0.0", the local console, which is not the
    // desktop of a user who started the program over a remote shell.
    const auto name = juce::SystemStats::getEnvironmentVariable("DISPLAY", {});
    if (name.isEmpty())
        return refuse("DISPLAY is not set");

    // Loaded as the window system loads them, and left loaded: it uses them right after.
    auto* x11 = ::dlopen(x11Library, RTLD_LOCAL | RTLD_NOW);
    auto* xext = ::dlopen(xextLibrary, RTLD_LOCAL | RTLD_NOW);
    if (x11 == nullptr || xext == nullptr)
        return refuse(juce::String("the X11 libraries (") + x11Library + ", " + xextLibrary +
                      ") cannot be loaded");

    auto initThreads = reinterpret_cast<InitThreadsFunction>(::dlsym(x11, "XInitThreads"));
    auto openDisplay = reinterpret_cast<OpenDisplayFunction>(::dlsym(x11, "XOpenDisplay"));
    auto closeDisplay = reinterpret_cast<CloseDisplayFunction>(::dlsym(x11, "XCloseDisplay"));
    if (initThreads == nullptr || openDisplay == nullptr || closeDisplay == nullptr)
        return refuse(juce::String("the X11 library (") + x11Library + ") lacks the functions it needs");

    // Thread support must be the client library's first call, as the window system makes it.
    initThreads();

    const auto quoted = "\"" + oneLine(name) + "\"";
    StandardErrorCapture capture;
    auto* display = openDisplay(name.toRawUTF8());
    const auto serverSaid = oneLine(capture.finish());

    if (display != nullptr)
    {
        closeDisplay(display);
        return juce::Result::ok();
    }

    if (serverSaid.isNotEmpty())
        return refuse("the X server at DISPLAY " + quoted + " refused the connection (" + serverSaid + ")");

    return refuse("no X server answers at DISPLAY " + quoted);
}

} // namespace pz::App
