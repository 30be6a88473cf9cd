/*
 * Decides from the process environment whether the desktop session runs under Wayland.
 */
#include "Platform/DesktopSession.h"

namespace platform {

bool isWaylandSession(const ProcessEnvironment& environment) {
    auto display = environment.get("WAYLAND_DISPLAY");
    // An empty WAYLAND_DISPLAY counts as unset and falls through to the session type.
    if (display && !display->empty()) return true;
    return environment.get("XDG_SESSION_TYPE") == std::optional<std::string>("wayland");
}

}  // namespace platform
