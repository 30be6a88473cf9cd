#pragma once

// Linux input key codes (KEY_*) against the virtual key codes the rest of the system names keys
// by, with each key's HID usage and, for modifier keys, the flags it stands for. One table
// answers both directions.

#include "Platform/EventFlags.h"
#include "Platform/EventSession.h"

#include <cstdint>
#include <optional>
#include <span>

namespace platform::linuxinput {

// Highest Linux key code the lookups know; larger codes name no key.
inline constexpr std::uint16_t kMaxLinuxKey = 0x2ff;

struct KeyEntry {
    std::uint16_t virtualKey;
    std::uint16_t linuxKey;
    std::uint32_t usagePage;
    std::uint32_t usage;
};

std::span<const KeyEntry> keyTable();
// A Linux key with no row travels as unnamedkey::other; the backend remembers which it was.

std::optional<std::uint16_t> linuxKeyForVirtual(std::uint16_t virtualKey);
std::optional<std::uint16_t> virtualKeyForLinux(std::uint16_t linuxKey);
// The table row of a Linux key; nullptr when the key has none. A table access.
const KeyEntry* entryForLinux(std::uint16_t linuxKey);

// What a modifier key contributes to an event's flags.
struct ModifierRole {
    EventFlags flag = 0;       // shared by the two keys of a pair
    EventFlags deviceBit = 0;  // this key alone; 0 for Caps Lock and Fn
    std::uint16_t pairedKey = 0;  // the other Linux key of the pair; 0 for none
};
// Left and right Shift, Control, Alt (Option) and Super (Command), Caps Lock and Fn.
std::optional<ModifierRole> modifierRole(std::uint16_t linuxKey);

// The flags of an event while `heldKeys` are down and the Caps Lock lock is as given.
EventFlags flagsForHeldKeys(std::span<const std::uint16_t> heldKeys, bool capsLockOn);

}  // namespace platform::linuxinput
