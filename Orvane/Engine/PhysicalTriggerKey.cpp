/*
 * Holds the fixed table of the twelve trigger keys, each with its usage on the HID keyboard page,
 * and finds one by key name. A name is first resolved through hotkeykit's name lookup; an unknown
 * name, or a valid key that is not in the table, yields nothing.
 */
#include "Orvane/Engine/PhysicalTriggerKey.h"

#include <array>

namespace orvane {

namespace {

using hotkeykit::KeyCode;

constexpr std::uint32_t kKeyboardPage = 0x07;

constexpr std::array<PhysicalTriggerKey, 12> kSupportedTriggers{{
    {KeyCode::capsLock, kKeyboardPage, 0x39},
    {KeyCode::control, kKeyboardPage, 0xE0},
    {KeyCode::shift, kKeyboardPage, 0xE1},
    {KeyCode::option, kKeyboardPage, 0xE2},
    {KeyCode::command, kKeyboardPage, 0xE3},
    {KeyCode::rightControl, kKeyboardPage, 0xE4},
    {KeyCode::rightShift, kKeyboardPage, 0xE5},
    {KeyCode::rightOption, kKeyboardPage, 0xE6},
    {KeyCode::rightCommand, kKeyboardPage, 0xE7},
    {KeyCode::tab, kKeyboardPage, 0x2B},
    {KeyCode::escape, kKeyboardPage, 0x29},
    {KeyCode::space, kKeyboardPage, 0x2C},
}};

}  // namespace

std::span<const PhysicalTriggerKey, 12> PhysicalTriggerKey::supportedTriggerKeys() { return kSupportedTriggers; }

std::optional<PhysicalTriggerKey> PhysicalTriggerKey::fromTriggerKeyName(std::string_view name) {
    auto key = hotkeykit::keyCodeFromName(name);
    if (!key) return std::nullopt;
    // The first entry whose key matches wins, in table order.
    for (const auto& trigger : kSupportedTriggers) {
        if (trigger.key == *key) return trigger;
    }
    return std::nullopt;
}

}  // namespace orvane
