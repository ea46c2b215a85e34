#include "view/TransientWindows.h"

#include "view/utils/GetMainWindow.h"

#include <cstdint>

namespace pz::View
{

namespace
{
#if JUCE_LINUX || JUCE_BSD
/** A connection of the program's own to the X server, for the one window property the framework
    never sets. The framework's connection is not reachable through its interface; a window's id is
    the same on every connection. Opened on first use, closed at shutdown. */
class XConnection : public juce::DeletedAtShutdown
{
public:
    using XWindow = unsigned long;

    /** The connection, or null when the X library or the server cannot be reached. */
    static XConnection* get()
    {
        if (instance == nullptr)
            instance = new XConnection();

        return instance->display != nullptr ? instance : nullptr;
    }

    ~XConnection() override
    {
        if (display != nullptr)
            closeDisplay(display);

        instance = nullptr;
    }

    /** Sets the window's WM_TRANSIENT_FOR and reads it back. A window the server does not know
        makes both an error, which the toolkit's error handler drops, and the answer false. */
    bool setTransientFor(XWindow window, XWindow parent)
    {
        setTransientForHint(display, window, parent);

        XWindow readBack = 0;
        return getTransientForHint(display, window, &readBack) != 0 && readBack == parent;
    }

private:
    using Display = void;

    XConnection()
    {
        if (!library.open("libX11.so.6"))
            return;

        openDisplay = reinterpret_cast<Display* (*)(const char*)>(library.getFunction("XOpenDisplay"));
        closeDisplay = reinterpret_cast<int (*)(Display*)>(library.getFunction("XCloseDisplay"));
        setTransientForHint = reinterpret_cast<int (*)(Display*, XWindow, XWindow)>(
            library.getFunction("XSetTransientForHint"));
        getTransientForHint = reinterpret_cast<int (*)(Display*, XWindow, XWindow*)>(
            library.getFunction("XGetTransientForHint"));

        if (openDisplay != nullptr && closeDisplay != nullptr && setTransientForHint != nullptr &&
            getTransientForHint != nullptr)
            display = openDisplay(nullptr);
    }

    juce::DynamicLibrary library;
    Display* (*openDisplay)(const char*) = nullptr;
    int (*closeDisplay)(Display*) = nullptr;
    int (*setTransientForHint)(Display*, XWindow, XWindow) = nullptr;
    int (*getTransientForHint)(Display*, XWindow, XWindow*) = nullptr;
    Display* display = nullptr;

    static inline XConnection* instance = nullptr;

    JUCE_DECLARE_NON_COPYABLE(XConnection)
};

/** The framework's X11 peer answers its native handle with the X window's id. */
XConnection::XWindow windowOf(const juce::ComponentPeer& peer)
{
    return static_cast<XConnection::XWindow>(reinterpret_cast<std::uintptr_t>(peer.getNativeHandle()));
}
#endif

/** Ties a window again whenever it is given a new native window, until the window is deleted. */
class TieKeeper final : private juce::ComponentListener
{
public:
    explicit TieKeeper(juce::Component& window)
    {
        window.addComponentListener(this);
        TransientWindows::tieToMainWindow(window);
    }

private:
    void componentParentHierarchyChanged(juce::Component& window) override
    {
        if (window.isOnDesktop())
            TransientWindows::tieToMainWindow(window);
    }

    void componentBeingDeleted(juce::Component& window) override
    {
        window.removeComponentListener(this);
        delete this;
    }
};
} // namespace

void* TransientWindows::tieToMainWindow(juce::Component& window)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* main = Utils::GetMainWindow();
    auto* peer = window.isOnDesktop() ? window.getPeer() : nullptr;
    auto* mainPeer = main != nullptr ? main->getPeer() : nullptr;
    if (peer == nullptr || mainPeer == nullptr || main == &window)
        return nullptr;

#if JUCE_LINUX || JUCE_BSD
    auto* connection = XConnection::get();
    if (connection == nullptr)
        return nullptr;

    // Another connection can name the window only once the server knows it. A question that the
    // framework's connection has to wait for the answer to sends every request it still holds
    // first, the window's creation among them.
    [[maybe_unused]] const bool focused = peer->isFocused();

    return connection->setTransientFor(windowOf(*peer), windowOf(*mainPeer)) ? mainPeer->getNativeHandle()
                                                                             : nullptr;
#else
    // Elsewhere the program's pop-ups float while it is in front (PopupWindowRegistry).
    return nullptr;
#endif
}

void TransientWindows::keepTied(juce::Component& window)
{
    JUCE_ASSERT_MESSAGE_THREAD
    new TieKeeper(window); // deletes itself with the window
}

} // namespace pz::View
