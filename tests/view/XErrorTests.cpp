// The test process meets the window system's errors as the program does: an error about a window
// that is already gone is the toolkit's to handle and never ends the process.

#include "app/JuceIncludes.h"

#include <gtest/gtest.h>

namespace
{
using Display = void;
using XWindow = unsigned long;

struct Xlib
{
    Xlib() { ok = lib.open("libX11.so.6"); }

    template <typename Fn> Fn get(const char* name) { return reinterpret_cast<Fn>(lib.getFunction(name)); }

    juce::DynamicLibrary lib;
    bool ok = false;
};
} // namespace

TEST(XErrors, AQuestionAboutAWindowThatIsGoneEndsNothing)
{
    Xlib x;
    ASSERT_TRUE(x.ok);

    auto* open = x.get<Display* (*)(const char*)>("XOpenDisplay");
    auto* close = x.get<int (*)(Display*)>("XCloseDisplay");
    auto* defaultRoot = x.get<XWindow (*)(Display*)>("XDefaultRootWindow");
    auto* createWindow = x.get<XWindow (*)(Display*, XWindow, int, int, unsigned, unsigned, unsigned,
                                           unsigned long, unsigned long)>("XCreateSimpleWindow");
    auto* destroyWindow = x.get<int (*)(Display*, XWindow)>("XDestroyWindow");
    auto* queryTree =
        x.get<int (*)(Display*, XWindow, XWindow*, XWindow*, XWindow**, unsigned*)>("XQueryTree");
    auto* sync = x.get<int (*)(Display*, int)>("XSync");
    ASSERT_TRUE(open && close && defaultRoot && createWindow && destroyWindow && queryTree && sync);

    auto* display = open(nullptr);
    ASSERT_NE(display, nullptr);

    const auto window = createWindow(display, defaultRoot(display), 0, 0, 10, 10, 0, 0, 0);
    destroyWindow(display, window);
    sync(display, 0);

    // What the toolkit asks when it looks for a window's top-level parent, as a window manager
    // destroys its frame. Xlib's own handler would print the error and end the process here.
    XWindow root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    EXPECT_EQ(queryTree(display, window, &root, &parent, &children, &count), 0);
    sync(display, 0);

    close(display);
}
