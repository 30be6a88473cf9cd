#pragma once

// Facts about the modifier keys that the trigger state machine and the key event road share.

#include "HotkeyKit/KeyCode.h"
#include "Orvane/Engine/SyntheticKey.h"

#include <optional>

namespace orvane {

struct ModifierKeyFacts {
    hotkeykit::KeyCode key;
    EventFlags flag;       // shared by the two keys of a pair
    EventFlags deviceBit;  // this key alone; 0 for Caps Lock
};

// The nine keys whose flags-changed events can stand for the held trigger.
inline constexpr ModifierKeyFacts kInferableModifierKeys[] = {
    {hotkeykit::KeyCode::command, flags::command, flags::leftCommandDown},
    {hotkeykit::KeyCode::shift, flags::shift, flags::leftShiftDown},
    {hotkeykit::KeyCode::capsLock, flags::capsLock, 0},
    {hotkeykit::KeyCode::option, flags::option, flags::leftOptionDown},
    {hotkeykit::KeyCode::control, flags::control, flags::leftControlDown},
    {hotkeykit::KeyCode::rightCommand, flags::command, flags::rightCommandDown},
    {hotkeykit::KeyCode::rightShift, flags::shift, flags::rightShiftDown},
    {hotkeykit::KeyCode::rightOption, flags::option, flags::rightOptionDown},
    {hotkeykit::KeyCode::rightControl, flags::control, flags::rightControlDown},
};

constexpr std::optional<ModifierKeyFacts> modifierKeyFacts(hotkeykit::KeyCode key) {
    for (const auto& facts : kInferableModifierKeys) {
        if (facts.key == key) return facts;
    }
    return std::nullopt;
}

// The device bits of both keys that share `flag`.
constexpr EventFlags pairDeviceBits(EventFlags flag) {
    EventFlags bits = 0;
    for (const auto& facts : kInferableModifierKeys) {
        if (facts.flag == flag) bits |= facts.deviceBit;
    }
    return bits;
}

// Whether the event's flags report this very key down: its own device bit, or the lock flag
// for Caps Lock. An event that carries no device bit of the pair can only say that one of the
// two is down. Nothing for a key that is no modifier.
constexpr std::optional<bool> reportedDown(hotkeykit::KeyCode key, EventFlags eventFlags) {
    auto facts = modifierKeyFacts(key);
    if (!facts) return std::nullopt;
    bool devicesReported = (eventFlags & pairDeviceBits(facts->flag)) != 0;
    auto bit = facts->deviceBit != 0 && devicesReported ? facts->deviceBit : facts->flag;
    return (eventFlags & bit) != 0;
}

}  // namespace orvane
