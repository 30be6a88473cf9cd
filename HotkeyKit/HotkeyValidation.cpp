/*
 * Validates a hotkey against a list of rules, each of which returns at most one issue. The
 * standard validator uses two rules: a key that may not stand alone needs a modifier, and a
 * modifier key cannot also be its own modifier. validate runs every rule in list order and
 * collects every issue rather than stopping at the first. The result is valid exactly when no rule
 * reported anything.
 */
#include "HotkeyKit/HotkeyValidation.h"

namespace hotkeykit {

std::optional<ValidationIssue> ModifierRequirementRule::check(const Hotkey& hotkey) const {
    // Example: a key with no modifiers that mayStandAlone rejects yields missingModifiers,
    // suggesting command; adding any modifier, or using a key allowed to stand alone, passes.
    if (!hotkey.modifiers.isEmpty() || mayStandAlone(hotkey.key)) return std::nullopt;
    return ValidationIssue::missingModifiers(ModifierSet::command);
}

std::optional<ValidationIssue> ModifierKeyRule::check(const Hotkey& hotkey) const {
    // Left and right variants map to the same modifier. Example: rightShift held with shift fails,
    // but rightShift with only command passes.
    auto ownModifier = [&]() -> std::optional<std::pair<ModifierSet, const char*>> {
        if (hotkey.key == KeyCode::command || hotkey.key == KeyCode::rightCommand)
            return std::pair{ModifierSet::command, "Cannot use Command as both key and modifier"};
        if (hotkey.key == KeyCode::shift || hotkey.key == KeyCode::rightShift)
            return std::pair{ModifierSet::shift, "Cannot use Shift as both key and modifier"};
        if (hotkey.key == KeyCode::option || hotkey.key == KeyCode::rightOption)
            return std::pair{ModifierSet::option, "Cannot use Option as both key and modifier"};
        if (hotkey.key == KeyCode::control || hotkey.key == KeyCode::rightControl)
            return std::pair{ModifierSet::control, "Cannot use Control as both key and modifier"};
        return std::nullopt;
    }();
    // Non-modifier keys, and modifier keys not held as their own modifier, pass.
    if (!ownModifier || !hotkey.modifiers.contains(ownModifier->first)) return std::nullopt;
    return ValidationIssue::invalidCombination(ownModifier->second);
}

// Builds the rules in order: the modifier requirement first, the modifier-key rule second. Issues
// are reported in that order.
StandardHotkeyValidator StandardHotkeyValidator::standard(const ConflictResolver* conflictResolver) {
    return StandardHotkeyValidator(
        {std::make_shared<ModifierRequirementRule>(), std::make_shared<ModifierKeyRule>()}, conflictResolver);
}

HotkeyValidationResult StandardHotkeyValidator::validate(const Hotkey& hotkey) const {
    std::vector<ValidationIssue> issues;
    for (const auto& rule : rules)
        if (auto issue = rule->check(hotkey)) issues.push_back(std::move(*issue));
    // Example: shift as the key with shift as its modifier gives one issue, from the modifier-key
    // rule, so valid is false.
    bool valid = issues.empty();
    return {valid, std::move(issues)};
}

}  // namespace hotkeykit
