/*
 * Builds the starter behaviour lists for the three onboarding presets. Each list holds a
 * navigation rule group of four H/J/K/L-to-arrow rules, a symbol-hold behaviour using the home-row
 * bracket table, and a shift-hold behaviour. The preset decides only which of the first two start
 * enabled. Every rule, group and behaviour gets a new random UUID on each call, so two results for
 * the same preset match in content but differ in their ids.
 */
#include "Orvane/Configuration/OnboardingPreset.h"

namespace orvane {

using hotkeykit::KeyCode;
using platform::Uuid;

namespace {

KeyRemapRule navigationRule(const char* name, KeyCode source, KeyCode output) {
    return KeyRemapRule{Uuid::random(), name, true, source, KeyRemapOutput{output}, RuleActivationMode::whileOrvaneHeld};
}

bool navigationEnabled(OnboardingPreset preset) {
    switch (preset) {
        case OnboardingPreset::orvaneHJKLPlusSymbols: return true;
        case OnboardingPreset::orvaneHJKL: return true;
        case OnboardingPreset::symbolsOnly: return false;
    }
    // Reached only for a value outside the three cases; such a value gets navigation on.
    return true;
}

bool symbolHoldsEnabled(OnboardingPreset preset) {
    switch (preset) {
        case OnboardingPreset::orvaneHJKLPlusSymbols: return true;
        case OnboardingPreset::orvaneHJKL: return false;
        case OnboardingPreset::symbolsOnly: return true;
    }
    return false;
}

RuleGroup navigationGroup(OnboardingPreset preset) {
    return RuleGroup{Uuid::random(), std::string(kNavigationGroupName), navigationEnabled(preset), 0, AppScope{},
                     navigationRules()};
}

}  // namespace

std::vector<KeyRemapRule> navigationRules() {
    return {
        navigationRule("Orvane + H to Left Arrow", KeyCode::h, KeyCode::leftArrow),
        navigationRule("Orvane + J to Down Arrow", KeyCode::j, KeyCode::downArrow),
        navigationRule("Orvane + K to Up Arrow", KeyCode::k, KeyCode::upArrow),
        navigationRule("Orvane + L to Right Arrow", KeyCode::l, KeyCode::rightArrow),
    };
}

SymbolHoldBehaviorConfiguration makeSymbolHoldBehavior(bool isEnabled) {
    auto preset = SymbolHoldPreset::homeRowBrackets;
    // The preset's default bindings are copied into a list and passed through normalizedBindings,
    // so a fresh behaviour already holds the form normalisation would give it.
    auto table = defaultBindings(preset);
    return SymbolHoldBehaviorConfiguration{
        Uuid::random(),
        std::string(kSymbolHoldsName),
        isEnabled,
        preset,
        SymbolHoldBehaviorConfiguration::normalizedBindings({table.begin(), table.end()}, preset),
        AppScope{},
        kSymbolHoldsPriority,
    };
}

ShiftHoldBehaviorConfiguration makeShiftHoldBehavior(bool isEnabled) {
    return ShiftHoldBehaviorConfiguration{Uuid::random(), std::string(kShiftHoldsName), isEnabled, AppScope{},
                                          kShiftHoldsPriority};
}

std::vector<RemapBehaviorConfiguration> presetBehaviors(OnboardingPreset preset) {
    // Shift holds start disabled in every preset. The order group, symbol holds, shift holds is
    // the same layout normalizedBehaviors produces.
    return {navigationGroup(preset), makeSymbolHoldBehavior(symbolHoldsEnabled(preset)), makeShiftHoldBehavior(false)};
}

std::vector<RuleGroup> presetRuleGroups(OnboardingPreset preset) { return {navigationGroup(preset)}; }

}  // namespace orvane
