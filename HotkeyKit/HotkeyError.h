/*
 * Defines one exception type, HotkeyError, that pairs a Kind tag with at most one structured
 * payload held in a variant, plus a free-text field, a numeric code and an optional nested
 * exception. The constructor is private, so each case is built through its own static factory.
 * Callers switch on kind() and read the payload accessor that matches it. The predicate helpers
 * group kinds so that handlers can treat permission, conflict and validation failures alike. Free
 * functions map each permission to and from its raw name and to its settings text.
 */
#pragma once

// The one error type of the hotkey library's public operations, and the two privacy
// permissions that global hotkeys depend on.

#include "HotkeyKit/HotkeyConflict.h"
#include "HotkeyKit/ModifierSet.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace hotkeykit {

// The two permissions a global hotkey can need; insufficientPermissions carries one of them as its
// payload.
enum class RequiredPermission { accessibility, inputMonitoring };

// The inverse of rawValue, returning an empty optional when the string matches no permission.
std::optional<RequiredPermission> requiredPermissionFromRaw(std::string_view raw);
// "Accessibility", "Input Monitoring"; also the permission's description.
std::string_view rawValue(RequiredPermission permission);
// The address of the settings pane that grants the permission.
std::string_view settingsURL(RequiredPermission permission);
std::string_view instructions(RequiredPermission permission);

class HotkeyError : public std::exception {
public:
    // The tag that records which factory built the error, and so which payload accessor holds a
    // value.
    enum class Kind {
        insufficientPermissions,
        invalidHotkey,
        hotkeyAlreadyRegistered,
        conflictDetected,
        invalidIdentifier,
        hotkeyNotRegistered,
        actionFailed,
        systemError,
        invalidCombination,
        missingModifiers,
        eventMonitoringUnavailable,
        platformNotSupported,
        monitoringNotActive,
    };

    static HotkeyError insufficientPermissions(RequiredPermission permission);
    static HotkeyError invalidHotkey(ValidationIssue issue);
    static HotkeyError hotkeyAlreadyRegistered(std::string identifier);
    static HotkeyError conflictDetected(HotkeyConflict conflict);
    static HotkeyError invalidIdentifier(std::string reason);
    static HotkeyError hotkeyNotRegistered(std::string identifier);
    // The underlying error's description is taken from the exception (what()).
    static HotkeyError actionFailed(std::exception_ptr underlying);
    // The only factory that takes a numeric code.
    static HotkeyError systemError(std::string message, std::int32_t code);
    static HotkeyError invalidCombination(std::string reason);
    // Carries a suggested ModifierSet, which suggestion() reads back.
    static HotkeyError missingModifiers(ModifierSet suggestion);
    static HotkeyError eventMonitoringUnavailable();
    static HotkeyError platformNotSupported();
    static HotkeyError monitoringNotActive();

    Kind kind() const { return kind_; }

    // Payloads; each is present for its own cases only.
    std::optional<RequiredPermission> permission() const;
    // std::get_if yields null whenever the payload holds a different alternative, so callers must
    // check before dereferencing; conflict() behaves the same way.
    const ValidationIssue* issue() const { return std::get_if<ValidationIssue>(&payload_); }
    const HotkeyConflict* conflict() const { return std::get_if<HotkeyConflict>(&payload_); }
    std::optional<ModifierSet> suggestion() const;
    // identifier, reason or message, by case.
    const std::string& text() const { return text_; }
    std::int32_t code() const { return code_; }
    std::exception_ptr underlying() const { return underlying_; }

    std::string errorDescription() const;
    std::optional<std::string> failureReason() const;
    std::optional<std::string> recoverySuggestion() const;

    bool isPermissionError() const { return kind_ == Kind::insufficientPermissions; }
    // An exact duplicate registration and a detected conflict both count as conflict errors.
    bool isConflictError() const { return kind_ == Kind::hotkeyAlreadyRegistered || kind_ == Kind::conflictDetected; }
    // Three kinds count as validation failures, and of these only invalidHotkey carries a
    // ValidationIssue.
    bool isValidationError() const {
        return kind_ == Kind::invalidHotkey || kind_ == Kind::invalidCombination || kind_ == Kind::missingModifiers;
    }

    // errorDescription().
    const char* what() const noexcept override { return what_.c_str(); }

private:
    using Payload = std::variant<std::monostate, RequiredPermission, ValidationIssue, HotkeyConflict, ModifierSet>;

    // The defaults leave the payload as monostate, the text empty, the code at 0 and no underlying
    // exception.
    HotkeyError(Kind kind, Payload payload = {}, std::string text = {}, std::int32_t code = 0,
                std::exception_ptr underlying = nullptr);

    Kind kind_;
    Payload payload_;
    std::string text_;
    std::int32_t code_ = 0;
    std::exception_ptr underlying_;
    // Owned by the error, so the pointer that what() returns stays valid for as long as the error
    // lives.
    std::string what_;
};

}  // namespace hotkeykit
