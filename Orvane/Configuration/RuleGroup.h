/*
 * Declares the group value type with its JSON encode and decode, a defaulted member-wise equality
 * and a free hashAppend. decode's path argument defaults to empty for top-level calls.
 */
#pragma once

// Named, switchable, prioritised and scoped remap rules.

#include "Orvane/Configuration/AppScope.h"
#include "Orvane/Configuration/Hashing.h"
#include "Orvane/Configuration/KeyRemapRule.h"
#include "Platform/Json.h"
#include "Platform/Uuid.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

struct RuleGroup {
    platform::Uuid id;
    std::string name;
    // Default-constructed groups start disabled at priority 0.
    bool isEnabled = false;
    std::int64_t priority = 0;  // lower comes first
    AppScope appScope;
    std::vector<KeyRemapRule> rules;

    platform::json::Json encode() const;
    static RuleGroup decode(const platform::json::Json& value, const platform::json::Path& path = {});

    friend bool operator==(const RuleGroup&, const RuleGroup&) = default;
};

void hashAppend(Hasher& hasher, const RuleGroup& group);

}  // namespace orvane

ORVANE_STD_HASH(orvane::RuleGroup);
