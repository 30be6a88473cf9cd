#pragma once

// Facts about the modifier keys that the trigger state machine and the key event road share.

#include "HotkeyKit/KeyCode.h"
#include "Orvane/Engine/SyntheticKey.h"

#include <array>
#include <optional>

namespace orvane {

struct ModifierKeyFacts {
    hotkeykit::KeyCode key;
    EventFlags flag;       // shared by the two keys of a pair
    EventFlags deviceBit;  // this key alone; 0 for Caps Lock
};

// The nine keys whose flags-changed events can stand for the held trigger.
inline constexpr ModifierKeyFacts kInferableModifierKeys[] = {
    {hotkeykit::KeyCode::command, eventflags::command, eventflags::leftCommandDown},
    {hotkeykit::KeyCode::shift, eventflags::shift, eventflags::leftShiftDown},
    {hotkeykit::KeyCode::capsLock, eventflags::capsLock, 0},
    {hotkeykit::KeyCode::option, eventflags::option, eventflags::leftOptionDown},
    {hotkeykit::KeyCode::control, eventflags::control, eventflags::leftControlDown},
    {hotkeykit::KeyCode::rightCommand, eventflags::command, eventflags::rightCommandDown},
    {hotkeykit::KeyCode::rightShift, eventflags::shift, eventflags::rightShiftDown},
    {hotkeykit::KeyCode::rightOption, eventflags::option, eventflags::rightOptionDown},
    {hotkeykit::KeyCode::rightControl, eventflags::control, eventflags::rightControlDown},
};

// The device bits of both keys that share `flag`.
constexpr EventFlags pairDeviceBits(EventFlags flag) {
    EventFlags bits = 0;
    for (const auto& facts : kInferableModifierKeys) {
        if (facts.flag == flag) bits |= facts.deviceBit;
    }
    return bits;
}

namespace detail {

struct ModifierKeyEntry {
    EventFlags flag = 0;  // 0: no modifier
    EventFlags deviceBit = 0;
    EventFlags pairBits = 0;
};

// Indexed by key code, so that the road finds a key's facts with one load.
inline constexpr auto kModifierKeyTable = [] {
    std::array<ModifierKeyEntry, kKeyTableSize> table{};
    for (const auto& facts : kInferableModifierKeys) {
        table[hotkeykit::rawValue(facts.key)] = {facts.flag, facts.deviceBit, pairDeviceBits(facts.flag)};
    }
    return table;
}();

constexpr const ModifierKeyEntry* modifierKeyEntry(hotkeykit::KeyCode key) {
    const auto code = hotkeykit::rawValue(key);
    if (code >= kKeyTableSize || kModifierKeyTable[code].flag == 0) return nullptr;
    return &kModifierKeyTable[code];
}

}  // namespace detail

constexpr std::optional<ModifierKeyFacts> modifierKeyFacts(hotkeykit::KeyCode key) {
    const auto* entry = detail::modifierKeyEntry(key);
    if (!entry) return std::nullopt;
    return ModifierKeyFacts{key, entry->flag, entry->deviceBit};
}

constexpr bool isModifierKey(hotkeykit::KeyCode key) { return detail::modifierKeyEntry(key) != nullptr; }

// Whether the event's flags report this very key down: its own device bit, or the lock flag
// for Caps Lock. An event that carries no device bit of the pair can only say that one of the
// two is down. Nothing for a key that is no modifier.
constexpr std::optional<bool> reportedDown(hotkeykit::KeyCode key, EventFlags eventFlags) {
    const auto* entry = detail::modifierKeyEntry(key);
    if (!entry) return std::nullopt;
    bool devicesReported = (eventFlags & entry->pairBits) != 0;
    auto bit = entry->deviceBit != 0 && devicesReported ? entry->deviceBit : entry->flag;
    return (eventFlags & bit) != 0;
}

static_assert(modifierKeyFacts(hotkeykit::KeyCode::rightCommand)->deviceBit == eventflags::rightCommandDown);
static_assert(!modifierKeyFacts(hotkeykit::KeyCode::a));

}  // namespace orvane
