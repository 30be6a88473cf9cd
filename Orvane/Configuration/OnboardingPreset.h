#pragma once

// The three starter set-ups, and the source of every default behaviour list.

#include "Orvane/Configuration/RawValueEnum.h"
#include "Orvane/Configuration/RemapBehavior.h"
#include "Orvane/Configuration/RuleGroup.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace orvane {

enum class OnboardingPreset : std::uint8_t { orvaneHJKLPlusSymbols, orvaneHJKL, symbolsOnly };

template <>
struct RawValueCases<OnboardingPreset> {
    static constexpr std::array<std::string_view, 3> names{"orvaneHJKLPlusSymbols", "orvaneHJKL", "symbolsOnly"};
};

// The name that marks the navigation group, which normalisation keeps present.
inline constexpr std::string_view kNavigationGroupName = "HJKL Navigation";

// The navigation group, then symbol holds, then shift holds; fresh UUIDs on every call.
std::vector<RemapBehaviorConfiguration> presetBehaviors(OnboardingPreset preset);
// The preset's navigation group alone, in a one-element list; fresh UUIDs on every call.
std::vector<RuleGroup> presetRuleGroups(OnboardingPreset preset);

// The four navigation rules (H, J, K, L to the arrows while Orvane is held), fresh UUIDs.
std::vector<KeyRemapRule> navigationRules();
// A symbol-hold or shift-hold behaviour as presets and normalisation create it.
SymbolHoldBehaviorConfiguration makeSymbolHoldBehavior(bool isEnabled);
ShiftHoldBehaviorConfiguration makeShiftHoldBehavior(bool isEnabled);

}  // namespace orvane
