#include "HotkeyKit/ConflictDetection.h"

#include <gtest/gtest.h>

using namespace hotkeykit;

namespace {

struct ResolverFixture : ::testing::Test {
    platform::VirtualClock clock;
    HotkeyRegistry registry{clock};
    ConflictResolver resolver{registry};
};

const ModifierSet cmd = ModifierSet::command;

}  // namespace

TEST_F(ResolverFixture, RegisteredElsewhereComesFirstThenTheInformationalOne) {
    registry.insert({"x", Hotkey(KeyCode::k, cmd), HotkeyAction::tap([] {}), {}});
    auto conflicts = resolver.checkConflicts(Hotkey(KeyCode::k, cmd, HotkeyBehavior::repeat(1)));
    ASSERT_EQ(conflicts.size(), 2u);
    EXPECT_EQ(conflicts[0].type, ConflictType::application("x"));
    EXPECT_EQ(conflicts[0].severity, ConflictSeverity::blocking);
    EXPECT_EQ(conflicts[0].description, "Already registered as 'x'");
    EXPECT_EQ(conflicts[1].type, ConflictType::commonApplication("Slack/Teams"));
    EXPECT_EQ(conflicts[1].severity, ConflictSeverity::informational);
    EXPECT_EQ(conflicts[1].description, "Quick Switcher");
}

TEST_F(ResolverFixture, TableMatchesByKeyAndModifiersOnly) {
    struct Case {
        Hotkey hotkey;
        std::vector<HotkeyConflict> expected;
    };
    const Hotkey cmdQ(KeyCode::q, cmd), f11(KeyCode::f11, ModifierSet::empty), cmdZ(KeyCode::z, cmd),
        cmdShiftS(KeyCode::s, ModifierSet::commandShift);
    const Case cases[] = {
        {cmdQ, {HotkeyConflict(cmdQ, ConflictType::system(), ConflictSeverity::blocking, "Quit Application")}},
        {f11, {HotkeyConflict(f11, ConflictType::system(), ConflictSeverity::blocking, "Show Desktop")}},
        {Hotkey(KeyCode::f11, ModifierSet::shift), {}},
        {cmdZ, {HotkeyConflict(cmdZ, ConflictType::commonApplication("Most Apps"), ConflictSeverity::warning, "Undo")}},
        {cmdShiftS,
         {HotkeyConflict(cmdShiftS, ConflictType::commonApplication("Most Apps"), ConflictSeverity::informational, "Save As")}},
        {Hotkey(KeyCode::k, ModifierSet::commandOption), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(resolver.checkConflicts(c.hotkey), c.expected) << c.hotkey.canonicalString();
    auto repeatQ = resolver.checkConflicts(Hotkey(KeyCode::q, cmd, HotkeyBehavior::repeat(0.5)));
    ASSERT_EQ(repeatQ.size(), 1u);
    EXPECT_EQ(repeatQ[0].description, "Quit Application");
}

TEST_F(ResolverFixture, BlockingSortsBeforeWarningKeepingStepOrder) {
    // ⌘W is a system shortcut; registered as well it gives two blocking conflicts, registry first.
    Hotkey cmdW(KeyCode::w, cmd);
    registry.insert({"closer", cmdW, HotkeyAction::tap([] {}), {}});
    auto conflicts = resolver.checkConflicts(cmdW);
    ASSERT_EQ(conflicts.size(), 2u);
    EXPECT_EQ(conflicts[0].type.kind, ConflictType::Kind::application);
    EXPECT_EQ(conflicts[1].type.kind, ConflictType::Kind::system);
    // ⌘C registered: the blocking application conflict sorts ahead of the warning.
    Hotkey cmdC(KeyCode::c, cmd);
    registry.insert({"copy", cmdC, HotkeyAction::tap([] {}), {}});
    conflicts = resolver.checkConflicts(cmdC);
    ASSERT_EQ(conflicts.size(), 2u);
    EXPECT_EQ(conflicts[0].severity, ConflictSeverity::blocking);
    EXPECT_EQ(conflicts[1].severity, ConflictSeverity::warning);
}

TEST(ConflictTables, SizesAndNoOverlap) {
    EXPECT_EQ(systemReservedShortcuts().size(), 14u);
    EXPECT_EQ(AppHotKeys::commonApplicationShortcuts().size(), 20u);
    for (const auto& [hotkey, text] : systemReservedShortcuts())
        EXPECT_EQ(AppHotKeys::commonApplicationShortcuts().count(hotkey), 0u) << text;
}

TEST(HotkeyConflict, ConstructorDefaultsBySeverityAndType) {
    Hotkey cmdK(KeyCode::k, cmd);
    HotkeyConflict common(cmdK, ConflictType::commonApplication("Slack"));
    EXPECT_EQ(common.severity, ConflictSeverity::warning);
    EXPECT_EQ(common.description, "Commonly used by Slack");
    HotkeyConflict application(cmdK, ConflictType::application("x"));
    EXPECT_EQ(application.severity, ConflictSeverity::blocking);
    EXPECT_EQ(application.description, "Already registered as 'x'");
    HotkeyConflict system(cmdK, ConflictType::system());
    EXPECT_EQ(system.severity, ConflictSeverity::blocking);
    EXPECT_EQ(system.description, "Reserved by system");
    EXPECT_EQ(conflictSeverityFromRaw(2), ConflictSeverity::informational);
    EXPECT_EQ(conflictSeverityFromRaw(3), std::nullopt);
    EXPECT_EQ(conflictSeverityFromRaw(-1), std::nullopt);
    EXPECT_LT(ConflictSeverity::blocking, ConflictSeverity::warning);
}

TEST(ValidationIssue, DescriptionsAndReadyMadeResults) {
    Hotkey cmdK(KeyCode::k, cmd);
    HotkeyConflict conflict(cmdK, ConflictType::commonApplication("Slack"), std::nullopt, "Quick Switcher");
    struct Case {
        ValidationIssue issue;
        const char* description;
    };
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
    EXPECT_TRUE(HotkeyValidationResult::valid().isValid);
    EXPECT_TRUE(HotkeyValidationResult::valid().issues.empty());
    auto invalid = HotkeyValidationResult::invalid(ValidationIssue::invalidCombination("r"));
    EXPECT_FALSE(invalid.isValid);
    EXPECT_EQ(invalid.issues, std::vector{ValidationIssue::invalidCombination("r")});
}
