/*
 * Tracks which application window the compositor reports as activated, through the foreign
 * toplevel management protocol. Protocol owns the connection and one Window for each announced
 * toplevel. Each Window collects its application id and activated state until the compositor's
 * done event, then applies them and moves the active pointer. The handlers only set a changed
 * flag; open and readEvents check it after dispatching and call windowChanged once, which resolves
 * the active window's identity and notifies the observer.
 */
#include "Platform/WaylandFrontmostApplication.h"

#include "Platform/X11Display.h"

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace platform {

namespace {

// The protocol's third version adds only a parent event, which says nothing of focus.
constexpr std::uint32_t kManagerVersion = 3;

struct Window {
    WaylandFrontmostApplication::Protocol* owner = nullptr;
    zwlr_foreign_toplevel_handle_v1* handle = nullptr;
    // What the compositor has said since its last done event, applied together at done.
    std::string pendingApplicationId;
    bool pendingActivated = false;
    std::string applicationId;
    bool activated = false;
};

}  // namespace

struct WaylandFrontmostApplication::Protocol {
    WaylandFrontmostApplication& source;
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    zwlr_foreign_toplevel_manager_v1* manager = nullptr;
    // The handle's listener data points at its Window, so each Window must stay at one address;
    // unique_ptr keeps it in place while the vector grows.
    std::vector<std::unique_ptr<Window>> windows;
    // Points into windows, or is null when no window is activated.
    Window* active = nullptr;
    // The focus moved in the events dispatched so far: told once they are all handled.
    bool changed = false;
    bool takeChange() { return std::exchange(changed, false); }

    explicit Protocol(WaylandFrontmostApplication& s) : source(s) {}
    ~Protocol() {
        // Handles are destroyed before the manager and the registry, and the display is
        // disconnected last.
        for (auto& window : windows) zwlr_foreign_toplevel_handle_v1_destroy(window->handle);
        if (manager) zwlr_foreign_toplevel_manager_v1_destroy(manager);
        if (registry) wl_registry_destroy(registry);
        if (display) wl_display_disconnect(display);
    }

    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version) {
        auto* self = static_cast<Protocol*>(data);
        // Only the first manager global is bound, and other interfaces are skipped.
        if (self->manager || std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) != 0) return;
        self->manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface, std::min(version, kManagerVersion)));
        zwlr_foreign_toplevel_manager_v1_add_listener(self->manager, &kManagerListener, self);
    }
    static void globalRemove(void*, wl_registry*, std::uint32_t) {}
    static constexpr wl_registry_listener kRegistryListener{global, globalRemove};

    static void toplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle) {
        auto* self = static_cast<Protocol*>(data);
        auto window = std::make_unique<Window>();
        window->owner = self;
        window->handle = handle;
        zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kWindowListener, window.get());
        self->windows.push_back(std::move(window));
    }
    static void finished(void* data, zwlr_foreign_toplevel_manager_v1*) {
        static_cast<Protocol*>(data)->source.lost("The compositor stopped its window list");
    }
    static constexpr zwlr_foreign_toplevel_manager_v1_listener kManagerListener{toplevel, finished};

    static void title(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
    static void applicationId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* id) {
        // A null id is stored as empty, which windowChanged treats as nothing to resolve.
        static_cast<Window*>(data)->pendingApplicationId = id != nullptr ? id : "";
    }
    static void outputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void outputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void state(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
        auto* window = static_cast<Window*>(data);
        // Each state event carries the full list of states, so activated is cleared first and set
        // only if it is listed.
        window->pendingActivated = false;
        const auto* state = static_cast<const std::uint32_t*>(states->data);
        // The wl_array size is in bytes, so it is divided by the entry size.
        for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i)
            if (state[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) window->pendingActivated = true;
    }
    static void done(void* data, zwlr_foreign_toplevel_handle_v1*) {
        auto* window = static_cast<Window*>(data);
        auto* self = window->owner;
        // An activated window becomes the active one. A window that was active and no longer is
        // clears it. For example, when focus moves from A to B, A's done clears active and B's
        // done sets it.
        bool wasFront = self->active == window;
        std::string before = window->applicationId;
        window->applicationId = window->pendingApplicationId;
        window->activated = window->pendingActivated;
        if (window->activated)
            self->active = window;
        else if (wasFront)
            self->active = nullptr;
        // The window is not in front before or after, so the focus did not involve it.
        if (self->active != window && !wasFront) return;
        // The window is still in front with the same id, as after a title change alone, so nothing
        // changed.
        if (wasFront && self->active == window && before == window->applicationId) return;
        // One focus change is a done for the window left and one for the window taken: told
        // once the whole read is handled, not in between.
        self->changed = true;
    }
    static void closed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
        auto* window = static_cast<Window*>(data);
        auto* self = window->owner;
        bool wasFront = self->active == window;
        if (wasFront) self->active = nullptr;
        // The handle is destroyed and its Window freed here; the Window pointer is not used after
        // the erase.
        zwlr_foreign_toplevel_handle_v1_destroy(handle);
        std::erase_if(self->windows, [&](const auto& w) { return w.get() == window; });
        if (wasFront) self->changed = true;
    }
    static void parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}
    static constexpr zwlr_foreign_toplevel_handle_v1_listener kWindowListener{
        title, applicationId, outputEnter, outputLeave, state, done, closed, parent};
};

std::unique_ptr<WaylandFrontmostApplication> WaylandFrontmostApplication::open(MainLoop& loop, const std::string& display,
                                                                               Resolve resolve, UnifiedLog& log) {
    std::unique_ptr<WaylandFrontmostApplication> source(new WaylandFrontmostApplication(loop, std::move(resolve), log));
    auto& protocol = *source->protocol_;
    // An empty name passes null, which connects to the display the Wayland environment names.
    protocol.display = wl_display_connect(display.empty() ? nullptr : display.c_str());
    if (protocol.display == nullptr) return nullptr;
    protocol.registry = wl_display_get_registry(protocol.display);
    wl_registry_add_listener(protocol.registry, &Protocol::kRegistryListener, &protocol);
    // The globals, then the windows the manager announces at once.
    if (wl_display_roundtrip(protocol.display) < 0 || protocol.manager == nullptr) return nullptr;
    // The second roundtrip delivers the toplevel events and each window's first done, so the
    // starting focus is known before open returns.
    if (wl_display_roundtrip(protocol.display) < 0) return nullptr;
    if (protocol.takeChange()) source->windowChanged();
    // The watch captures a raw pointer, and the destructor cancels the watch before the object
    // goes.
    source->watch_ = loop.watchReadable(wl_display_get_fd(protocol.display), [raw = source.get()] { raw->readEvents(); });
    return source;
}

WaylandFrontmostApplication::WaylandFrontmostApplication(MainLoop& loop, Resolve resolve, UnifiedLog& log)
    : loop_(loop), resolve_(std::move(resolve)), log_(log), protocol_(std::make_unique<Protocol>(*this)) {}

WaylandFrontmostApplication::~WaylandFrontmostApplication() {
    loop_.cancel(watch_);
    if (protocol_->manager && protocol_->display) {
        // The stop request is sent and flushed here because protocol_, destroyed after this body,
        // then disconnects the display.
        zwlr_foreign_toplevel_manager_v1_stop(protocol_->manager);
        wl_display_flush(protocol_->display);
    }
}

const std::string& WaylandFrontmostApplication::activeApplicationId() const {
    // A static empty string keeps the returned reference valid when no window is active.
    static const std::string none;
    return protocol_->active ? protocol_->active->applicationId : none;
}

void WaylandFrontmostApplication::readEvents() {
    auto* display = protocol_->display;
    // Another thread's reader is not ours to wait for: there is none, so a failed prepare
    // only means events are already queued.
    if (wl_display_prepare_read(display) == 0 && wl_display_read_events(display) < 0) {
        lost("The compositor closed the connection");
        return;
    }
    // Dispatch runs the handlers, which only mark the change, so windowChanged follows once for
    // the whole read.
    if (wl_display_dispatch_pending(display) < 0) {
        lost("The compositor's window list failed");
        return;
    }
    // Sends the requests the handlers made, such as destroying the handle of a closed window.
    wl_display_flush(display);
    if (protocol_->takeChange()) windowChanged();
}

void WaylandFrontmostApplication::lost(const char* why) {
    loop_.cancel(watch_);
    watch_ = {};
    // With active cleared, windowChanged below resolves nothing, so the observer learns that the
    // application is unknown.
    protocol_->active = nullptr;
    log_.write(std::string(kX11LogSubsystem), std::string(kX11LogCategory), LogLevel::error,
               std::string(why) + ": the frontmost application is unknown from now on");
    windowChanged();
}

void WaylandFrontmostApplication::windowChanged() {
    // The old resolution is dropped first, so no active window, or one without an id, leaves
    // application_ empty.
    application_.reset();
    if (protocol_->active != nullptr && !protocol_->active->applicationId.empty())
        application_ = resolve_(WindowIdentity{.applicationId = protocol_->active->applicationId});
    // The observer runs only after application_ holds the new value.
    if (observer_) observer_();
}

}  // namespace platform
