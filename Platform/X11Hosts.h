#pragma once

#include "Platform/HostWorkspace.h"
#include "Platform/MainLoop.h"
#include "Platform/ProcessEnvironment.h"
#include "Platform/UnifiedLog.h"
#include "Platform/X11Display.h"
#include "Platform/X11FrontmostApplication.h"
#include "Platform/X11HotkeyBinder.h"

#include <memory>

namespace platform {

// What the X server gives the application: global hot keys and the frontmost application (fed
// to the workspace for as long as this lives). The Caps Lock state needs no X server: the input
// backend reads and switches it (EvdevModifierLockService).
class X11Hosts {
public:
    // The hosts on the display $DISPLAY names. nullptr when it is unset or does not open
    // (a Wayland session without Xwayland, a console); then one log line for each of the two
    // services says it is unavailable and why.
    static std::unique_ptr<X11Hosts> open(MainLoop& loop, HostWorkspace& workspace, UnifiedLog& log,
                                          const ProcessEnvironment& environment);
    ~X11Hosts();
    X11Hosts(const X11Hosts&) = delete;
    X11Hosts& operator=(const X11Hosts&) = delete;

    X11Display& display() { return *display_; }
    HotkeyBinder& hotkeys() { return hotkeys_; }
    const X11FrontmostApplication& frontmost() const { return frontmost_; }
    X11FrontmostApplication& frontmost() { return frontmost_; }

private:
    X11Hosts(std::unique_ptr<X11Display> display, HostWorkspace& workspace, UnifiedLog& log);

    std::unique_ptr<X11Display> display_;
    HostWorkspace& workspace_;
    X11HotkeyBinder hotkeys_;
    X11FrontmostApplication frontmost_;
};

}  // namespace platform
