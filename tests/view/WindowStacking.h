// What the window manager did with the program's windows, read from the X server over a connection
// of the test's own: the stacking order the manager publishes and the windows' transient ties.
#pragma once

#include "app/JuceIncludes.h"

#include <cstdint>
#include <vector>

namespace widgettest
{

class WindowStacking
{
public:
    using XWindow = unsigned long;

    WindowStacking()
    {
        if (!lib.open("libX11.so.6"))
            return;

        openDisplay = get<Display* (*)(const char*)>("XOpenDisplay");
        closeDisplay = get<int (*)(Display*)>("XCloseDisplay");
        defaultRoot = get<XWindow (*)(Display*)>("XDefaultRootWindow");
        internAtom = get<unsigned long (*)(Display*, const char*, int)>("XInternAtom");
        getProperty =
            get<int (*)(Display*, XWindow, unsigned long, long, long, int, unsigned long, unsigned long*,
                        int*, unsigned long*, unsigned long*, unsigned char**)>("XGetWindowProperty");
        getTransientFor = get<int (*)(Display*, XWindow, XWindow*)>("XGetTransientForHint");
        xfree = get<int (*)(void*)>("XFree");
        sendEvent = get<int (*)(Display*, XWindow, int, long, Event*)>("XSendEvent");
        sync = get<int (*)(Display*, int)>("XSync");

        if (openDisplay && closeDisplay && defaultRoot && internAtom && getProperty && getTransientFor &&
            xfree && sendEvent && sync)
            display = openDisplay(nullptr);
    }

    ~WindowStacking()
    {
        if (display != nullptr)
            closeDisplay(display);
    }

    WindowStacking(const WindowStacking&) = delete;
    WindowStacking& operator=(const WindowStacking&) = delete;

    bool isOpen() const { return display != nullptr; }

    static XWindow windowOf(const juce::Component& component)
    {
        auto* peer = component.getPeer();
        return peer != nullptr
                   ? static_cast<XWindow>(reinterpret_cast<std::uintptr_t>(peer->getNativeHandle()))
                   : 0;
    }

    /** The managed windows from the bottom to the top, as the window manager last published them. */
    std::vector<XWindow> clientsBottomToTop() const
    {
        std::vector<XWindow> clients;
        unsigned long type = 0, count = 0, remaining = 0;
        int format = 0;
        unsigned char* data = nullptr;
        const auto property = internAtom(display, "_NET_CLIENT_LIST_STACKING", 0);
        constexpr unsigned long windowType = 33; // XA_WINDOW
        if (getProperty(display, defaultRoot(display), property, 0, 4096, 0, windowType, &type, &format,
                        &count, &remaining, &data) == 0 &&
            data != nullptr)
        {
            // Format-32 items arrive as longs.
            const auto* items = reinterpret_cast<const unsigned long*>(data);
            clients.assign(items, items + count);
        }
        if (data != nullptr)
            xfree(data);
        return clients;
    }

    /** The window's place from the bottom among the managed windows; -1 when it is not managed. */
    int levelOf(const juce::Component& component) const
    {
        const auto clients = clientsBottomToTop();
        for (size_t i = 0; i < clients.size(); ++i)
            if (clients[i] == windowOf(component))
                return static_cast<int>(i);
        return -1;
    }

    /** The window the given one is transient for, 0 when none. */
    XWindow transientFor(const juce::Component& component) const
    {
        XWindow parent = 0;
        if (getTransientFor(display, windowOf(component), &parent) == 0)
            return 0;
        return parent;
    }

    /** Asks the window manager to bring the window to the front and make it active, the request a
        task bar or pager sends when the user picks a window there. The program itself hears of it
        only through the focus that follows. */
    void activate(const juce::Component& component) const
    {
        Event event{};
        event.message.type = 33; // ClientMessage
        event.message.sendEvent = 1;
        event.message.display = display;
        event.message.window = windowOf(component);
        event.message.messageType = internAtom(display, "_NET_ACTIVE_WINDOW", 0);
        event.message.format = 32;
        event.message.data[0] = 2; // from a pager: the user's own choice
        constexpr long substructureRedirectAndNotify = (1L << 20) | (1L << 19);
        sendEvent(display, defaultRoot(display), 0, substructureRedirectAndNotify, &event);
        sync(display, 0);
    }

private:
    using Display = void;

    /** Xlib's XClientMessageEvent inside its 24-long XEvent union. */
    union Event
    {
        struct
        {
            int type;
            unsigned long serial;
            int sendEvent;
            Display* display;
            XWindow window;
            unsigned long messageType;
            int format;
            long data[5];
        } message;
        long pad[24];
    };

    template <typename Fn> Fn get(const char* name) { return reinterpret_cast<Fn>(lib.getFunction(name)); }

    juce::DynamicLibrary lib;
    Display* (*openDisplay)(const char*) = nullptr;
    int (*closeDisplay)(Display*) = nullptr;
    XWindow (*defaultRoot)(Display*) = nullptr;
    unsigned long (*internAtom)(Display*, const char*, int) = nullptr;
    int (*getProperty)(Display*, XWindow, unsigned long, long, long, int, unsigned long, unsigned long*, int*,
                       unsigned long*, unsigned long*, unsigned char**) = nullptr;
    int (*getTransientFor)(Display*, XWindow, XWindow*) = nullptr;
    int (*xfree)(void*) = nullptr;
    int (*sendEvent)(Display*, XWindow, int, long, Event*) = nullptr;
    int (*sync)(Display*, int) = nullptr;
    Display* display = nullptr;
};

} // namespace widgettest
