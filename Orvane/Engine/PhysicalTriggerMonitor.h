#pragma once

// Watches the trigger key on every keyboard at the HID level and reports each press and
// release of its usage as it is delivered: one read of a keyboard brings the trigger's change
// and the keys typed with it, and the engine must hear them in the order the kernel gave them.

#include "Orvane/Engine/PhysicalTriggerKey.h"
#include "Platform/EventSession.h"
#include "Platform/HidManager.h"
#include "Platform/MainLoop.h"

#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace orvane {

class PhysicalTriggerMonitor {
public:
    // `atNanos`: when the keyboard reported the change, on the monotonic clock, when known.
    using StateHandler = std::function<void(bool pressed, std::optional<std::int64_t> atNanos)>;
    using LogHandler = std::function<void(std::string_view message)>;

    PhysicalTriggerMonitor(platform::HidService& hid, platform::MainLoop& loop);
    ~PhysicalTriggerMonitor();
    PhysicalTriggerMonitor(const PhysicalTriggerMonitor&) = delete;
    PhysicalTriggerMonitor& operator=(const PhysicalTriggerMonitor&) = delete;

    // Stops first, then opens a new manager. False when it cannot be opened; nothing is then
    // left open and the handlers are dropped.
    bool start(PhysicalTriggerKey trigger, StateHandler onStateChange, LogHandler log);
    // Idempotent. No report arrives after a stop.
    void stop();

    bool isMonitoring() const { return manager_ != nullptr; }
    const PhysicalTriggerKey& trigger() const { return trigger_; }

    void handleInputValue(const platform::HidValue& value);

private:
    // Out of line, so that the values of other keys pass without saving registers.
    [[gnu::noinline]] void report(bool pressed, std::optional<std::int64_t> atNanos);

    platform::HidService& hid_;
    platform::MainLoop& loop_;
    std::unique_ptr<platform::HidManager> manager_;
    PhysicalTriggerKey trigger_;
    StateHandler onStateChange_;
    LogHandler log_;
};

}  // namespace orvane
