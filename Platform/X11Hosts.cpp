/*
 * Builds the X11 services from the process environment: opens the display $DISPLAY names, then the
 * hot-key binder and the frontmost-application tracker on it, and hands the tracker to the
 * workspace. The members are built in declaration order, display_ first, because both services
 * keep a reference to it.
 */
#include "Platform/X11Hosts.h"

#include "Platform/DesktopSession.h"

#include <utility>

namespace platform {

std::unique_ptr<X11Hosts> X11Hosts::open(MainLoop& loop, HostWorkspace& workspace, UnifiedLog& log,
                                         const ProcessEnvironment& environment) {
    // Said whether or not Xwayland is there: what it sees is never the whole desktop. (What it
    // means for the frontmost application, the desktop's own sources say.)
    if (isWaylandSession(environment))
        log.write(std::string(kX11LogSubsystem), std::string(kX11LogCategory), LogLevel::defaultLevel,
                  kWaylandShortcutFallbackLimit);
    auto name = environment.get("DISPLAY");
    std::unique_ptr<X11Display> display;
    std::string why;
    // An empty value counts as unset and is not passed on, since X11Display::open would read an
    // empty name as $DISPLAY once more.
    if (!name || name->empty()) {
        why = "No X display (DISPLAY is not set): ";
    } else if (!(display = X11Display::open(loop, *name))) {
        why = "No X display (" + *name + " does not open): ";
    }
    // Both failures end here with one error line naming the cause.
    if (!display) {
        log.write(std::string(kX11LogSubsystem), std::string(kX11LogCategory), LogLevel::error,
                  why + "global shortcuts cannot be bound");
        return nullptr;
    }
    return std::unique_ptr<X11Hosts>(new X11Hosts(std::move(display), workspace, log));
}

X11Hosts::X11Hosts(std::unique_ptr<X11Display> display, HostWorkspace& workspace, UnifiedLog& log)
    : display_(std::move(display)),
      workspace_(workspace),
      hotkeys_(*display_, log),
      frontmost_(*display_, [&workspace](const WindowIdentity& window) { return workspace.applicationIdentifier(window); }) {
    workspace_.setFrontmostSource(&frontmost_);
}

// Cleared before frontmost_ is destroyed, so the workspace keeps no pointer to a destroyed source.
X11Hosts::~X11Hosts() { workspace_.setFrontmostSource(nullptr); }

}  // namespace platform
