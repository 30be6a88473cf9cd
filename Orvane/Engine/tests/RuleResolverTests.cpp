/*
 * Checks the rule lookup in two forms that must give the same answers. RuleResolver::activeGroups
 * keeps the enabled groups whose app scope admits an optional bundle identifier, ordered by
 * priority and then by name ignoring case. RuleResolver::resolve walks groups in the order given
 * and returns the first enabled rule whose source matches and whose activation fits the Orvane
 * state. ActiveRuleSet turns a group list into a per-key target table through rebuildTargets.
 * ActiveRuleCache memoises such sets by bundle identifier and configuration generation, evicts the
 * least recently used application at kCapacity, and reports its rebuilds through buildCount.
 */
#include "Orvane/Engine/RuleResolver.h"

#include "Orvane/Engine/tests/ProcessorTestFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orvane::processortests {
namespace {

using Activation = RuleActivationMode;

// Reduces groups to their names so the tests can compare order directly.
std::vector<std::string> names(const std::vector<RuleGroup>& groups) {
    std::vector<std::string> result;
    for (const auto& each : groups) result.push_back(each.name);
    return result;
}

struct ScopeCase {
    const char* name;
    AppScope scope;
    // nullopt stands for no application in front, which the cache keeps apart from an empty
    // identifier.
    std::optional<std::string> bundleIdentifier;
    bool active;
};

void PrintTo(const ScopeCase& value, std::ostream* out) { *out << value.name; }

class ActiveGroupScopes : public ::testing::TestWithParam<ScopeCase> {};

TEST_P(ActiveGroupScopes, AdmitGroupsByExactBundleIdentifier) {
    // The group has no rules, because only its admission is under test.
    std::vector<RuleGroup> groups{group("G", 0, {}, GetParam().scope)};
    std::optional<std::string_view> bundle;
    // The string_view points into the parameter's own string, which outlives the call.
    if (GetParam().bundleIdentifier) bundle = *GetParam().bundleIdentifier;
    EXPECT_EQ(RuleResolver::activeGroups(groups, bundle).size(), GetParam().active ? 1u : 0u);
}

// With no application, include-only rejects and exclude admits. Matching neither folds case nor
// trims spaces, so " com.a" and "COM.A" never match "com.a".
INSTANTIATE_TEST_SUITE_P(
    RuleResolver, ActiveGroupScopes,
    ::testing::Values(
        ScopeCase{"AllAppsWithNoApplication", {}, std::nullopt, true},
        ScopeCase{"IncludeOnlyWithNoApplication", scope(AppScopeMode::includeOnlyListedApps, {"com.a"}), std::nullopt, false},
        ScopeCase{"ExcludeWithNoApplication", scope(AppScopeMode::excludeListedApps, {"com.a"}), std::nullopt, true},
        ScopeCase{"ExcludeListed", scope(AppScopeMode::excludeListedApps, {"com.a"}), "com.a", false},
        ScopeCase{"ExcludeIsCaseSensitive", scope(AppScopeMode::excludeListedApps, {"COM.A"}), "com.a", true},
        ScopeCase{"ExcludeDoesNotTrim", scope(AppScopeMode::excludeListedApps, {" com.a"}), "com.a", true},
        ScopeCase{"IncludeOnlyListed", scope(AppScopeMode::includeOnlyListedApps, {"com.b", "com.a"}), "com.a", true},
        ScopeCase{"IncludeOnlyIsCaseSensitive", scope(AppScopeMode::includeOnlyListedApps, {"com.A"}), "com.a", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RuleResolver, DisabledGroupIsNeverActive) {
    std::vector<RuleGroup> groups{group("Off", 0, {rule(KeyCode::h, KeyCode::leftArrow)}, {}, false)};
    EXPECT_TRUE(RuleResolver::activeGroups(groups, std::nullopt).empty());
    EXPECT_TRUE(RuleResolver::activeGroups(groups, "com.a").empty());
}

// Trace: Zulu at -1 comes first; Alpha, ALPHA and beta at 0 follow; late at 5 is last. Alpha and
// ALPHA compare equal ignoring case and come out in their input order, even though a
// case-sensitive comparison would put ALPHA first.
TEST(RuleResolver, ActiveGroupsSortByPriorityThenCaseInsensitiveName) {
    std::vector<RuleGroup> groups{group("beta", 0, {}), group("Zulu", -1, {}), group("Alpha", 0, {}),
                                  group("late", 5, {}), group("ALPHA", 0, {})};
    EXPECT_EQ(names(RuleResolver::activeGroups(groups, std::nullopt)),
              (std::vector<std::string>{"Zulu", "Alpha", "ALPHA", "beta", "late"}));
}

// Priority decides before the name, so beta at 0 precedes Alpha at 1.
TEST(RuleResolver, LowerPriorityWinsWhateverTheNames) {
    std::vector<RuleGroup> groups{group("Alpha", 1, {}), group("beta", 0, {})};
    EXPECT_EQ(names(RuleResolver::activeGroups(groups, std::nullopt)), (std::vector<std::string>{"beta", "Alpha"}));
}

struct ResolveCase {
    const char* name;
    std::vector<RuleGroup> groups;
    KeyCode key;
    bool isOrvaneActive;
    std::optional<KeyCode> expected;
};

void PrintTo(const ResolveCase& value, std::ostream* out) { *out << value.name; }

class Resolve : public ::testing::TestWithParam<ResolveCase> {};

// Each case must give the same answer from resolve and from the precomputed table.
TEST_P(Resolve, FindsTheFirstApplicableRule) {
    const auto& param = GetParam();
    EXPECT_EQ(RuleResolver::resolve(param.key, param.isOrvaneActive, param.groups), param.expected);

    // The precomputed table agrees with the search.
    ActiveRuleSet set;
    // The set holds pointers into the parameter's groups, in the given order and unsorted,
    // matching what resolve walks.
    for (const auto& each : param.groups) set.groups.push_back(&each);
    // The table is only valid once rebuildTargets has run over the filled group list.
    set.rebuildTargets();
    EXPECT_EQ(set.target(hotkeykit::rawValue(param.key), param.isOrvaneActive), param.expected);
}

// Worked fall-throughs: a while-held rule skipped with Orvane off lets resolve carry on, either to
// an always rule of the same source later in its group or to a later group. A disabled rule is
// passed over the same way. When rules share a source and both apply, the first one wins.
INSTANTIATE_TEST_SUITE_P(
    RuleResolver, Resolve,
    ::testing::Values(
        ResolveCase{"WhileHeldRuleAppliesWhileOrvaneIsOn",
                    {group("Nav", 0, {rule(KeyCode::h, KeyCode::leftArrow, Activation::whileOrvaneHeld)})},
                    KeyCode::h, true, KeyCode::leftArrow},
        ResolveCase{"WhileHeldRuleIsSkippedWhileOrvaneIsOff",
                    {group("Nav", 0, {rule(KeyCode::h, KeyCode::leftArrow, Activation::whileOrvaneHeld)})},
                    KeyCode::h, false, std::nullopt},
        ResolveCase{"AlwaysRuleAppliesWithTheTriggerUp", {group("G", 0, {rule(KeyCode::h, KeyCode::end)})}, KeyCode::h,
                    false, KeyCode::end},
        ResolveCase{"EarlierRuleOfTheSameSourceWins",
                    {group("G", 0, {rule(KeyCode::h, KeyCode::end), rule(KeyCode::h, KeyCode::home)})}, KeyCode::h,
                    true, KeyCode::end},
        ResolveCase{"SkippedWhileHeldRuleFallsThroughToAnAlwaysRuleInTheSameGroup",
                    {group("G", 0,
                           {rule(KeyCode::h, KeyCode::leftArrow, Activation::whileOrvaneHeld),
                            rule(KeyCode::h, KeyCode::home)})},
                    KeyCode::h, false, KeyCode::home},
        ResolveCase{"SkippedWhileHeldRuleFallsThroughToALaterGroup",
                    {group("A", 0, {rule(KeyCode::h, KeyCode::leftArrow, Activation::whileOrvaneHeld)}),
                     group("B", 1, {rule(KeyCode::h, KeyCode::pageUp)})},
                    KeyCode::h, false, KeyCode::pageUp},
        ResolveCase{"DisabledRuleIsSkipped",
                    {group("G", 0,
                           {rule(KeyCode::h, KeyCode::end, Activation::always, false), rule(KeyCode::h, KeyCode::home)})},
                    KeyCode::h, false, KeyCode::home},
        ResolveCase{"OtherKeysAreNotMapped", {group("G", 0, {rule(KeyCode::h, KeyCode::end)})}, KeyCode::j, true,
                    std::nullopt},
        ResolveCase{"NoGroups", {}, KeyCode::h, true, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The cache ----

std::vector<RemapBehaviorConfiguration> behaviorsOf(std::vector<RuleGroup> groups) {
    // Each group becomes a behaviour, and a shift-hold behaviour is appended; the cache tests then
    // check that the cache's group list still equals activeGroups over the groups alone.
    std::vector<RemapBehaviorConfiguration> result;
    for (auto& each : groups) result.emplace_back(std::move(each));
    result.emplace_back(makeShiftHoldBehavior(true));
    return result;
}

// Under "com.ed" the include-only group at -1 comes ahead of Nav, so J gives home; elsewhere J
// gives end. The disabled group never maps K. Each combination of three applications, every key
// code and both Orvane states is compared.
TEST(ActiveRuleCache, AgreesWithTheResolverForEveryKey) {
    std::vector<RuleGroup> groups{
        group("Nav", 0, {rule(KeyCode::h, KeyCode::leftArrow, Activation::whileOrvaneHeld), rule(KeyCode::j, KeyCode::end)}),
        group("Editor only", -1, {rule(KeyCode::j, KeyCode::home)}, scope(AppScopeMode::includeOnlyListedApps, {"com.ed"})),
        group("Off", -2, {rule(KeyCode::k, KeyCode::upArrow)}, {}, false)};
    // behaviorsOf takes its argument by value, so groups stays intact for the comparison below.
    auto behaviors = behaviorsOf(groups);
    ActiveRuleCache cache;

    for (std::optional<std::string_view> bundle : {std::optional<std::string_view>{}, std::optional<std::string_view>{"com.ed"},
                                                   std::optional<std::string_view>{"com.other"}}) {
        // lookup's arguments are the behaviours, a generation number and the application; the
        // returned set belongs to the cache.
        const auto& set = cache.lookup(behaviors, 1, bundle);
        auto expected = RuleResolver::activeGroups(groups, bundle);
        ASSERT_EQ(set.groups.size(), expected.size());
        // Compares the pointed-to groups by value against the resolver's result.
        for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(*set.groups[i], expected[i]);
        for (auto key : hotkeykit::allKeyCodes()) {
            for (bool active : {false, true}) {
                EXPECT_EQ(set.target(hotkeykit::rawValue(key), active), RuleResolver::resolve(key, active, expected))
                    << hotkeykit::name(key) << " active=" << active;
            }
        }
    }
}

// Three distinct applications under generation 1 make three builds. Asking for them again in
// another order makes none. Generation 2 makes a fourth build, and that build serves the changed
// rule.
TEST(ActiveRuleCache, RebuildsOnlyForANewApplicationOrGeneration) {
    auto behaviors = behaviorsOf({group("Nav", 0, {rule(KeyCode::h, KeyCode::leftArrow)})});
    ActiveRuleCache cache;
    cache.lookup(behaviors, 1, "com.a");
    cache.lookup(behaviors, 1, "com.b");
    cache.lookup(behaviors, 1, std::nullopt);
    EXPECT_EQ(cache.buildCount(), 3u);

    cache.lookup(behaviors, 1, "com.a");
    cache.lookup(behaviors, 1, std::nullopt);
    cache.lookup(behaviors, 1, "com.b");
    EXPECT_EQ(cache.buildCount(), 3u);

    auto changed = behaviorsOf({group("Nav", 0, {rule(KeyCode::h, KeyCode::home)})});
    EXPECT_EQ(cache.lookup(changed, 2, "com.a").target(hotkeykit::rawValue(KeyCode::h), false), KeyCode::home);
    EXPECT_EQ(cache.buildCount(), 4u);
}

// The group excludes the empty identifier. It therefore stays active with no application but drops
// out for an empty one, so the cache does not merge the two keys.
TEST(ActiveRuleCache, AnEmptyIdentifierIsNotTheAbsentOne) {
    auto behaviors = behaviorsOf({group("G", 0, {rule(KeyCode::h, KeyCode::end)},
                                       scope(AppScopeMode::excludeListedApps, {""}))});
    ActiveRuleCache cache;
    EXPECT_EQ(cache.lookup(behaviors, 1, std::nullopt).groups.size(), 1u);
    EXPECT_EQ(cache.lookup(behaviors, 1, std::string_view{}).groups.size(), 0u);
}

// Trace: fill the cache with app0 through the last app before kCapacity, touch app0 again, then
// add one more application. app1 is now the least recent and is evicted; app0 is still a hit and
// app1 needs a rebuild.
TEST(ActiveRuleCache, EvictsTheLeastRecentlyUsedApplication) {
    auto behaviors = behaviorsOf({group("G", 0, {})});
    ActiveRuleCache cache;
    std::vector<std::string> apps;
    // kCapacity plus one identifiers, one more than the cache holds.
    for (std::size_t i = 0; i <= ActiveRuleCache::kCapacity; ++i) apps.push_back("com.app" + std::to_string(i));
    for (std::size_t i = 0; i < ActiveRuleCache::kCapacity; ++i) cache.lookup(behaviors, 1, apps[i]);
    cache.lookup(behaviors, 1, apps[0]);                          // app0 is now the most recent
    cache.lookup(behaviors, 1, apps[ActiveRuleCache::kCapacity]);  // evicts app1
    auto builds = cache.buildCount();
    cache.lookup(behaviors, 1, apps[0]);
    EXPECT_EQ(cache.buildCount(), builds);
    cache.lookup(behaviors, 1, apps[1]);
    EXPECT_EQ(cache.buildCount(), builds + 1);
}

}  // namespace
}  // namespace orvane::processortests
