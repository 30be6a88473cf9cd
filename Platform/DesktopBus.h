#pragma once

// A bus served on a loop: the user's session bus, on the application's own loop, is what the
// desktop's sources of the frontmost application (a KWin script, a GNOME Shell extension) speak
// over; the system bus is where the input service asks polkit.

#include "Platform/MainLoop.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sd_bus;

namespace platform {

class DesktopBus {
public:
    // `address` empty: the session bus of this user. nullptr when it does not connect.
    static std::unique_ptr<DesktopBus> open(MainLoop& loop, const std::string& address = {});
    // The system bus; nullptr when it does not connect.
    static std::unique_ptr<DesktopBus> openSystem(MainLoop& loop);
    ~DesktopBus();
    DesktopBus(const DesktopBus&) = delete;
    DesktopBus& operator=(const DesktopBus&) = delete;

    sd_bus* handle() const { return bus_; }
    std::string uniqueName() const;
    // The unique name that owns `name` now; nothing when nobody does.
    std::optional<std::string> ownerOf(const std::string& name) const;
    // Sends what waits and handles what came; call after queuing anything outside a callback.
    void serve();
    // Runs `task` once what came in with it has all been handled: at the end of the serve under
    // way, or at once outside one. Several reports of one read thus make one change.
    void afterServing(std::function<void()> task);
    MainLoop& loop() const { return loop_; }

private:
    DesktopBus(MainLoop& loop, sd_bus* bus);

    void armTimeout();

    MainLoop& loop_;
    sd_bus* bus_;
    MainLoop::Token watch_;
    // Wakes the bus when a call it waits on times out.
    MainLoop::Token timeout_;
    int serving_ = 0;
    std::vector<std::function<void()>> afterServing_;
};

}  // namespace platform
