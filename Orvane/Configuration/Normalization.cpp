/*
 * Builds the canonical form of a configuration: the current schema version, a threshold clamped to
 * range, a trigger key name that parses, and the behaviours in a fixed order. Rule groups come
 * first, then one symbol-hold and then one shift-hold behaviour. Rule groups without rules are
 * dropped, a navigation group is added when none carries that name, and the groups are renumbered
 * by their sorted position.
 */
#include "Orvane/Configuration/OnboardingPreset.h"
#include "Orvane/Configuration/RemapConfiguration.h"
#include "Platform/Text.h"

#include <algorithm>

namespace orvane {

namespace {

// A scope that limits to or excludes no application at all admits every one.
AppScope repairedScope(AppScope scope) {
    // An including scope with no identifiers would apply nowhere and an excluding one everywhere;
    // both become the all-apps default.
    if (scope.mode != AppScopeMode::allApps && scope.bundleIdentifiers.empty()) return AppScope{};
    return scope;
}

bool comesBefore(const RuleGroup& a, const RuleGroup& b) {
    if (a.priority != b.priority) return a.priority < b.priority;
    // Equal priorities fall back to a locale-aware, case-insensitive name order.
    return platform::text::localizedCaseInsensitiveCompare(a.name, b.name) < 0;
}

}  // namespace

std::vector<RuleGroup> normalizedRuleGroups(std::vector<RuleGroup> groups) {
    std::erase_if(groups, [](const RuleGroup& group) { return group.rules.empty(); });
    // When no group with rules is left, the preset's groups take their place.
    if (groups.empty()) groups = presetRuleGroups(OnboardingPreset::orvaneHJKL);

    bool hasNavigation = std::any_of(groups.begin(), groups.end(),
                                     [](const RuleGroup& group) { return group.name == kNavigationGroupName; });
    if (!hasNavigation) {
        auto navigation = presetRuleGroups(OnboardingPreset::orvaneHJKL).front();
        navigation.priority = std::int64_t(groups.size());
        groups.push_back(std::move(navigation));
    }

    std::stable_sort(groups.begin(), groups.end(), comesBefore);
    // Renumbers by position: priorities 5, 5, 2 on groups B, A, C sort to C, A, B and become 0, 1,
    // 2.
    for (std::size_t i = 0; i < groups.size(); ++i) groups[i].priority = std::int64_t(i);
    return groups;
}

std::vector<RemapBehaviorConfiguration> normalizedBehaviors(std::span<const RemapBehaviorConfiguration> behaviors) {
    std::vector<RemapBehaviorConfiguration> result;
    for (auto& group : normalizedRuleGroups(ruleGroupBehaviors(behaviors))) result.emplace_back(std::move(group));

    const auto* foundSymbolHolds = symbolHoldBehavior(behaviors);
    // Exactly one symbol-hold behaviour is emitted: the one symbolHoldBehavior finds, or a newly
    // made one; further entries of that kind are not carried over.
    auto symbolHolds = foundSymbolHolds ? *foundSymbolHolds : makeSymbolHoldBehavior(false);
    symbolHolds.appScope = repairedScope(std::move(symbolHolds.appScope));
    symbolHolds.bindings =
        SymbolHoldBehaviorConfiguration::normalizedBindings(symbolHolds.bindings, symbolHolds.preset);
    result.emplace_back(std::move(symbolHolds));

    const auto* foundShiftHolds = shiftHoldBehavior(behaviors);
    auto shiftHolds = foundShiftHolds ? *foundShiftHolds : makeShiftHoldBehavior(false);
    shiftHolds.appScope = repairedScope(std::move(shiftHolds.appScope));
    result.emplace_back(std::move(shiftHolds));
    return result;
}

RemapConfiguration RemapConfiguration::normalized() const {
    RemapConfiguration result;
    result.schemaVersion = kCurrentSchemaVersion;
    result.remapperEnabled = remapperEnabled;
    result.dualRoleThresholdMs =
        std::clamp(dualRoleThresholdMs, kMinimumDualRoleThresholdMs, kMaximumDualRoleThresholdMs);
    result.holdMode = holdMode;
    result.triggerKeyName =
        hotkeykit::keyCodeFromName(triggerKeyName) ? triggerKeyName : std::string(kDefaultTriggerKeyName);
    result.debugLoggingEnabled = debugLoggingEnabled;
    result.includeShiftInOrvaneModifiers = includeShiftInOrvaneModifiers;
    result.behaviors = normalizedBehaviors(behaviors);
    return result;
}

}  // namespace orvane
