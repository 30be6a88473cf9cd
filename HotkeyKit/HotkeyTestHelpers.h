#pragma once

// Helpers for tests of code that uses the hotkey library: simulate a trigger, build a
// synthetic key event, reset the debug configuration, clear the shared manager.

#include "HotkeyKit/Hotkey.h"
#include "HotkeyKit/HotkeyDebugMode.h"
#include "HotkeyKit/HotkeyManager.h"

#include <cstdint>
#include <optional>
#include <string>

namespace hotkeykit {

// A key-down event value with the fields a platform key event carries.
struct SyntheticKeyEvent {
    static constexpr int kKeyDownType = 10;

    int type = kKeyDownType;
    double locationX = 0;
    double locationY = 0;
    // Key-event modifier flags (command 0x100000, option 0x80000, ...).
    std::uint64_t modifierFlags = 0;
    double timestamp = 0;
    std::int64_t windowNumber = 0;
    std::string characters;
    std::string charactersIgnoringModifiers;
    bool isARepeat = false;
    std::uint16_t keyCode = 0;

    friend bool operator==(const SyntheticKeyEvent&, const SyntheticKeyEvent&) = default;
};

class HotkeyTestHelper {
public:
    HotkeyTestHelper() = delete;

    // Dispatches a press of the hotkey (no release follows) on `manager`. An unregistered
    // hotkey runs nothing. Main loop only.
    static void simulateTrigger(const Hotkey& hotkey, HotkeyManager& manager);
    static std::optional<SyntheticKeyEvent> createKeyEvent(std::uint16_t keyCode, std::uint64_t modifierFlags);
    // Back to the no-argument debug configuration; the logger is left as it is.
    static void resetDebugConfiguration(HotkeyDebugMode& mode);
    // The shared manager, at once; every registration is removed on a later loop turn.
    static HotkeyManager& clearedSharedManager();
};

}  // namespace hotkeykit
