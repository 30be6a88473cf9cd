#include "Platform/X11Display.h"

#include <algorithm>
#include <cerrno>
#include <sys/socket.h>
#include <utility>

#include <X11/Xlib.h>
// For the display's flags only; it defines min and max as macros.
#include <X11/Xlibint.h>
#include <X11/keysym.h>
#undef min
#undef max

namespace platform {

namespace {

// The error handler is one per process. While a checked request runs, errors of our own
// connection are recorded; any other connection's go to the handler that was there before.
struct ErrorTrap {
    Display* display = nullptr;
    int firstError = 0;
    XErrorHandler previous = nullptr;
};
ErrorTrap* activeTrap = nullptr;

int trapError(Display* display, XErrorEvent* error) {
    if (activeTrap && display == activeTrap->display) {
        if (activeTrap->firstError == 0) activeTrap->firstError = error->error_code;
        return 0;
    }
    if (activeTrap && activeTrap->previous) return activeTrap->previous(display, error);
    return 0;
}

// The broken-connection handler is one per process too. For our connections it returns, and
// the per-connection exit handler marks the connection lost; others keep their old handler.
// It is the last resort, for a server that dies in the middle of a round trip: Xlib's own
// path after a broken connection releases the display's lock once too often, so the display
// looks at its socket itself before it lets Xlib read (X11Display::serverGone()).
std::vector<Display*> ourDisplays;
XIOErrorHandler previousIOHandler = nullptr;

int connectionBroken(Display* display) {
    if (std::find(ourDisplays.begin(), ourDisplays.end(), display) != ourDisplays.end()) return 0;
    return previousIOHandler ? previousIOHandler(display) : 0;
}

// Not an X error code (those run 1 to 255): the request never reached a live server.
constexpr int kConnectionLost = -1;

}  // namespace

std::unique_ptr<X11Display> X11Display::open(MainLoop& loop, const std::string& name) {
    Display* display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (!display) return nullptr;
    return std::unique_ptr<X11Display>(new X11Display(loop, display));
}

X11Display::X11Display(MainLoop& loop, Display* display) : loop_(loop), display_(display) {
    // Xlib ends the process when a connection breaks unless told otherwise: the X server
    // going away must not take the remapper (and the keyboard it holds) down with it.
    XSetIOErrorExitHandler(display_, &X11Display::connectionLost, this);
    XIOErrorHandler replaced = XSetIOErrorHandler(&connectionBroken);
    if (replaced != &connectionBroken) previousIOHandler = replaced;
    ourDisplays.push_back(display_);
    watch_ = loop_.watchReadable(fileDescriptor(), [this] { dispatchPending(); });
}

X11Display::~X11Display() {
    *alive_ = false;
    loop_.cancel(watch_);
    XCloseDisplay(display_);
    std::erase(ourDisplays, display_);
}

bool X11Display::rightAltIsAlt() const {
    if (!connected_) return false;
    // The server's keycode of the evdev key KEY_RIGHTALT (100), as every evdev keymap numbers it.
    constexpr int kRightAltKeycode = 100 + 8;
    int perKeycode = 0;
    KeySym* symbols = XGetKeyboardMapping(display_, KeyCode(kRightAltKeycode), 1, &perKeycode);
    if (!symbols) return false;
    bool alt = perKeycode > 0 && (symbols[0] == XK_Alt_R || symbols[0] == XK_Meta_R || symbols[0] == XK_Alt_L);
    XFree(symbols);
    return alt;
}

void X11Display::connectionLost(Display*, void* self) { static_cast<X11Display*>(self)->connected_ = false; }

bool X11Display::serverGone() const {
    char byte;
    for (;;) {
        ssize_t n = ::recv(fileDescriptor(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0) return false;
        if (n == 0) return true;  // the server closed the connection
        if (errno == EINTR) continue;
        return errno != EAGAIN && errno != EWOULDBLOCK;
    }
}

bool X11Display::stillConnected() {
    if (connected_ && serverGone()) {
        connected_ = false;
        // Marked as Xlib marks a broken connection, so that no later call (the close
        // included) writes to or waits on it.
        display_->flags = display_->flags | XlibDisplayIOError;
    }
    return connected_;
}

int X11Display::fileDescriptor() const { return ConnectionNumber(display_); }

void X11Display::dispatchPending() {
    dispatchPosted_ = false;
    for (;;) {
        // Xlib reads only once the socket is known to hold something other than its end.
        if (XEventsQueued(display_, QueuedAlready) == 0 && (!stillConnected() || XPending(display_) == 0)) break;
        XEvent event;
        XNextEvent(display_, &event);
        // By index: a listener may add or remove listeners while it runs.
        for (std::size_t i = 0; i < listeners_.size(); ++i) {
            auto listener = listeners_[i].second;
            if (listener) listener(event);
        }
    }
    // A broken socket stays readable for ever: stop watching it.
    if (!connected_) loop_.cancel(watch_);
}

std::uint64_t X11Display::addListener(Listener listener) {
    auto id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void X11Display::removeListener(std::uint64_t id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

int X11Display::checked(const std::function<void()>& requests) {
    if (!stillConnected()) return kConnectionLost;
    ErrorTrap* outer = activeTrap;
    XErrorHandler replaced = XSetErrorHandler(&trapError);
    ErrorTrap trap{display_, 0, replaced == &trapError && outer ? outer->previous : replaced};
    activeTrap = &trap;
    requests();
    XSync(display_, False);
    activeTrap = outer;
    XSetErrorHandler(replaced);
    scheduleQueued();
    if (!connected_) return kConnectionLost;
    return trap.firstError;
}

void X11Display::scheduleQueued() {
    if (dispatchPosted_ || !connected_ || XEventsQueued(display_, QueuedAlready) == 0) return;
    dispatchPosted_ = true;
    loop_.post([this, alive = alive_] {
        if (*alive) dispatchPending();
    });
}

}  // namespace platform
