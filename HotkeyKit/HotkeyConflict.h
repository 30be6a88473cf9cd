#pragma once

// What a candidate hotkey collides with, and why a hotkey is not acceptable.

#include "HotkeyKit/Hotkey.h"
#include "HotkeyKit/ModifierSet.h"

#include <optional>
#include <string>
#include <vector>

namespace hotkeykit {

// Ordered by raw value: blocking < warning < informational.
enum class ConflictSeverity : int { blocking = 0, warning = 1, informational = 2 };

std::optional<ConflictSeverity> conflictSeverityFromRaw(long long raw);

struct ConflictType {
    enum class Kind { application, commonApplication, system };

    Kind kind = Kind::system;
    // The identifier under which the hotkey is registered (application) or the application
    // that uses the shortcut (commonApplication); empty for system.
    std::string name;

    static ConflictType application(std::string identifier) { return {Kind::application, std::move(identifier)}; }
    static ConflictType commonApplication(std::string appName) { return {Kind::commonApplication, std::move(appName)}; }
    static ConflictType system() { return {Kind::system, {}}; }

    friend bool operator==(const ConflictType&, const ConflictType&) = default;
};

struct HotkeyConflict {
    using Type = ConflictType;
    using Severity = ConflictSeverity;

    ConflictType type;
    ConflictSeverity severity = ConflictSeverity::blocking;
    std::string description;
    Hotkey hotkey;

    // A missing severity is warning for commonApplication and blocking otherwise; a missing
    // description is the type's default text.
    HotkeyConflict(Hotkey hotkey, ConflictType type, std::optional<ConflictSeverity> severity = std::nullopt,
                   std::optional<std::string> description = std::nullopt);

    friend bool operator==(const HotkeyConflict& a, const HotkeyConflict& b) {
        return a.type == b.type && a.severity == b.severity && a.description == b.description &&
               a.hotkey == b.hotkey && a.hotkey.behavior == b.hotkey.behavior;
    }
};

struct ValidationIssue {
    enum class Kind { missingModifiers, systemReserved, inaccessible, conflict, invalidCombination };

    Kind kind = Kind::invalidCombination;
    // missingModifiers: the suggested modifiers, if any.
    std::optional<ModifierSet> suggestion;
    // systemReserved: the description; inaccessible and invalidCombination: the reason.
    std::string text;
    // conflict: the conflict.
    std::optional<HotkeyConflict> conflict;

    static ValidationIssue missingModifiers(std::optional<ModifierSet> suggestion = std::nullopt);
    static ValidationIssue systemReserved(std::string description);
    static ValidationIssue inaccessible(std::string reason);
    static ValidationIssue conflictWith(HotkeyConflict conflict);
    static ValidationIssue invalidCombination(std::string reason);

    // The issue's text, also used inside the error texts.
    std::string description() const;

    friend bool operator==(const ValidationIssue&, const ValidationIssue&) = default;
};

struct HotkeyValidationResult {
    using Issue = ValidationIssue;

    bool isValid = true;
    std::vector<ValidationIssue> issues;

    static const HotkeyValidationResult& valid();
    static HotkeyValidationResult invalid(ValidationIssue issue) { return {false, {std::move(issue)}}; }

    friend bool operator==(const HotkeyValidationResult&, const HotkeyValidationResult&) = default;
};

}  // namespace hotkeykit
