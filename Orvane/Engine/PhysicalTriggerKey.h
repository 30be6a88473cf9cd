#pragma once

// The keys that can be the dual-role trigger, each with the USB HID usage the trigger monitor
// watches for it.

#include "HotkeyKit/KeyCode.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace orvane {

struct PhysicalTriggerKey {
    hotkeykit::KeyCode key = hotkeykit::KeyCode::capsLock;
    std::uint32_t hidUsagePage = 0x07;
    std::uint32_t hidUsage = 0x39;

    // Caps Lock: the default trigger and the fallback for a name that is no trigger.
    static constexpr PhysicalTriggerKey capsLock() { return {}; }

    // The twelve supported triggers, in lookup order.
    static std::span<const PhysicalTriggerKey, 12> supportedTriggerKeys();
    // The supported trigger named by a key's name token (any case), or nothing.
    static std::optional<PhysicalTriggerKey> fromTriggerKeyName(std::string_view name);

    friend bool operator==(const PhysicalTriggerKey&, const PhysicalTriggerKey&) = default;
};

}  // namespace orvane
