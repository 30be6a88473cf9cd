#pragma once

// Names for behaviours outside the configuration: their kind, an identifier for the screens,
// and the display summary the application model builds for the menu bar and the rules page.

#include "Orvane/Configuration/Hashing.h"
#include "Orvane/Configuration/RawValueEnum.h"
#include "Platform/Json.h"
#include "Platform/Uuid.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The order matches the alternatives of RemapBehaviorConfiguration.
enum class RemapBehaviorKind : std::uint8_t { ruleGroup, symbolHolds, shiftHolds };

template <>
struct RawValueCases<RemapBehaviorKind> {
    static constexpr std::array<std::string_view, 3> names{"ruleGroup", "symbolHolds", "shiftHolds"};
};

// A behaviour's UUID, coded as {"rawValue": "<UUID>"}.
struct RemapBehaviorID {
    platform::Uuid rawValue;

    const platform::Uuid& id() const { return rawValue; }

    platform::json::Json encode() const;
    static RemapBehaviorID decode(const platform::json::Json& value, const platform::json::Path& path = {});

    friend bool operator==(const RemapBehaviorID&, const RemapBehaviorID&) = default;
};

struct RemapBehaviorDescriptor {
    RemapBehaviorID id;
    RemapBehaviorKind kind = RemapBehaviorKind::ruleGroup;
    std::string title;
    std::string description;
    std::string iconSystemName;
    bool isEnabled = false;
    std::vector<std::string> excludedBundleIdentifiers;
    std::int64_t displayOrder = 0;

    friend bool operator==(const RemapBehaviorDescriptor&, const RemapBehaviorDescriptor&) = default;
};

void hashAppend(Hasher& hasher, const RemapBehaviorID& id);
void hashAppend(Hasher& hasher, const RemapBehaviorDescriptor& descriptor);

}  // namespace orvane

ORVANE_STD_HASH(orvane::RemapBehaviorID);
ORVANE_STD_HASH(orvane::RemapBehaviorDescriptor);
