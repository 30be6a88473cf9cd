/*
 * Checks the text and grouping HotkeyError gives each of its cases, and the raw values and
 * settings addresses of RequiredPermission. Each test builds errors through the static factories
 * and compares errorDescription, what(), failureReason and recoverySuggestion with exact strings,
 * so any change of wording in the error type has to be matched here.
 */
#include "HotkeyKit/HotkeyError.h"

#include <stdexcept>

#include <gtest/gtest.h>

using namespace hotkeykit;

namespace {

using Text = std::optional<std::string>;

// One expected outcome. std::nullopt in reason or recovery means the accessor must return no text
// at all, which is not the same as an empty string.
struct Case {
    HotkeyError error;
    std::string description;
    Text reason;
    Text recovery;
};

// Command-K, the hotkey inside every HotkeyConflict built here; none of the expected strings names
// it.
Hotkey cmdK() { return Hotkey(KeyCode::k, ModifierSet::command); }

}  // namespace

// In this table only the permission, system-error and monitoring-unavailable cases carry a failure
// reason, and every case has a recovery. The system error puts its code in both texts, so -50
// gives "System error (-50): x" and a reason that names -50. actionFailed takes its text from the
// wrapped exception's what(), here "disk full".
TEST(HotkeyError, ThirteenCasesGiveTheirExactTexts) {
    const Case cases[] = {
        {HotkeyError::insufficientPermissions(RequiredPermission::accessibility),
         "Missing required permission: Accessibility", "Accessibility permission is required for global hotkeys",
         "Grant accessibility access in System Settings > Privacy & Security > Accessibility"},
        {HotkeyError::invalidHotkey(ValidationIssue::missingModifiers(ModifierSet::command)),
         "Invalid hotkey: This key requires modifiers. Try: Cmd", std::nullopt,
         "Add at least one modifier key (\u2318, \u2325, \u2303, or \u21E7)"},
        {HotkeyError::hotkeyAlreadyRegistered("app.toggle"),
         "A hotkey is already registered with identifier 'app.toggle'", std::nullopt,
         "Unregister the existing hotkey first or use a different identifier"},
        {HotkeyError::conflictDetected(HotkeyConflict(cmdK(), ConflictType::system(), std::nullopt, "Quit Application")),
         "Hotkey conflict: Quit Application", std::nullopt, "Choose a different key combination"},
        {HotkeyError::invalidIdentifier("Hold behavior requires both onPress and onRelease"),
         "Invalid identifier: Hold behavior requires both onPress and onRelease", std::nullopt,
         "Use alphanumeric characters and dots for namespacing (e.g., 'app.action')"},
        {HotkeyError::hotkeyNotRegistered("x"), "No hotkey registered with identifier 'x'", std::nullopt,
         "Register the hotkey before attempting to use it"},
        {HotkeyError::actionFailed(std::make_exception_ptr(std::runtime_error("disk full"))),
         "Hotkey action failed: disk full", std::nullopt, "Check the action implementation for errors"},
        {HotkeyError::systemError("x", -50), "System error (-50): x", "Carbon API returned error code -50",
         "Try restarting the application"},
        {HotkeyError::invalidCombination("nope"), "Invalid hotkey combination: nope", std::nullopt,
         "Choose a valid key combination"},
        {HotkeyError::missingModifiers(ModifierSet::empty), "Hotkey requires modifiers. Try adding: No modifiers",
         std::nullopt, "Add the suggested modifiers: No modifiers"},
        {HotkeyError::eventMonitoringUnavailable(), "Keyboard event monitoring is not available",
         "The Carbon Event Manager is not responding", "Restart the application or check system preferences"},
        {HotkeyError::platformNotSupported(), "This platform is not supported", std::nullopt,
         "This feature requires macOS 14.0 or later"},
        {HotkeyError::monitoringNotActive(), "Hotkey monitoring is not active", std::nullopt,
         "Ensure at least one hotkey is registered"},
    };
    // what() is held to the same description as errorDescription, so the std::exception view and
    // the error's own text cannot drift apart. The description streamed after the optional
    // comparisons names the failing case, since the table has no names of its own.
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.errorDescription(), c.description);
        EXPECT_STREQ(c.error.what(), c.description.c_str());
        EXPECT_EQ(c.error.failureReason(), c.reason) << c.description;
        EXPECT_EQ(c.error.recoverySuggestion(), c.recovery) << c.description;
    }
}

// An invalidHotkey error takes its recovery from its ValidationIssue, and each of these four
// issues has its own text. A conflictDetected error follows the conflict's severity: a warning
// gets advice, an informational conflict gets none. missingModifiers writes the suggested
// modifiers as symbols, so command shows as ⌘, while the empty set shows as "No modifiers" in the
// table above.
TEST(HotkeyError, RecoveryFollowsTheIssueAndTheConflictSeverity) {
    struct IssueCase {
        ValidationIssue issue;
        const char* recovery;
    };
    const IssueCase issues[] = {
        {ValidationIssue::systemReserved("Spotlight"), "Choose a different key combination that isn't reserved by the system"},
        {ValidationIssue::inaccessible("no access"), "Check accessibility permissions or try a different combination"},
        {ValidationIssue::conflictWith(HotkeyConflict(cmdK(), ConflictType::system())),
         "Choose a different key combination to avoid conflicts"},
        {ValidationIssue::invalidCombination("r"), "Use a valid key combination"},
    };
    for (const auto& c : issues) EXPECT_EQ(HotkeyError::invalidHotkey(c.issue).recoverySuggestion(), c.recovery);

    auto common = [&](ConflictSeverity severity) {
        return HotkeyError::conflictDetected(HotkeyConflict(cmdK(), ConflictType::commonApplication("Slack"), severity));
    };
    EXPECT_EQ(common(ConflictSeverity::warning).recoverySuggestion(),
              "Consider using a different combination to avoid conflicts");
    EXPECT_EQ(common(ConflictSeverity::informational).recoverySuggestion(), std::nullopt);
    EXPECT_EQ(HotkeyError::missingModifiers(ModifierSet::command).errorDescription(),
              "Hotkey requires modifiers. Try adding: \u2318");
}

// An already-registered identifier and a detected conflict both count as conflict errors, and a
// bad combination and missing modifiers both count as validation errors. A system error and an
// unknown identifier fall outside the groups checked here. kind(), code() and text() return the
// factory's arguments, and the error can be thrown and caught as std::exception.
TEST(HotkeyError, ClassificationAndPayloads) {
    EXPECT_TRUE(HotkeyError::insufficientPermissions(RequiredPermission::inputMonitoring).isPermissionError());
    EXPECT_TRUE(HotkeyError::hotkeyAlreadyRegistered("a").isConflictError());
    EXPECT_TRUE(HotkeyError::conflictDetected(HotkeyConflict(cmdK(), ConflictType::system())).isConflictError());
    EXPECT_TRUE(HotkeyError::invalidCombination("r").isValidationError());
    EXPECT_TRUE(HotkeyError::missingModifiers(ModifierSet::command).isValidationError());
    EXPECT_FALSE(HotkeyError::systemError("m", 1).isValidationError());
    EXPECT_FALSE(HotkeyError::hotkeyNotRegistered("a").isConflictError());
    auto error = HotkeyError::systemError("m", 7);
    EXPECT_EQ(error.kind(), HotkeyError::Kind::systemError);
    EXPECT_EQ(error.code(), 7);
    EXPECT_EQ(error.text(), "m");
    EXPECT_THROW(throw HotkeyError::monitoringNotActive(), std::exception);
}

// Raw values match exactly: only "Input Monitoring", with its space and capitals, maps back, and
// lower case or a missing space gives std::nullopt. Each permission has its own settings address
// and its own recovery text.
TEST(RequiredPermission, RawValuesPanesAndInstructions) {
    EXPECT_EQ(requiredPermissionFromRaw("Input Monitoring"), RequiredPermission::inputMonitoring);
    EXPECT_EQ(requiredPermissionFromRaw("accessibility"), std::nullopt);
    EXPECT_EQ(requiredPermissionFromRaw("InputMonitoring"), std::nullopt);
    EXPECT_EQ(settingsURL(RequiredPermission::accessibility),
              "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");
    EXPECT_EQ(settingsURL(RequiredPermission::inputMonitoring),
              "x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent");
    EXPECT_EQ(HotkeyError::insufficientPermissions(RequiredPermission::inputMonitoring).recoverySuggestion(),
              "Grant input monitoring access in System Settings > Privacy & Security > Input Monitoring");
}
