#pragma once

// What a Wayland session keeps from the X11 hosts. Remapping itself works the same under X11
// and Wayland (the keyboards are read below the desktop), but the frontmost application (and
// the toggle shortcut while the input service is not there) come from the X server, and under
// Wayland that server (Xwayland) sees only the X11 windows.

#include "Platform/ProcessEnvironment.h"

namespace platform {

// WAYLAND_DISPLAY is set, or XDG_SESSION_TYPE is "wayland"; Xwayland's DISPLAY changes nothing.
bool isWaylandSession(const ProcessEnvironment& environment);

inline constexpr const char* kWaylandShortcutLimit =
    "Wayland session: the toggle shortcut works only while an X11 window has the focus.";
// The same, for the log at start-up, when it is not known yet whether the service will answer.
inline constexpr const char* kWaylandShortcutFallbackLimit =
    "Wayland session: while the input service is not there, the toggle shortcut works only while "
    "an X11 window has the focus.";
inline constexpr const char* kWaylandApplicationLimit =
    "Wayland session: native Wayland windows count as no application, so app exclusions and "
    "app-limited rule groups apply in X11 windows only.";

}  // namespace platform
