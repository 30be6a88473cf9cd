#pragma once

// One client connection to the X server, shared by the X11 hosts (global hot keys, the Caps
// Lock state, the frontmost window). Xlib stays out of this header: its macros (None, Bool,
// KeyPress, Status) collide with ordinary names elsewhere.

#include "Platform/MainLoop.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct _XDisplay;
union _XEvent;

namespace platform {

// Where the X11 hosts log.
inline constexpr std::string_view kX11LogSubsystem = "com.plexwyn.Orvane";
inline constexpr std::string_view kX11LogCategory = "Desktop";

class X11Display {
public:
    using Listener = std::function<void(const _XEvent&)>;

    // nullptr when `name` (empty: $DISPLAY) names no display or the server refuses us. Events
    // are handled on `loop`; reports of the hosts built on this display go there too.
    static std::unique_ptr<X11Display> open(MainLoop& loop, const std::string& name = {});
    ~X11Display();
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    _XDisplay* handle() const { return display_; }
    // Whether the keyboard map makes Right Alt an Alt key (US English) rather than AltGr, the
    // key that types a layout's third level ("@" on a German Q).
    bool rightAltIsAlt() const;
    MainLoop& loop() const { return loop_; }
    // The connection's socket: readable when the server sent something.
    int fileDescriptor() const;
    // False once the server went away; every host then reports as if no display were there.
    bool connected() { return stillConnected(); }

    // Hands every event already received, or readable without blocking, to the listeners.
    // The loop calls it when the socket is readable (a watch set up by open()).
    void dispatchPending();

    std::uint64_t addListener(Listener listener);
    void removeListener(std::uint64_t id);

    // Runs `requests` and waits for the server's verdict: the first X error code they caused,
    // or 0. Errors of other connections go to whoever handled them before.
    int checked(const std::function<void()>& requests);

private:
    X11Display(MainLoop& loop, _XDisplay* display);
    // A round trip may have read events into Xlib's queue without the socket becoming
    // readable again: they get a later loop turn of their own.
    void scheduleQueued();
    static void connectionLost(_XDisplay* display, void* self);
    // Whether the server closed our end of the connection; reads nothing.
    bool serverGone() const;
    // Notices a closed connection before Xlib would, and marks it lost.
    bool stillConnected();

    MainLoop& loop_;
    _XDisplay* display_ = nullptr;
    bool connected_ = true;
    bool dispatchPosted_ = false;
    MainLoop::Token watch_;
    std::vector<std::pair<std::uint64_t, Listener>> listeners_;
    std::uint64_t nextListener_ = 1;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform
