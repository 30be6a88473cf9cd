#pragma once

// The root of the user's remap setup, its JSON form with every default, and the normalisation
// that repairs it before it is used, stored, exported or imported.

#include "Orvane/Configuration/Hashing.h"
#include "Orvane/Configuration/RawValueEnum.h"
#include "Orvane/Configuration/RemapBehavior.h"
#include "Orvane/Configuration/RuleGroup.h"
#include "Platform/Json.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// What holding the trigger key does.
enum class OrvaneHoldMode : std::uint8_t { injectModifiers, activateLayer, injectAndLayer };

template <>
struct RawValueCases<OrvaneHoldMode> {
    static constexpr std::array<std::string_view, 3> names{"injectModifiers", "activateLayer", "injectAndLayer"};
};

constexpr bool activatesLayer(OrvaneHoldMode mode) {
    switch (mode) {
        case OrvaneHoldMode::injectModifiers: return false;
        case OrvaneHoldMode::activateLayer: return true;
        case OrvaneHoldMode::injectAndLayer: return true;
    }
    return false;
}

constexpr bool injectsModifiers(OrvaneHoldMode mode) {
    switch (mode) {
        case OrvaneHoldMode::injectModifiers: return true;
        case OrvaneHoldMode::activateLayer: return false;
        case OrvaneHoldMode::injectAndLayer: return true;
    }
    return false;
}

inline constexpr std::int64_t kCurrentSchemaVersion = 2;
inline constexpr std::int64_t kMinimumDualRoleThresholdMs = 100;
inline constexpr std::int64_t kMaximumDualRoleThresholdMs = 350;
inline constexpr std::string_view kDefaultTriggerKeyName = "capslock";

// The eight field names, which are also the JSON keys.
inline constexpr std::array<std::string_view, 8> kRemapConfigurationKeys{
    "schemaVersion",       "remapperEnabled",       "dualRoleThresholdMs",           "holdMode",
    "triggerKeyName",      "debugLoggingEnabled",   "includeShiftInOrvaneModifiers", "behaviors"};

struct RemapConfiguration {
    std::int64_t schemaVersion = kCurrentSchemaVersion;
    bool remapperEnabled = true;
    std::int64_t dualRoleThresholdMs = 200;
    OrvaneHoldMode holdMode = OrvaneHoldMode::injectAndLayer;
    std::string triggerKeyName = std::string(kDefaultTriggerKeyName);  // a key's name token
    bool debugLoggingEnabled = false;
    bool includeShiftInOrvaneModifiers = true;
    // Empty in a default-constructed value; defaultConfiguration() fills in the preset.
    std::vector<RemapBehaviorConfiguration> behaviors;

    // The defaults with the behaviours of the preset orvaneHJKL, built afresh (new UUIDs).
    static RemapConfiguration defaultConfiguration();

    // Missing or null keys take the defaults; present values must be valid. Not normalised.
    static RemapConfiguration decode(const platform::json::Json& value, const platform::json::Path& path = {});
    // Parses and decodes; throws platform::json::DecodingError.
    static RemapConfiguration fromJsonText(std::string_view jsonText);

    // All eight keys in declared order, values as held. Not normalised.
    platform::json::Json encode() const;
    // The compact stored form; nothing when a text field is not valid UTF-8.
    std::optional<std::string> jsonText() const;

    // The repaired configuration: schema 2, threshold clamped, a trigger name that names a key,
    // and the behaviour list normalised. Idempotent.
    RemapConfiguration normalized() const;

    friend bool operator==(const RemapConfiguration&, const RemapConfiguration&) = default;
};

// Rule groups (repaired), then one symbol-hold behaviour, then one shift-hold behaviour.
std::vector<RemapBehaviorConfiguration> normalizedBehaviors(std::span<const RemapBehaviorConfiguration> behaviors);
// Groups without rules dropped, the navigation group guaranteed, sorted by priority then
// name, and renumbered 0, 1, 2, ...
std::vector<RuleGroup> normalizedRuleGroups(std::vector<RuleGroup> groups);

void hashAppend(Hasher& hasher, const RemapConfiguration& configuration);

}  // namespace orvane

ORVANE_STD_HASH(orvane::RemapConfiguration);
