/*
 * Builds conflict records and validation issues and turns them into user-facing text. A
 * HotkeyConflict fills a missing severity or description from its type through the helpers below.
 * The ValidationIssue factories set the kind and only the field that kind reads, and description()
 * switches on the kind to phrase it.
 */
#include "HotkeyKit/HotkeyConflict.h"

namespace hotkeykit {

namespace {

// Only commonApplication conflicts default to warning. The return after the switch covers a kind
// value outside the enumerators.
ConflictSeverity defaultSeverity(const ConflictType& type) {
    switch (type.kind) {
        case ConflictType::Kind::application: return ConflictSeverity::blocking;
        case ConflictType::Kind::commonApplication: return ConflictSeverity::warning;
        case ConflictType::Kind::system: return ConflictSeverity::blocking;
    }
    return ConflictSeverity::blocking;
}

std::string defaultDescription(const ConflictType& type) {
    switch (type.kind) {
        // For application("app.save") this gives "Already registered as 'app.save'", while the
        // system case ignores the name.
        case ConflictType::Kind::application: return "Already registered as '" + type.name + "'";
        case ConflictType::Kind::commonApplication: return "Commonly used by " + type.name;
        case ConflictType::Kind::system: return "Reserved by system";
    }
    return {};
}

}  // namespace

std::optional<ConflictSeverity> conflictSeverityFromRaw(long long raw) {
    // Only raw values 0 to 2 map to a severity, so -1 or 3 give nullopt.
    if (raw < 0 || raw > 2) return std::nullopt;
    return ConflictSeverity(raw);
}

HotkeyConflict::HotkeyConflict(Hotkey hotkey, ConflictType type, std::optional<ConflictSeverity> severity,
                               std::optional<std::string> description)
    : type(std::move(type)), hotkey(hotkey) {
    // This reads the member, not the parameter: the initializer list has already moved type into
    // the member, so the defaults must come from this->type.
    this->severity = severity.value_or(defaultSeverity(this->type));
    this->description = description ? std::move(*description) : defaultDescription(this->type);
}

ValidationIssue ValidationIssue::missingModifiers(std::optional<ModifierSet> suggestion) {
    ValidationIssue issue;
    issue.kind = Kind::missingModifiers;
    issue.suggestion = suggestion;
    return issue;
}

ValidationIssue ValidationIssue::systemReserved(std::string description) {
    ValidationIssue issue;
    issue.kind = Kind::systemReserved;
    issue.text = std::move(description);
    return issue;
}

ValidationIssue ValidationIssue::inaccessible(std::string reason) {
    ValidationIssue issue;
    issue.kind = Kind::inaccessible;
    issue.text = std::move(reason);
    return issue;
}

ValidationIssue ValidationIssue::conflictWith(HotkeyConflict conflict) {
    ValidationIssue issue;
    issue.kind = Kind::conflict;
    issue.conflict = std::move(conflict);
    return issue;
}

ValidationIssue ValidationIssue::invalidCombination(std::string reason) {
    ValidationIssue issue;
    issue.kind = Kind::invalidCombination;
    issue.text = std::move(reason);
    return issue;
}

std::string ValidationIssue::description() const {
    switch (kind) {
        case Kind::missingModifiers:
            // With a suggestion the text names it through words(); without one it lists the four
            // modifier symbols.
            if (!suggestion) return "This key requires at least one modifier (\u2318, \u2325, \u2303, or \u21E7)";
            return "This key requires modifiers. Try: " + suggestion->words();
        case Kind::systemReserved: return "Reserved by system: " + text;
        case Kind::inaccessible: return "Cannot register: " + text;
        // An issue of this kind that holds no conflict yields empty text.
        case Kind::conflict: return conflict ? conflict->description : std::string();
        case Kind::invalidCombination: return "Invalid combination: " + text;
    }
    return {};
}

const HotkeyValidationResult& HotkeyValidationResult::valid() {
    // One shared result with no issues, built on first use and returned by reference.
    static const HotkeyValidationResult shared{true, {}};
    return shared;
}

}  // namespace hotkeykit
