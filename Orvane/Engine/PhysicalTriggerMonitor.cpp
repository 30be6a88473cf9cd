#include "Orvane/Engine/PhysicalTriggerMonitor.h"

#include <chrono>
#include <string>

namespace orvane {

PhysicalTriggerMonitor::PhysicalTriggerMonitor(platform::HidService& hid, platform::MainLoop& loop)
    : hid_(hid), loop_(loop) {}

PhysicalTriggerMonitor::~PhysicalTriggerMonitor() { stop(); }

bool PhysicalTriggerMonitor::start(PhysicalTriggerKey trigger, StateHandler onStateChange, LogHandler log) {
    stop();
    trigger_ = trigger;
    onStateChange_ = std::move(onStateChange);
    log_ = std::move(log);

    auto manager = hid_.createManager();
    auto status = manager->open([this](const platform::HidValue& value) { handleInputValue(value); });
    if (status != platform::kHidSuccess) {
        if (log_) log_("failed to open HID manager status=" + std::to_string(status));
        onStateChange_ = nullptr;
        log_ = nullptr;
        return false;
    }
    manager_ = std::move(manager);
    if (log_) {
        log_("HID monitoring started usagePage=" + std::to_string(trigger_.hidUsagePage) +
             " usage=" + std::to_string(trigger_.hidUsage));
    }
    return true;
}

void PhysicalTriggerMonitor::stop() {
    if (manager_) {
        manager_->close();
        manager_.reset();
        if (log_) log_("HID monitoring stopped");
    }
    onStateChange_ = nullptr;
    log_ = nullptr;
}

void PhysicalTriggerMonitor::handleInputValue(const platform::HidValue& value) {
    // Every key of every keyboard comes here; all but the trigger leave at once.
    if (value.usagePage != trigger_.hidUsagePage || value.usage != trigger_.hidUsage) return;
    report(value.integerValue != 0, value.timestampNanos);
}

void PhysicalTriggerMonitor::report(bool pressed, std::optional<std::int64_t> atNanos) {
    // At once, not as a later loop item: the key events read with this value come next, and
    // they must be judged with the trigger as it is now.
    if (onStateChange_) onStateChange_(pressed, atNanos);
}

}  // namespace orvane
