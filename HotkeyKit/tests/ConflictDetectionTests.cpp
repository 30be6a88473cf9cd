/*
 * Tests `ConflictResolver::checkConflicts` and the conflict value types. A hotkey is checked
 * against the registry, then the system-reserved table, then the common-application table.
 * Matching compares key and exact modifier set and ignores behaviour. Blocking results sort ahead
 * of warnings, and blocking results from different steps keep their step order. Further tests pin
 * the sizes of both tables, the severity and description each conflict type fills in by default,
 * the raw severity mapping, and the text each `ValidationIssue` produces.
 */
#include "HotkeyKit/ConflictDetection.h"

#include <gtest/gtest.h>

using namespace hotkeykit;

namespace {

// Members initialise in declaration order, so the clock exists before the registry receives it and
// the registry before the resolver. Reordering these fields would pass an unconstructed object to
// a constructor.
struct ResolverFixture : ::testing::Test {
    platform::VirtualClock clock;
    HotkeyRegistry registry{clock};
    ConflictResolver resolver{registry};
};

const ModifierSet cmd = ModifierSet::command;
const ModifierSet ctrl = ModifierSet::control;

}  // namespace

TEST_F(ResolverFixture, RegisteredElsewhereComesFirstThenTheInformationalOne) {
    // The registered entry is a tap while the checked hotkey repeats, so a registry match
    // disregards behaviour.
    registry.insert({"x", Hotkey(KeyCode::k, ctrl), HotkeyAction::tap([] {}), {}});
    auto conflicts = resolver.checkConflicts(Hotkey(KeyCode::k, ctrl, HotkeyBehavior::repeat(1)));
    ASSERT_EQ(conflicts.size(), 2u);
    EXPECT_EQ(conflicts[0].type, ConflictType::application("x"));
    EXPECT_EQ(conflicts[0].severity, ConflictSeverity::blocking);
    // The description comes from the application conflict's default text, which quotes the
    // registered identifier.
    EXPECT_EQ(conflicts[0].description, "Already registered as 'x'");
    // Ctrl+K is also in the common-application table at informational severity, so it follows the
    // blocking registry conflict.
    EXPECT_EQ(conflicts[1].type, ConflictType::commonApplication("Slack/Teams"));
    EXPECT_EQ(conflicts[1].severity, ConflictSeverity::informational);
    EXPECT_EQ(conflicts[1].description, "Quick Switcher");
}

TEST_F(ResolverFixture, TableMatchesByKeyAndModifiersOnly) {
    struct Case {
        Hotkey hotkey;
        std::vector<HotkeyConflict> expected;
    };
    // Linux applications copy, save and undo with Ctrl; Super belongs to the desktop.
    const Hotkey altF4(KeyCode::f4, ModifierSet::option), ctrlZ(KeyCode::z, ctrl), ctrlC(KeyCode::c, ctrl),
        ctrlShiftS(KeyCode::s, ModifierSet{ModifierSet::control, ModifierSet::shift});
    // Each case gives the full expected result, and an empty vector means no conflict at all. For
    // example, Alt+Shift+F4 misses the Alt+F4 entry because the modifier set must match exactly,
    // not merely contain Alt.
    const Case cases[] = {
        {altF4, {HotkeyConflict(altF4, ConflictType::system(), ConflictSeverity::blocking, "Close Window")}},
        {Hotkey(KeyCode::f4, ModifierSet::optionShift), {}},
        {ctrlZ, {HotkeyConflict(ctrlZ, ConflictType::commonApplication("Most Apps"), ConflictSeverity::warning, "Undo")}},
        {ctrlC, {HotkeyConflict(ctrlC, ConflictType::commonApplication("Most Apps"), ConflictSeverity::warning, "Copy")}},
        {Hotkey(KeyCode::c, cmd), {}},
        {Hotkey(KeyCode::z, cmd), {}},
        {ctrlShiftS,
         {HotkeyConflict(ctrlShiftS, ConflictType::commonApplication("Most Apps"), ConflictSeverity::informational, "Save As")}},
        {Hotkey(KeyCode::k, ModifierSet::commandOption), {}},
    };
    // Streaming the canonical string makes a failing case name its hotkey.
    for (const auto& c : cases) EXPECT_EQ(resolver.checkConflicts(c.hotkey), c.expected) << c.hotkey.canonicalString();
    // A repeating hotkey with interval 0.5 still hits the Alt+F4 system entry.
    auto repeatAltF4 = resolver.checkConflicts(Hotkey(KeyCode::f4, ModifierSet::option, HotkeyBehavior::repeat(0.5)));
    ASSERT_EQ(repeatAltF4.size(), 1u);
    EXPECT_EQ(repeatAltF4[0].description, "Close Window");
}

// What GNOME and KDE Plasma keep for themselves by default (Command is Super, Option is Alt),
// and nothing the Linux desktops leave free.
TEST_F(ResolverFixture, TheLinuxDesktopsReservedShortcutsBlock) {
    const ModifierSet alt = ModifierSet::option;
    const ModifierSet controlAlt{ModifierSet::control, ModifierSet::option};
    // Each row pairs a hotkey with the system description it must produce. Common-application
    // conflicts are filtered out below, so only the system step is judged.
    const struct {
        Hotkey hotkey;
        const char* reserved;  // "" for free
    } cases[] = {
        {Hotkey(KeyCode::tab, alt), "Switch Applications"},
        {Hotkey(KeyCode::tab, cmd), "Switch Applications"},
        {Hotkey(KeyCode::grave, alt), "Switch Windows of an Application"},
        {Hotkey(KeyCode::f4, alt), "Close Window"},
        {Hotkey(KeyCode::f2, alt), "Run a Command"},
        {Hotkey(KeyCode::forwardDelete, controlAlt), "Log Out"},
        {Hotkey(KeyCode::t, controlAlt), "Launch Terminal"},
        {Hotkey(KeyCode::command, ModifierSet::empty), "Activities Overview"},
        {Hotkey(KeyCode::rightCommand, ModifierSet::empty), "Activities Overview"},
        {Hotkey(KeyCode::l, cmd), "Lock Screen"},
        {Hotkey(KeyCode::d, cmd), "Show Desktop"},
        {Hotkey(KeyCode::leftArrow, controlAlt), "Switch to Workspace on the Left"},
        {Hotkey(KeyCode::rightArrow, controlAlt), "Switch to Workspace on the Right"},
        {Hotkey(KeyCode::upArrow, controlAlt), "Switch to Workspace Above"},
        {Hotkey(KeyCode::downArrow, controlAlt), "Switch to Workspace Below"},
        {Hotkey(KeyCode::pageUp, cmd), "Switch to Workspace Above"},
        {Hotkey(KeyCode::pageDown, cmd), "Switch to Workspace Below"},
        {Hotkey(KeyCode::upArrow, ModifierSet::control), ""},
        {Hotkey(KeyCode::downArrow, ModifierSet::control), ""},
        {Hotkey(KeyCode::f11, ModifierSet::empty), ""},
        {Hotkey(KeyCode::q, cmd), ""},
        {Hotkey(KeyCode::k, ModifierSet{ModifierSet::control, ModifierSet::option}), ""},
        {Hotkey(KeyCode::t, ModifierSet::control), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hotkey.canonicalString());
        std::vector<HotkeyConflict> system;
        for (const auto& conflict : resolver.checkConflicts(c.hotkey))
            if (conflict.type == ConflictType::system()) system.push_back(conflict);
        if (*c.reserved == '\0') {
            EXPECT_TRUE(system.empty());
        } else {
            // A reserved hotkey yields exactly one system conflict, so no combination is listed
            // twice in the system table.
            ASSERT_EQ(system.size(), 1u);
            EXPECT_EQ(system[0].severity, ConflictSeverity::blocking);
            EXPECT_EQ(system[0].description, c.reserved);
        }
    }
}

TEST_F(ResolverFixture, BlockingSortsBeforeWarningKeepingStepOrder) {
    // Super+D is a system shortcut; registered as well it gives two blocking conflicts, registry first.
    Hotkey cmdW(KeyCode::d, cmd);
    registry.insert({"closer", cmdW, HotkeyAction::tap([] {}), {}});
    auto conflicts = resolver.checkConflicts(cmdW);
    ASSERT_EQ(conflicts.size(), 2u);
    // Both conflicts are blocking, so the sort keeps step order: the registry result, then the
    // system table's.
    EXPECT_EQ(conflicts[0].type.kind, ConflictType::Kind::application);
    EXPECT_EQ(conflicts[1].type.kind, ConflictType::Kind::system);
    // Ctrl+C registered: the blocking application conflict sorts ahead of the warning.
    Hotkey ctrlC(KeyCode::c, ctrl);
    registry.insert({"copy", ctrlC, HotkeyAction::tap([] {}), {}});
    // Ctrl+C gives a blocking registry conflict plus the table's "Copy" warning.
    conflicts = resolver.checkConflicts(ctrlC);
    ASSERT_EQ(conflicts.size(), 2u);
    EXPECT_EQ(conflicts[0].severity, ConflictSeverity::blocking);
    EXPECT_EQ(conflicts[1].severity, ConflictSeverity::warning);
}

TEST(ConflictTables, SizesAndNoOverlap) {
    // The system table holds 24 entries and the common-application table 20.
    EXPECT_EQ(systemReservedShortcuts().size(), 24u);
    EXPECT_EQ(AppHotKeys::commonApplicationShortcuts().size(), 20u);
    // Applications take Ctrl, the desktop Super and Alt: no shortcut is in both tables.
    for (const auto& [hotkey, text] : systemReservedShortcuts()) {
        // The common-application table is keyed by hotkey, so `count` is 0 or 1. The streamed text
        // names the overlapping system entry.
        EXPECT_EQ(AppHotKeys::commonApplicationShortcuts().count(hotkey), 0u) << text;
    }
}

TEST(HotkeyConflict, ConstructorDefaultsBySeverityAndType) {
    Hotkey cmdK(KeyCode::k, cmd);
    // With severity and description omitted, the constructor derives them from the type. Common
    // application gives warning plus "Commonly used by" and the app name, while application and
    // system give blocking.
    HotkeyConflict common(cmdK, ConflictType::commonApplication("Slack"));
    EXPECT_EQ(common.severity, ConflictSeverity::warning);
    EXPECT_EQ(common.description, "Commonly used by Slack");
    HotkeyConflict application(cmdK, ConflictType::application("x"));
    EXPECT_EQ(application.severity, ConflictSeverity::blocking);
    EXPECT_EQ(application.description, "Already registered as 'x'");
    HotkeyConflict system(cmdK, ConflictType::system());
    EXPECT_EQ(system.severity, ConflictSeverity::blocking);
    EXPECT_EQ(system.description, "Reserved by system");
    // Raw 2 maps to informational; 3 and -1 fall outside the mapping and give nullopt.
    EXPECT_EQ(conflictSeverityFromRaw(2), ConflictSeverity::informational);
    EXPECT_EQ(conflictSeverityFromRaw(3), std::nullopt);
    EXPECT_EQ(conflictSeverityFromRaw(-1), std::nullopt);
    // Blocking compares less than warning, which is the ordering that puts blocking conflicts
    // first.
    EXPECT_LT(ConflictSeverity::blocking, ConflictSeverity::warning);
}

TEST(ValidationIssue, DescriptionsAndReadyMadeResults) {
    Hotkey cmdK(KeyCode::k, cmd);
    // Passing nullopt for severity still lets the explicit description through, and `conflictWith`
    // reuses that description.
    HotkeyConflict conflict(cmdK, ConflictType::commonApplication("Slack"), std::nullopt, "Quick Switcher");
    struct Case {
        ValidationIssue issue;
        const char* description;
    };
    // Without a suggestion, `missingModifiers` lists four modifier symbols. With one, it names the
    // suggested set, printing Shift before Cmd for `commandShift`.
    const Case cases[] = {
        {ValidationIssue::missingModifiers(), "This key requires at least one modifier (\u2318, \u2325, \u2303, or \u21E7)"},
        {ValidationIssue::missingModifiers(ModifierSet::command), "This key requires modifiers. Try: Cmd"},
        {ValidationIssue::missingModifiers(ModifierSet::commandShift), "This key requires modifiers. Try: Shift+Cmd"},
        {ValidationIssue::systemReserved("Spotlight"), "Reserved by system: Spotlight"},
        {ValidationIssue::inaccessible("no access"), "Cannot register: no access"},
        {ValidationIssue::conflictWith(conflict), "Quick Switcher"},
        {ValidationIssue::invalidCombination("r"), "Invalid combination: r"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.issue.description(), c.description);
    // `valid()` carries no issues, while `invalid` wraps exactly the one issue it is given.
    EXPECT_TRUE(HotkeyValidationResult::valid().isValid);
    EXPECT_TRUE(HotkeyValidationResult::valid().issues.empty());
    auto invalid = HotkeyValidationResult::invalid(ValidationIssue::invalidCombination("r"));
    EXPECT_FALSE(invalid.isValid);
    EXPECT_EQ(invalid.issues, std::vector{ValidationIssue::invalidCombination("r")});
}
