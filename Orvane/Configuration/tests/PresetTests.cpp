/*
 * Tests the onboarding presets. Each preset builds a navigation group, symbol holds and shift
 * holds in that order with fresh ids, and the preset decides which of the first two are enabled.
 * The navigation group maps h, j, k and l to the arrow keys in whileOrvaneHeld mode.
 */
#include "Builders.h"

#include <gtest/gtest.h>

#include <set>

using namespace orvane;
using namespace orvane::testing;

namespace {

// Every UUID in a behaviour list, groups' rules included.
std::vector<platform::Uuid> allIds(const std::vector<RemapBehaviorConfiguration>& behaviors) {
    // Collects each behaviour's id and, for rule groups, every rule id, so uniqueness can be
    // checked across the whole list.
    std::vector<platform::Uuid> ids;
    for (const auto& behavior : behaviors) {
        ids.push_back(behavior.id());
        if (const auto* group = behavior.ruleGroup())
            for (const auto& rule : group->rules) ids.push_back(rule.id);
    }
    return ids;
}

// The list with every UUID replaced by zeros, to compare everything else.
std::vector<RemapBehaviorConfiguration> withoutIds(std::vector<RemapBehaviorConfiguration> behaviors) {
    for (auto& behavior : behaviors) {
        // std::visit reaches the id member of whichever payload alternative is held, so every
        // payload type must have an id.
        std::visit([](auto& payload) { payload.id = platform::Uuid(); }, behavior.payload());
        if (auto* group = behavior.ruleGroup())
            for (auto& rule : group->rules) rule.id = platform::Uuid();
    }
    return behaviors;
}

}  // namespace

TEST(OnboardingPreset, BuildsGroupSymbolHoldsAndShiftHoldsWithFreshIds) {
    for (auto preset : allCases<OnboardingPreset>()) {
        auto first = presetBehaviors(preset);
        auto second = presetBehaviors(preset);
        // Two builds of one preset match once ids are reset, and the ids from both builds together
        // contain no duplicate.
        EXPECT_EQ(withoutIds(first), withoutIds(second)) << rawValue(preset);
        auto ids = allIds(first);
        for (const auto& id : allIds(second)) ids.push_back(id);
        EXPECT_EQ(std::set<platform::Uuid>(ids.begin(), ids.end()).size(), ids.size()) << rawValue(preset);

        ASSERT_EQ(first.size(), 3u);
        EXPECT_EQ(first[0].kind(), RemapBehaviorKind::ruleGroup);
        EXPECT_EQ(first[1].kind(), RemapBehaviorKind::symbolHolds);
        EXPECT_EQ(first[2].kind(), RemapBehaviorKind::shiftHolds);
        EXPECT_FALSE(first[2].isEnabled()) << rawValue(preset);
        EXPECT_EQ(first[1].priority(), 10000);
        EXPECT_EQ(first[2].priority(), 11000);
    }
}

TEST(OnboardingPreset, SwitchesFollowThePreset) {
    struct Case {
        OnboardingPreset preset;
        bool navigation, symbols;
    };
    for (auto c : {Case{OnboardingPreset::orvaneHJKLPlusSymbols, true, true},
                   Case{OnboardingPreset::orvaneHJKL, true, false}, Case{OnboardingPreset::symbolsOnly, false, true}}) {
        auto behaviors = presetBehaviors(c.preset);
        EXPECT_EQ(behaviors[0].isEnabled(), c.navigation) << rawValue(c.preset);
        // The navigation group keeps its four rules even in the preset that disables it.
        EXPECT_EQ(behaviors[0].ruleGroup()->rules.size(), 4u) << rawValue(c.preset);
        EXPECT_EQ(behaviors[1].isEnabled(), c.symbols) << rawValue(c.preset);
    }
}

TEST(OnboardingPreset, NavigationGroupMapsHJKLToArrowsWhileHeld) {
    auto groups = presetRuleGroups(OnboardingPreset::orvaneHJKL);
    ASSERT_EQ(groups.size(), 1u);
    const auto& group = groups[0];
    EXPECT_EQ(group.name, "HJKL Navigation");
    EXPECT_TRUE(group.isEnabled);
    EXPECT_EQ(group.priority, 0);
    EXPECT_EQ(group.appScope, AppScope{});
    struct Expected {
        const char* name;
        KeyCode source, output;
    };
    const Expected expected[] = {{"Orvane + H to Left Arrow", KeyCode::h, KeyCode::leftArrow},
                                 {"Orvane + J to Down Arrow", KeyCode::j, KeyCode::downArrow},
                                 {"Orvane + K to Up Arrow", KeyCode::k, KeyCode::upArrow},
                                 {"Orvane + L to Right Arrow", KeyCode::l, KeyCode::rightArrow}};
    ASSERT_EQ(group.rules.size(), 4u);
    // Rules come in h, j, k, l order, each enabled and active in whileOrvaneHeld mode.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(group.rules[i].name, expected[i].name);
        EXPECT_EQ(group.rules[i].source, expected[i].source);
        EXPECT_EQ(group.rules[i].output.key, expected[i].output);
        EXPECT_TRUE(group.rules[i].isEnabled);
        EXPECT_EQ(group.rules[i].activation, RuleActivationMode::whileOrvaneHeld);
    }
}
