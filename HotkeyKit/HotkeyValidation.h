#pragma once

// Whether a hotkey is acceptable as a global shortcut: a list of rules run in order, every
// rule's issue collected.

#include "HotkeyKit/ConflictDetection.h"
#include "HotkeyKit/HotkeyConflict.h"

#include <memory>
#include <optional>
#include <vector>

namespace hotkeykit {

class ValidationRule {
public:
    virtual ~ValidationRule() = default;
    virtual std::optional<ValidationIssue> check(const Hotkey& hotkey) const = 0;
};

class HotkeyValidator {
public:
    virtual ~HotkeyValidator() = default;
    virtual HotkeyValidationResult validate(const Hotkey& hotkey) const = 0;
};

// A key without modifiers must be one that may stand alone; the suggestion is command.
class ModifierRequirementRule final : public ValidationRule {
public:
    std::optional<ValidationIssue> check(const Hotkey& hotkey) const override;
};

// A modifier key cannot also be held as its own modifier.
class ModifierKeyRule final : public ValidationRule {
public:
    std::optional<ValidationIssue> check(const Hotkey& hotkey) const override;
};

struct StandardHotkeyValidator final : HotkeyValidator {
    std::vector<std::shared_ptr<const ValidationRule>> rules;
    // Held for callers; validate() does not consult it (the manager checks conflicts after).
    const ConflictResolver* conflictResolver = nullptr;

    StandardHotkeyValidator(std::vector<std::shared_ptr<const ValidationRule>> rules,
                            const ConflictResolver* conflictResolver = nullptr)
        : rules(std::move(rules)), conflictResolver(conflictResolver) {}

    // ModifierRequirementRule, then ModifierKeyRule.
    static StandardHotkeyValidator standard(const ConflictResolver* conflictResolver = nullptr);

    HotkeyValidationResult validate(const Hotkey& hotkey) const override;
};

}  // namespace hotkeykit
