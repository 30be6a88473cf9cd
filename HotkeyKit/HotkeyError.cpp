/*
 * Defines HotkeyError and its permission helpers. Each factory pairs a Kind with the payload that
 * kind needs: a permission, issue, conflict or ModifierSet in the variant, or a string in text_, a
 * code, or an underlying exception. errorDescription, failureReason and recoverySuggestion switch
 * on the kind and read only that payload. The constructor stores the description as what_, so the
 * message is fixed at construction.
 */
#include "HotkeyKit/HotkeyError.h"

#include <array>

namespace hotkeykit {

namespace {

// One table row per permission, holding its raw name, the settings location opened for it and its
// instruction text.
struct PermissionInfo {
    RequiredPermission permission;
    std::string_view raw;
    std::string_view settingsURL;
    std::string_view instructions;
};

// Row order matters: info() picks row 0 for accessibility and row 1 for anything else.
constexpr std::array<PermissionInfo, 2> kPermissions{{
    {RequiredPermission::accessibility, "Accessibility",
     "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility",
     "Grant accessibility access in System Settings > Privacy & Security > Accessibility"},
    {RequiredPermission::inputMonitoring, "Input Monitoring",
     "x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent",
     "Grant input monitoring access in System Settings > Privacy & Security > Input Monitoring"},
}};

const PermissionInfo& info(RequiredPermission permission) {
    // Any value other than accessibility, including one outside the enum, maps to the input
    // monitoring row.
    return kPermissions[permission == RequiredPermission::accessibility ? 0 : 1];
}

std::string describe(std::exception_ptr error) {
    // A null pointer and a thrown value not derived from std::exception both give the same generic
    // sentence.
    if (!error) return "The operation couldn\u2019t be completed.";
    try {
        // Rethrowing lets the catch clauses recover the exception's type so its what() can be
        // read.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "The operation couldn\u2019t be completed.";
    }
}

std::string issueRecovery(const ValidationIssue& issue) {
    switch (issue.kind) {
        case ValidationIssue::Kind::missingModifiers: return "Add at least one modifier key (\u2318, \u2325, \u2303, or \u21E7)";
        case ValidationIssue::Kind::systemReserved: return "Choose a different key combination that isn't reserved by the system";
        case ValidationIssue::Kind::inaccessible: return "Check accessibility permissions or try a different combination";
        case ValidationIssue::Kind::conflict: return "Choose a different key combination to avoid conflicts";
        case ValidationIssue::Kind::invalidCombination: return "Use a valid key combination";
    }
    return {};
}

// Informational conflicts get no recovery suggestion, so recoverySuggestion returns nullopt for
// them.
std::optional<std::string> conflictRecovery(ConflictSeverity severity) {
    switch (severity) {
        case ConflictSeverity::blocking: return "Choose a different key combination";
        case ConflictSeverity::warning: return "Consider using a different combination to avoid conflicts";
        case ConflictSeverity::informational: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<RequiredPermission> requiredPermissionFromRaw(std::string_view raw) {
    // Matches the table's raw names exactly, "Accessibility" or "Input Monitoring"; anything else
    // gives nullopt.
    for (const auto& p : kPermissions)
        if (p.raw == raw) return p.permission;
    return std::nullopt;
}

std::string_view rawValue(RequiredPermission permission) { return info(permission).raw; }
std::string_view settingsURL(RequiredPermission permission) { return info(permission).settingsURL; }
std::string_view instructions(RequiredPermission permission) { return info(permission).instructions; }

// Members are set in the initializer list before the body runs, so errorDescription can read them
// when what_ is computed.
HotkeyError::HotkeyError(Kind kind, Payload payload, std::string text, std::int32_t code, std::exception_ptr underlying)
    : kind_(kind), payload_(std::move(payload)), text_(std::move(text)), code_(code), underlying_(std::move(underlying)) {
    what_ = errorDescription();
}

// The braced returns rely on the constructor's defaults: empty text, code 0 and no underlying
// exception unless one is given.
HotkeyError HotkeyError::insufficientPermissions(RequiredPermission p) { return {Kind::insufficientPermissions, p}; }
HotkeyError HotkeyError::invalidHotkey(ValidationIssue issue) { return {Kind::invalidHotkey, std::move(issue)}; }
HotkeyError HotkeyError::hotkeyAlreadyRegistered(std::string identifier) {
    return {Kind::hotkeyAlreadyRegistered, {}, std::move(identifier)};
}
HotkeyError HotkeyError::conflictDetected(HotkeyConflict conflict) { return {Kind::conflictDetected, std::move(conflict)}; }
HotkeyError HotkeyError::invalidIdentifier(std::string reason) { return {Kind::invalidIdentifier, {}, std::move(reason)}; }
HotkeyError HotkeyError::hotkeyNotRegistered(std::string identifier) {
    return {Kind::hotkeyNotRegistered, {}, std::move(identifier)};
}
HotkeyError HotkeyError::actionFailed(std::exception_ptr underlying) {
    return {Kind::actionFailed, {}, {}, 0, std::move(underlying)};
}
// For example, systemError("failed", 5) describes itself as "System error (5): failed".
HotkeyError HotkeyError::systemError(std::string message, std::int32_t code) {
    return {Kind::systemError, {}, std::move(message), code};
}
HotkeyError HotkeyError::invalidCombination(std::string reason) { return {Kind::invalidCombination, {}, std::move(reason)}; }
HotkeyError HotkeyError::missingModifiers(ModifierSet suggestion) { return {Kind::missingModifiers, suggestion}; }
// These three kinds carry no payload and no text, so their messages are fixed.
HotkeyError HotkeyError::eventMonitoringUnavailable() { return {Kind::eventMonitoringUnavailable}; }
HotkeyError HotkeyError::platformNotSupported() { return {Kind::platformNotSupported}; }
HotkeyError HotkeyError::monitoringNotActive() { return {Kind::monitoringNotActive}; }

// Empty for any kind whose payload is not a permission.
std::optional<RequiredPermission> HotkeyError::permission() const {
    if (auto p = std::get_if<RequiredPermission>(&payload_)) return *p;
    return std::nullopt;
}

std::optional<ModifierSet> HotkeyError::suggestion() const {
    if (auto s = std::get_if<ModifierSet>(&payload_)) return *s;
    return std::nullopt;
}

std::string HotkeyError::errorDescription() const {
    switch (kind_) {
        case Kind::insufficientPermissions:
            // Each case reads the payload its factory stored. For example, insufficientPermissions
            // with accessibility gives "Missing required permission: Accessibility".
            return "Missing required permission: " + std::string(rawValue(*permission()));
        case Kind::invalidHotkey: return "Invalid hotkey: " + issue()->description();
        case Kind::hotkeyAlreadyRegistered: return "A hotkey is already registered with identifier '" + text_ + "'";
        case Kind::conflictDetected: return "Hotkey conflict: " + conflict()->description;
        case Kind::invalidIdentifier: return "Invalid identifier: " + text_;
        case Kind::hotkeyNotRegistered: return "No hotkey registered with identifier '" + text_ + "'";
        // The underlying exception's what() is appended; a null or non-standard one gives the
        // generic sentence.
        case Kind::actionFailed: return "Hotkey action failed: " + describe(underlying_);
        case Kind::systemError: return "System error (" + std::to_string(code_) + "): " + text_;
        case Kind::invalidCombination: return "Invalid hotkey combination: " + text_;
        // Uses the ModifierSet's description(), whereas a ValidationIssue's suggestion is phrased
        // with words().
        case Kind::missingModifiers: return "Hotkey requires modifiers. Try adding: " + suggestion()->description();
        case Kind::eventMonitoringUnavailable: return "Keyboard event monitoring is not available";
        case Kind::platformNotSupported: return "This platform is not supported";
        case Kind::monitoringNotActive: return "Hotkey monitoring is not active";
    }
    return {};
}

std::optional<std::string> HotkeyError::failureReason() const {
    switch (kind_) {
        // Only insufficientPermissions, systemError and eventMonitoringUnavailable have a failure
        // reason; every other kind gives nullopt.
        case Kind::insufficientPermissions:
            return std::string(rawValue(*permission())) + " permission is required for global hotkeys";
        // The code appears both here and in the description; a code of 5 gives a reason ending in
        // "returned error code 5".
        case Kind::systemError: return "Carbon API returned error code " + std::to_string(code_);
        case Kind::eventMonitoringUnavailable: return "The Carbon Event Manager is not responding";
        case Kind::invalidHotkey:
        case Kind::hotkeyAlreadyRegistered:
        case Kind::conflictDetected:
        case Kind::invalidIdentifier:
        case Kind::hotkeyNotRegistered:
        case Kind::actionFailed:
        case Kind::invalidCombination:
        case Kind::missingModifiers:
        case Kind::platformNotSupported:
        case Kind::monitoringNotActive: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> HotkeyError::recoverySuggestion() const {
    switch (kind_) {
        case Kind::insufficientPermissions: return std::string(instructions(*permission()));
        // An invalid hotkey's suggestion depends on the issue's kind, not on its text.
        case Kind::invalidHotkey: return issueRecovery(*issue());
        case Kind::hotkeyAlreadyRegistered: return "Unregister the existing hotkey first or use a different identifier";
        // Follows the conflict's severity, so only blocking and warning conflicts yield text.
        case Kind::conflictDetected: return conflictRecovery(conflict()->severity);
        case Kind::invalidIdentifier: return "Use alphanumeric characters and dots for namespacing (e.g., 'app.action')";
        case Kind::hotkeyNotRegistered: return "Register the hotkey before attempting to use it";
        case Kind::actionFailed: return "Check the action implementation for errors";
        case Kind::systemError: return "Try restarting the application";
        case Kind::invalidCombination: return "Choose a valid key combination";
        // Repeats the suggested modifiers carried in the payload.
        case Kind::missingModifiers: return "Add the suggested modifiers: " + suggestion()->description();
        case Kind::eventMonitoringUnavailable: return "Restart the application or check system preferences";
        case Kind::platformNotSupported: return "This feature requires macOS 14.0 or later";
        case Kind::monitoringNotActive: return "Ensure at least one hotkey is registered";
    }
    return std::nullopt;
}

}  // namespace hotkeykit
