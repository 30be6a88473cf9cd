#pragma once

// Watches the Fn key on its own, which the hot-key service cannot bind: a flags tap reports
// every modifier-flag change, and each change of the Fn flag goes to one handler on a later
// main-loop turn. It never changes or swallows events.

#include "HotkeyKit/HotkeyLogger.h"
#include "Platform/HotkeyBinder.h"
#include "Platform/MainLoop.h"

#include <atomic>
#include <functional>
#include <memory>

namespace hotkeykit {

class FnKeyMonitor {
public:
    // True when Fn went down, false when it went up.
    using Handler = std::function<void(bool pressed)>;

    // All three must outlive the monitor.
    FnKeyMonitor(platform::MainLoop& loop, platform::HotkeyBinder& binder, const HotkeyLogger& logger);
    // Stops first, tearing the tap down.
    ~FnKeyMonitor();
    FnKeyMonitor(const FnKeyMonitor&) = delete;
    FnKeyMonitor& operator=(const FnKeyMonitor&) = delete;

    bool isMonitoring() const { return isMonitoring_; }

    // Creates the tap and keeps `handler`. A refused tap throws EventMonitorError
    // failedToCreateEventHandler with status -1, the handler kept all the same. A start while
    // monitoring keeps the earlier handler.
    void start(Handler handler);
    // Removes the tap and drops the handler. Changes already queued still reach the handler
    // that was current when they were seen. Idempotent.
    void stop();

    // The Fn state last reported by any monitor in the process. Fn is one key of one
    // keyboard session, so all monitors share what they last saw of it: with two running, the
    // first to see a change reports it and the other reports nothing. It survives stop, start
    // and the monitors' destruction, for the life of the process.
    static bool lastFnState() { return lastFnState_.load(std::memory_order_relaxed); }

private:
    void handleTapEvent(const platform::FlagsTapEvent& event);

    platform::MainLoop& loop_;
    platform::HotkeyBinder& binder_;
    const HotkeyLogger& logger_;
    std::unique_ptr<platform::FlagsTap> tap_;
    Handler handler_;
    bool isMonitoring_ = false;
    inline static std::atomic<bool> lastFnState_{false};
};

}  // namespace hotkeykit
