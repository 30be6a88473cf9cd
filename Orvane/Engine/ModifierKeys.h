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

// Whether the event's flags report this very key down: its device bit, or the lock flag for
// Caps Lock. Nothing for a key that is no modifier.
constexpr std::optional<bool> reportedDown(hotkeykit::KeyCode key, EventFlags eventFlags) {
    auto facts = modifierKeyFacts(key);
    if (!facts) return std::nullopt;
    auto bit = facts->deviceBit != 0 ? facts->deviceBit : facts->flag;
    return (eventFlags & bit) != 0;
}

}  // namespace orvane
