/*
 * Declares the remap rule record, its single-key output and the activation mode. Each record has
 * JSON coding, defaulted equality, and a std::hash that goes through its hashAppend overload.
 */
#pragma once

// One remap: when `source` is pressed, type `output.key` instead.

#include "HotkeyKit/KeyCode.h"
#include "Orvane/Configuration/Hashing.h"
#include "Orvane/Configuration/RawValueEnum.h"
#include "Platform/Json.h"
#include "Platform/Uuid.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane {

enum class RuleActivationMode : std::uint8_t {
    always,           // whether or not the Orvane state is on
    whileOrvaneHeld,  // only while the trigger key is held
};

template <>
struct RawValueCases<RuleActivationMode> {
    // Names are listed in enumerator order; a new mode needs its name appended here and the array
    // size raised.
    static constexpr std::array<std::string_view, 2> names{"always", "whileOrvaneHeld"};
};

struct KeyRemapOutput {
    // The output codes as an object with a single "key" member rather than as a bare key code.
    hotkeykit::KeyCode key = hotkeykit::KeyCode::a;

    platform::json::Json encode() const;
    static KeyRemapOutput decode(const platform::json::Json& value, const platform::json::Path& path = {});

    friend bool operator==(const KeyRemapOutput&, const KeyRemapOutput&) = default;
};

struct KeyRemapRule {
    platform::Uuid id;
    std::string name;
    // A default-constructed rule is disabled, maps a to a and is active always.
    bool isEnabled = false;
    hotkeykit::KeyCode source = hotkeykit::KeyCode::a;
    KeyRemapOutput output;
    RuleActivationMode activation = RuleActivationMode::always;

    platform::json::Json encode() const;
    static KeyRemapRule decode(const platform::json::Json& value, const platform::json::Path& path = {});

    friend bool operator==(const KeyRemapRule&, const KeyRemapRule&) = default;
};

void hashAppend(Hasher& hasher, const KeyRemapOutput& output);
void hashAppend(Hasher& hasher, const KeyRemapRule& rule);

}  // namespace orvane

ORVANE_STD_HASH(orvane::KeyRemapOutput);
ORVANE_STD_HASH(orvane::KeyRemapRule);
