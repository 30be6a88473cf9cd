/*
 * Test helpers that build rules, rule groups and hold behaviours with random ids. Others project
 * group lists into names or priorities for compact expectations, and withMember patches one member
 * of an encoded object.
 */
#pragma once

// Small builders for configuration values in tests.

#include "Orvane/Configuration/OnboardingPreset.h"
#include "Orvane/Configuration/RemapConfiguration.h"
#include "Platform/Json.h"
#include "Platform/Text.h"

#include <string>
#include <vector>

namespace orvane::testing {

using hotkeykit::KeyCode;
using platform::json::Json;

// Every rule is enabled, uses the always activation mode and gets a fresh random id, so separately
// built rules do not compare equal.
inline KeyRemapRule rule(std::string name, KeyCode source = KeyCode::a, KeyCode output = KeyCode::b) {
    return KeyRemapRule{platform::Uuid::random(), std::move(name), true, source, KeyRemapOutput{output},
                        RuleActivationMode::always};
}

// Rules are named "rule 0", "rule 1" and so on; a ruleCount of 0 gives an empty group, which
// normalisation drops.
inline RuleGroup group(std::string name, std::int64_t priority, std::size_t ruleCount = 1, bool enabled = true) {
    RuleGroup result{platform::Uuid::random(), std::move(name), enabled, priority, AppScope{}, {}};
    for (std::size_t i = 0; i < ruleCount; ++i) result.rules.push_back(rule("rule " + std::to_string(i)));
    return result;
}

// Only the name is changed from what makeSymbolHoldBehavior(false) returns.
inline SymbolHoldBehaviorConfiguration symbolHolds(std::string name = "Symbol Holds") {
    auto behavior = makeSymbolHoldBehavior(false);
    behavior.name = std::move(name);
    return behavior;
}

// Only the name is changed from what makeShiftHoldBehavior(false) returns.
inline ShiftHoldBehaviorConfiguration shiftHolds(std::string name = "Shift Holds") {
    auto behavior = makeShiftHoldBehavior(false);
    behavior.name = std::move(name);
    return behavior;
}

inline std::vector<std::string> groupNames(const std::vector<RuleGroup>& groups) {
    std::vector<std::string> names;
    for (const auto& g : groups) names.push_back(g.name);
    return names;
}

inline std::vector<std::int64_t> groupPriorities(const std::vector<RuleGroup>& groups) {
    std::vector<std::int64_t> priorities;
    for (const auto& g : groups) priorities.push_back(g.priority);
    return priorities;
}

// A configuration object with one member replaced, starting from a valid encoded one.
inline Json withMember(Json object, const std::string& key, Json value) {
    object[key] = std::move(value);
    return object;
}

}  // namespace orvane::testing
