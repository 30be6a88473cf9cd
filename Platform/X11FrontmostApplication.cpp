/*
 * Tracks the window manager's active window on the shared X11 display and keeps the application
 * identifier it resolves to. The constructor adds PropertyChangeMask to the root window's event
 * mask, so handle() sees each change of the root's _NET_ACTIVE_WINDOW and calls refresh().
 * refresh() reads that property inside a checked round trip, has identify() gather the window's
 * class hint and process id, and passes them to resolve_. The observer runs only when the resolved
 * identifier differs from the one before.
 */
#include "Platform/X11FrontmostApplication.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <utility>

namespace platform {

namespace {

// One 32-bit item of `property` of `type`, or nothing.
std::optional<unsigned long> readCardinal(Display* display, Window window, Atom property, Atom type) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::optional<unsigned long> value;
    // Asking for exactly one item of the expected type: a property of another type, format or
    // length leaves `value` empty rather than misread.
    if (XGetWindowProperty(display, window, property, 0, 1, False, type, &actualType, &format, &count, &remaining,
                           &data) == Success &&
        actualType == type && format == 32 && count == 1 && data) {
        // Items of format 32 come as longs, whatever the size of a long.
        value = reinterpret_cast<unsigned long*>(data)[0];
    }
    // Freed whether or not the checks passed, since Xlib may hand back data even for a property
    // that failed them.
    if (data) XFree(data);
    return value;
}

}  // namespace

X11FrontmostApplication::X11FrontmostApplication(X11Display& display, Resolve resolve)
    : display_(display), resolve_(std::move(resolve)) {
    Display* d = display_.handle();
    activeWindowAtom_ = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    pidAtom_ = XInternAtom(d, "_NET_WM_PID", False);
    listener_ = display_.addListener([this](const XEvent& event) { handle(event); });
    // The mask is ORed with this connection's current one on the root, so root events that other
    // users of the shared display selected stay selected.
    display_.checked([&] {
        XWindowAttributes attributes{};
        XGetWindowAttributes(d, DefaultRootWindow(d), &attributes);
        XSelectInput(d, DefaultRootWindow(d), attributes.your_event_mask | PropertyChangeMask);
    });
    // Read once now, so a window already active before any change is known without waiting for an
    // event.
    refresh();
}

X11FrontmostApplication::~X11FrontmostApplication() { display_.removeListener(listener_); }

void X11FrontmostApplication::handle(const XEvent& event) {
    if (event.type != PropertyNotify || event.xproperty.atom != activeWindowAtom_) return;
    if (event.xproperty.window != DefaultRootWindow(display_.handle())) return;
    refresh();
}

void X11FrontmostApplication::refresh() {
    Display* d = display_.handle();
    std::optional<unsigned long> active;
    // An X error, or a lost connection (-1), counts as no active window.
    if (display_.checked([&] { active = readCardinal(d, DefaultRootWindow(d), activeWindowAtom_, XA_WINDOW); }) != 0) {
        active.reset();
    }
    unsigned long window = active.value_or(0);
    // A repeated nonzero window needs no new lookup; a repeated 0 runs through, but leaves the
    // identifier empty and the observer silent.
    if (window == window_ && window != 0) return;
    window_ = window;
    auto before = std::move(application_);
    application_.reset();
    if (window != 0) application_ = resolve_(identify(window));
    // Switching between two windows that resolve to the same identifier calls no observer.
    if (application_ != before && observer_) observer_();
}

WindowIdentity X11FrontmostApplication::identify(unsigned long window) const {
    Display* d = display_.handle();
    WindowIdentity identity;
    // The window may be gone by now: its properties then read as absent.
    display_.checked([&] {
        XClassHint hint{};
        if (XGetClassHint(d, window, &hint)) {
            if (hint.res_name) identity.instanceName = hint.res_name;
            if (hint.res_class) identity.className = hint.res_class;
            if (hint.res_name) XFree(hint.res_name);
            if (hint.res_class) XFree(hint.res_class);
        }
        if (auto pid = readCardinal(d, window, pidAtom_, XA_CARDINAL)) identity.processIdentifier = int(*pid);
    });
    return identity;
}

}  // namespace platform
