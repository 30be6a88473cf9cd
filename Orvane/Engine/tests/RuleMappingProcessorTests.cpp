/*
 * Checks the key-down step of RuleMappingBehaviorProcessor. A key-down is consumed when an enabled
 * rule applies to it, or when an unmapped key arrives while Orvane is active in a mode that
 * injects modifiers. A consumed key-down posts a replacement down stroke and records that
 * replacement under the source key's raw value, for the key-up. Each test configures behaviours
 * through ProcessorFixture before it sets the fixture's isOrvaneActive or bundleIdentifier. It
 * then calls process and reads three results: the return value, the typed() transcript and
 * probe.syntheticDownKey. Key-ups and flagsChanged events are left unconsumed.
 */
#include "Orvane/Engine/RuleMappingProcessor.h"

#include "Orvane/Engine/tests/ProcessorTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace orvane::processortests {
namespace {

using Activation = RuleActivationMode;

// One row of the parameter table; name serves both as the printed value and as the generated test
// name.
struct MappingCase {
    const char* name;
    OrvaneHoldMode holdMode;
    bool includeShift;
    bool isOrvaneActive;
    KeyCode key;
    // Modifier and device flags carried by the user's key-down.
    EventFlags flags;
    // What reached the applications ("" when the event was left alone), and the replacement
    // the engine keeps for the key-up.
    const char* typed;
    // When this is nullopt the key-down must pass unconsumed and leave no replacement recorded,
    // since the consumed expectation is derived from has_value.
    std::optional<SyntheticKeyOutput> replacement;
};

// Lets gtest print only the case name when a parameterised case fails, instead of a byte dump of
// the struct.
void PrintTo(const MappingCase& value, std::ostream* out) { *out << value.name; }

// The chord an unmapped key receives while Orvane is active; in typed() it shows as cmd+ctrl+opt.
constexpr EventFlags kChord = kOrvaneChordFlags;
// The same chord once Shift is also included.
constexpr EventFlags kChordAndShift = kOrvaneChordFlags | eventflags::shift;

class RuleMappingTest : public ProcessorFixture {
protected:
    // The navigation group (H J K L to the arrows while Orvane is held) and an always rule
    // mapping Home to End.
    void configureRules(OrvaneHoldMode holdMode, bool includeShift) {
        // The preset's groups are created first, and the Home group is appended after them.
        auto behaviors = presetBehaviors(OnboardingPreset::orvaneHJKL);
        // A rule built without an activation mode applies with the trigger up, as the
        // AlwaysRuleMapsWithTheTriggerUp case shows.
        behaviors.emplace_back(group("Always", 5, {rule(KeyCode::home, KeyCode::end)}));
        configure(std::move(behaviors), [&](auto& configuration) {
            configuration.holdMode = holdMode;
            configuration.includeShiftInOrvaneModifiers = includeShift;
        });
    }

    // One processor per test; all the state it reads comes through the fixture's host.
    RuleMappingBehaviorProcessor processor;
};

class RuleMappingCases : public RuleMappingTest, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(RuleMappingCases, ReplacesTheKeyDownAsExpected) {
    const auto& param = GetParam();
    configureRules(param.holdMode, param.includeShift);
    // Set after configureRules, right before the key-down the processor resolves.
    isOrvaneActive = param.isOrvaneActive;

    bool consumed = processor.process(down(param.key, param.flags), host);

    // Consumption and a recorded replacement go together: a passed key leaves nothing for the
    // key-up.
    EXPECT_EQ(consumed, param.replacement.has_value());
    EXPECT_EQ(typed(), param.typed);
    // Looked up by the source key's raw value, not by the replacement's key.
    EXPECT_EQ(probe.syntheticDownKey(hotkeykit::rawValue(param.key)), param.replacement);
}

// Worked rows: H with Caps Lock and Fn in activateLayer posts leftArrow with Fn only, so Caps Lock
// is stripped and Fn kept. An unmapped X with Shift and Caps Lock in injectModifiers, with Shift
// excluded from the chord, still posts the chord plus Shift, because the user's own Shift
// survives. activateLayer never chords unmapped keys.
INSTANTIATE_TEST_SUITE_P(
    RuleMapping, RuleMappingCases,
    ::testing::Values(
        MappingCase{"HBecomesLeftArrowWhileOrvaneIsOn", OrvaneHoldMode::injectAndLayer, true, true, KeyCode::h, 0,
                    "+left", SyntheticKeyOutput{KeyCode::leftArrow, 0}},
        MappingCase{"HPassesWhileOrvaneIsOff", OrvaneHoldMode::injectAndLayer, true, false, KeyCode::h, 0, "",
                    std::nullopt},
        MappingCase{"AlwaysRuleMapsWithTheTriggerUp", OrvaneHoldMode::injectAndLayer, true, false, KeyCode::home, 0,
                    "+end", SyntheticKeyOutput{KeyCode::end, 0}},
        MappingCase{"MappedKeyKeepsTheUsersShift", OrvaneHoldMode::injectAndLayer, true, true, KeyCode::h,
                    eventflags::shift, "+left/shift", SyntheticKeyOutput{KeyCode::leftArrow, eventflags::shift}},
        MappingCase{"MappedKeyLosesCapsLock", OrvaneHoldMode::activateLayer, true, true, KeyCode::h,
                    eventflags::capsLock | eventflags::function, "+left/fn", SyntheticKeyOutput{KeyCode::leftArrow, eventflags::function}},
        MappingCase{"UnmappedKeyGetsTheChordWithShift", OrvaneHoldMode::injectAndLayer, true, true, KeyCode::x, 0,
                    "+x/cmd+ctrl+opt+shift", SyntheticKeyOutput{KeyCode::x, kChordAndShift}},
        MappingCase{"UnmappedKeyGetsTheChordWithoutShift", OrvaneHoldMode::injectModifiers, false, true, KeyCode::x, 0,
                    "+x/cmd+ctrl+opt", SyntheticKeyOutput{KeyCode::x, kChord}},
        MappingCase{"ChordKeepsTheUsersShiftAndDropsCapsLock", OrvaneHoldMode::injectModifiers, false, true, KeyCode::x,
                    eventflags::shift | eventflags::capsLock, "+x/cmd+ctrl+opt+shift", SyntheticKeyOutput{KeyCode::x, kChordAndShift}},
        MappingCase{"UnmappedKeyPassesInLayerOnlyMode", OrvaneHoldMode::activateLayer, true, true, KeyCode::x, 0, "",
                    std::nullopt},
        MappingCase{"UnmappedKeyPassesWhileOrvaneIsOff", OrvaneHoldMode::injectModifiers, true, false, KeyCode::x, 0, "",
                    std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Only key-downs are mapped here. A key-up, a flagsChanged event and prepare on a key-down all
// return false and type nothing.
TEST_F(RuleMappingTest, KeyUpsAndModifierEventsAreLeftToTheEngine) {
    configureRules(OrvaneHoldMode::injectAndLayer, true);
    isOrvaneActive = true;
    EXPECT_FALSE(processor.process(up(KeyCode::h), host));
    EXPECT_FALSE(processor.process(context(KeyEventType::flagsChanged, KeyCode::shift, eventflags::shift), host));
    EXPECT_FALSE(processor.prepare(down(KeyCode::h), host));
    EXPECT_EQ(typed(), "");
}

// The scope test is an exact, case-sensitive match: the listed identifier excludes the group,
// while the same text in lower case does not.
TEST_F(RuleMappingTest, ScopedGroupFollowsTheApplicationInFront) {
    auto behaviors = presetBehaviors(OnboardingPreset::orvaneHJKL);
    // Priority 0, and the rule applies with the trigger up, so this test never sets
    // isOrvaneActive.
    behaviors.emplace_back(group("Not in the terminal", 0, {rule(KeyCode::home, KeyCode::end)},
                                 scope(AppScopeMode::excludeListedApps, {"com.example.Terminal"})));
    configure(std::move(behaviors));

    bundleIdentifier = "com.example.Terminal";
    EXPECT_FALSE(processor.process(down(KeyCode::home), host));
    bundleIdentifier = "com.example.terminal";
    EXPECT_TRUE(processor.process(down(KeyCode::home), host));
    EXPECT_EQ(typed(), "+end");
}

// The trigger is reported with Shift set, while the chord is configured without Shift. Shift on
// the user's key-downs is then taken as coming from the trigger.
TEST_F(RuleMappingTest, InferredTriggerModifierIsClearedFromMappedAndChordFlags) {
    configure(presetBehaviors(OnboardingPreset::orvaneHJKL), [](auto& configuration) {
        configuration.includeShiftInOrvaneModifiers = false;
    });
    // Marks the trigger as held and reported with Shift plus the left-Shift device bit.
    holdTriggerReportedAs(KeyCode::shift, eventflags::shift | platform::eventflags::leftShiftDown);

    // The system reports Shift for the trigger: it must not ride on what the engine posts.
    EXPECT_TRUE(processor.process(down(KeyCode::h, eventflags::shift), host));
    // Option is part of the chord in any case, so the result is exactly the chord with no Shift.
    EXPECT_TRUE(processor.process(down(KeyCode::x, eventflags::shift | eventflags::option), host));
    EXPECT_EQ(typed(), "+left +x/cmd+ctrl+opt");
    EXPECT_EQ(probe.syntheticDownKey(hotkeykit::rawValue(KeyCode::x))->flags, kChord);
}

// Here the trigger is reported as Control and its release is announced before the matching
// flagsChanged arrives. Control on key-downs stays masked until that event arrives.
TEST_F(RuleMappingTest, InferredMaskNoLongerAppliesOnceItsReleaseWasSeen) {
    auto behaviors = presetBehaviors(OnboardingPreset::orvaneHJKL);
    behaviors.emplace_back(group("Always", 5, {rule(KeyCode::home, KeyCode::end)}));
    configure(std::move(behaviors));
    holdTriggerReportedAs(KeyCode::control, eventflags::control | platform::eventflags::leftControlDown);
    probe.triggerReleased();
    isOrvaneActive = false;
    // The late release is still expected: the mask stays in force until it arrives.
    EXPECT_TRUE(processor.process(down(KeyCode::home, eventflags::control), host));
    // Feeds the trigger's Control release, with no flags left, through the probe; this ends the
    // inferred mask.
    probe.shouldSuppressInferredTriggerModifier(KeyEventType::flagsChanged, KeyCode::control, 0);
    // From now on Control is the user's own.
    EXPECT_TRUE(processor.process(down(KeyCode::home, eventflags::control), host));
    // Posted events reach session.delivered() only after the loop drains.
    loop.runUntilIdle();
    auto delivered = session.delivered();
    ASSERT_GE(delivered.size(), 2u);
    // The first Home was posted without Control, and the second one after the release keeps the
    // user's Control.
    EXPECT_EQ(delivered[delivered.size() - 2].flags, 0u);
    EXPECT_EQ(delivered.back().flags, eventflags::control);
}

// Each key-down is resolved afresh. Trace: H while active gives left; Home with Shift while
// inactive gives end with Shift; a plain Home then replaces the Home entry with end and no flags.
TEST_F(RuleMappingTest, EveryKeyDownIsResolvedAgainAndOverwritesTheReplacement) {
    configureRules(OrvaneHoldMode::injectAndLayer, true);
    isOrvaneActive = true;
    processor.process(down(KeyCode::h), host);
    isOrvaneActive = false;
    processor.process(down(KeyCode::home, eventflags::shift), host);
    processor.process(down(KeyCode::home), host);
    EXPECT_EQ(typed(), "+left +end/shift +end");
    EXPECT_EQ(probe.syntheticDownKey(hotkeykit::rawValue(KeyCode::home)), (SyntheticKeyOutput{KeyCode::end, 0}));
}

// refuseEventCreation makes posting fail. The key-down is still consumed and its replacement still
// recorded, but nothing is typed.
TEST_F(RuleMappingTest, FailedPostStillConsumesAndKeepsTheReplacement) {
    configureRules(OrvaneHoldMode::injectAndLayer, true);
    isOrvaneActive = true;
    session.refuseEventCreation = true;
    EXPECT_TRUE(processor.process(down(KeyCode::h), host));
    EXPECT_EQ(typed(), "");
    EXPECT_EQ(probe.syntheticDownKey(hotkeykit::rawValue(KeyCode::h)), (SyntheticKeyOutput{KeyCode::leftArrow, 0}));
}

// With default hold mode and Shift setting, the X chord logs as cmd+ctrl+opt+shift. Caps Lock on
// the X event does not show up in the logged flags.
TEST_F(RuleMappingTest, MessagesTellTheMappingAndTheChord) {
    configure(presetBehaviors(OnboardingPreset::orvaneHJKL), [](auto& configuration) {
        configuration.debugLoggingEnabled = true;
    });
    isOrvaneActive = true;
    processor.process(down(KeyCode::h), host);
    processor.process(down(KeyCode::x, eventflags::capsLock), host);
    auto logged = messages();
    for (const char* expected : {"mapped key source=h target=left orvaneActive=true flags=none",
                                 "orvane inject source=x target=x flags=cmd+ctrl+opt+shift mode=injectAndLayer"}) {
        // Order is not checked; each message only has to appear somewhere in the log.
        EXPECT_NE(std::find(logged.begin(), logged.end(), expected), logged.end()) << expected;
    }
}

}  // namespace
}  // namespace orvane::processortests
