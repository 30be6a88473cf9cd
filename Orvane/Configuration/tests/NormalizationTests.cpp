/*
 * Tests RemapConfiguration::normalized and normalizedRuleGroups. The cases cover clamping the
 * dual-role threshold, falling back from an unknown trigger key name, rebuilding an empty
 * behaviour list, and ordering behaviours as groups followed by one hold of each kind. They also
 * cover repairing hold scopes and bindings, sorting and renumbering rule groups with the
 * navigation group restored, and idempotence.
 */
#include "Builders.h"

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;

namespace {

// A default configuration with only the behaviour list replaced.
RemapConfiguration withBehaviors(std::vector<RemapBehaviorConfiguration> behaviors) {
    RemapConfiguration configuration;
    configuration.behaviors = std::move(behaviors);
    return configuration;
}

}  // namespace

TEST(Normalization, ThresholdIsClampedToItsRange) {
    // The range is 100 to 350 ms inclusive: 50 and -5 rise to 100, 351 falls to 350, and the int64
    // extremes clamp to the bounds.
    const std::pair<std::int64_t, std::int64_t> cases[] = {{50, 100}, {100, 100}, {200, 200}, {350, 350},
                                                           {351, 350}, {-5, 100}, {INT64_MIN, 100}, {INT64_MAX, 350}};
    for (auto [stored, expected] : cases) {
        RemapConfiguration configuration;
        configuration.dualRoleThresholdMs = stored;
        EXPECT_EQ(configuration.normalized().dualRoleThresholdMs, expected) << stored;
    }
}

TEST(Normalization, TriggerNameStaysWhenItNamesAKey) {
    // A name is kept, case included, only when it names a key; empty text, spaced text or a lone
    // 0xFF byte becomes capslock.
    const std::pair<const char*, const char*> cases[] = {
        {"CapsLock", "CapsLock"}, {"escape", "escape"}, {"", "capslock"}, {"caps lock", "capslock"},
        {" capslock", "capslock"}, {"\xff", "capslock"}};
    for (auto [stored, expected] : cases) {
        RemapConfiguration configuration;
        configuration.triggerKeyName = stored;
        EXPECT_EQ(configuration.normalized().triggerKeyName, expected) << stored;
    }
}

// An empty list gets the navigation group, enabled at priority 0 with four rules, then symbol
// holds and shift holds, both disabled, at 10000 and 11000.
TEST(Normalization, EmptyBehaviorListBecomesThePresetBehaviours) {
    auto normalized = withBehaviors({}).normalized();
    ASSERT_EQ(normalized.behaviors.size(), 3u);
    const auto* group = normalized.behaviors[0].ruleGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->name, "HJKL Navigation");
    EXPECT_TRUE(group->isEnabled);
    EXPECT_EQ(group->priority, 0);
    EXPECT_EQ(group->rules.size(), 4u);
    const auto* symbols = normalized.behaviors[1].symbolHolds();
    ASSERT_NE(symbols, nullptr);
    EXPECT_EQ(symbols->name, "Symbol Holds");
    EXPECT_FALSE(symbols->isEnabled);
    EXPECT_EQ(symbols->preset, SymbolHoldPreset::homeRowBrackets);
    EXPECT_EQ(symbols->bindings.size(), 6u);
    EXPECT_EQ(symbols->priority, 10000);
    const auto* shift = normalized.behaviors[2].shiftHolds();
    ASSERT_NE(shift, nullptr);
    EXPECT_EQ(shift->name, "Shift Holds");
    EXPECT_FALSE(shift->isEnabled);
    EXPECT_EQ(shift->appScope, AppScope{});
    EXPECT_EQ(shift->priority, 11000);
}

// The input a, s1, navigation, s2, b keeps the group first, then s1 and a; the second behaviour of
// each hold kind is dropped.
TEST(Normalization, KeepsTheFirstHoldBehaviourOfEachKindAfterTheGroups) {
    auto a = shiftHolds("A"), b = shiftHolds("B");
    auto s1 = symbolHolds("S1"), s2 = symbolHolds("S2");
    auto navigation = presetRuleGroups(OnboardingPreset::orvaneHJKL)[0];
    auto normalized = withBehaviors({a, s1, navigation, s2, b}).normalized();
    EXPECT_EQ(normalized.behaviors,
              (std::vector<RemapBehaviorConfiguration>{navigation, s1, a}));
}

// Only a listing mode with no identifiers is reset, and only on hold behaviours; the group keeps
// its empty include list and the shift holds keep their repeated identifier.
TEST(Normalization, RepairsHoldScopesWithoutIdentifiersOnly) {
    auto symbols = symbolHolds();
    symbols.appScope = {AppScopeMode::includeOnlyListedApps, {}};
    auto shift = shiftHolds();
    shift.appScope = {AppScopeMode::excludeListedApps, {"com.a.x", "com.a.x"}};
    auto group = orvane::testing::group("HJKL Navigation", 0);
    group.appScope = {AppScopeMode::includeOnlyListedApps, {}};
    auto normalized = withBehaviors({group, symbols, shift}).normalized();
    EXPECT_EQ(normalized.behaviors[0].appScope(), (AppScope{AppScopeMode::includeOnlyListedApps, {}}));
    EXPECT_EQ(normalized.behaviors[1].appScope(), AppScope{});
    EXPECT_EQ(normalized.behaviors[2].appScope(), shift.appScope);
}

// No group is given, so the navigation group is added at index 0 and the symbol holds land at
// index 1. Key a is bound twice and the later colon wins, then s takes colon from the punctuation
// table.
TEST(Normalization, HoldBindingsAreNormalisedWithTheBehavioursOwnPreset) {
    auto symbols = symbolHolds();
    symbols.preset = SymbolHoldPreset::homeRowPunctuation;
    symbols.bindings = {{KeyCode::a, SymbolHoldSymbol::minus}, {KeyCode::a, SymbolHoldSymbol::colon}};
    auto normalized = withBehaviors({symbols}).normalized();
    const auto& bindings = normalized.behaviors[1].symbolHolds()->bindings;
    ASSERT_EQ(bindings.size(), 6u);
    EXPECT_EQ(bindings[0], (SymbolHoldBinding{KeyCode::a, SymbolHoldSymbol::colon}));
    EXPECT_EQ(bindings[1], (SymbolHoldBinding{KeyCode::s, SymbolHoldSymbol::colon}));
}

namespace {

// One table row: a label for failure output, the input groups, and the expected names and
// priorities after normalisation.
struct GroupCase {
    const char* what;
    std::vector<RuleGroup> input;
    std::vector<std::string> names;
    std::vector<std::int64_t> priorities;
};

}  // namespace

// Groups are sorted by priority, then by name ignoring case, and full ties keep their order;
// priorities are then renumbered from 0. Only a group named exactly HJKL Navigation that has rules
// counts as present, otherwise a fresh one is appended. Every case fits the appended group taking
// a priority equal to the number of groups kept, e.g. 2 after Mine 0 and Other 1, so it sorts
// last.
TEST(Normalization, RuleGroupsAreRepairedSortedAndRenumbered) {
    const std::vector<GroupCase> cases{
        {"priority then name, case-insensitive",
         {group("Zeta", 5), group("alpha", 5), group("HJKL Navigation", 2)},
         {"HJKL Navigation", "alpha", "Zeta"},
         {0, 1, 2}},
        {"appended navigation group sorts first",
         {group("Mine", 7), group("Other", 9)},
         {"HJKL Navigation", "Mine", "Other"},
         {0, 1, 2}},
        {"appended navigation group ends last",
         {group("Mine", 0), group("Other", 1)},
         {"Mine", "Other", "HJKL Navigation"},
         {0, 1, 2}},
        {"appended navigation group ties and goes first by name",
         {group("Alpha", 0), group("Work", 2)},
         {"Alpha", "HJKL Navigation", "Work"},
         {0, 1, 2}},
        {"a differently cased name does not count",
         {group("hjkl navigation", 0)},
         {"hjkl navigation", "HJKL Navigation"},
         {0, 1}},
        {"groups without rules are dropped",
         {group("Empty", 0, 0), group("HJKL Navigation", 1, 0)},
         {"HJKL Navigation"},
         {0}},
        {"equal priority and name keep their order",
         {group("Same", 1, 1), group("same", 1, 2), group("HJKL Navigation", 0)},
         {"HJKL Navigation", "Same", "same"},
         {0, 1, 2}},
    };
    for (const auto& c : cases) {
        auto result = normalizedRuleGroups(c.input);
        EXPECT_EQ(groupNames(result), c.names) << c.what;
        EXPECT_EQ(groupPriorities(result), c.priorities) << c.what;
    }
}

// A disabled navigation group that still has rules is left exactly as it was. One with no rules is
// dropped and replaced by a fresh enabled group with a new id.
TEST(Normalization, NavigationGroupStaysDisabledButComesBackWhenEmpty) {
    auto disabled = group("HJKL Navigation", 0, 4, false);
    auto kept = normalizedRuleGroups({disabled});
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0], disabled);

    auto emptied = group("HJKL Navigation", 0, 0, false);
    auto mine = group("Mine", 1);
    auto repaired = normalizedRuleGroups({emptied, mine});
    ASSERT_EQ(repaired.size(), 2u);
    // Appended with priority 1, it ties with Mine and goes first by name.
    EXPECT_EQ(repaired[0].name, "HJKL Navigation");
    EXPECT_TRUE(repaired[0].isEnabled);
    EXPECT_NE(repaired[0].id, emptied.id);
    EXPECT_EQ(repaired[0].rules.size(), 4u);
    EXPECT_EQ(repaired[1], (RuleGroup{mine.id, "Mine", true, 1, mine.appScope, mine.rules}));
}

// Covers a messy configuration with a changed schema version, an out-of-range threshold and an
// unknown trigger, plus the default and an empty configuration; normalising once more must change
// nothing.
TEST(Normalization, IsIdempotent) {
    auto symbols = symbolHolds();
    symbols.bindings = {{KeyCode::f, SymbolHoldSymbol::colon}};
    symbols.appScope = {AppScopeMode::excludeListedApps, {}};
    RemapConfiguration messy = withBehaviors({shiftHolds(), group("Zeta", 5), group("alpha", 5), symbols,
                                              group("Empty", 1, 0), symbolHolds("second")});
    messy.schemaVersion = 7;
    messy.dualRoleThresholdMs = 9999;
    messy.triggerKeyName = "nope";
    for (const auto& configuration : {messy, RemapConfiguration::defaultConfiguration(), withBehaviors({})}) {
        auto once = configuration.normalized();
        EXPECT_EQ(once.normalized(), once);
    }
}
