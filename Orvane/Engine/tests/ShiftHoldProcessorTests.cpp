/*
 * Checks ShiftHoldBehaviorProcessor, which holds back a letter's key-down and decides later what
 * to type. Held for the threshold, the letter is typed as a capital; released earlier, it is typed
 * plain. If another key comes first, the letter is flushed as a plain tap and its later key-up is
 * swallowed. Scripts run through HoldScriptFixture::run, and each step is reported with its
 * verdict (eat, pass, flush) and the strokes it typed. With the defaults used here a 199 ms hold
 * is a tap and a 200 ms hold fires. Timers run on the fixture's loop, and reset types any letter
 * still held back so no keystroke is lost.
 */
#include "Orvane/Engine/ShiftHoldProcessor.h"

#include "Orvane/Engine/tests/HoldScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace orvane::processortests {
namespace {

// One script case; edit changes the behaviour list before it is configured and does nothing by
// default.
struct ShiftHoldCase {
    const char* name;
    const char* script;
    const char* expected;
    std::function<void(std::vector<RemapBehaviorConfiguration>&)> edit = [](auto&) {};
};

void PrintTo(const ShiftHoldCase& value, std::ostream* out) { *out << value.name; }

// Returns the first behaviour entry that carries shift-hold settings so a case can change its
// scope or switch it off.
ShiftHoldBehaviorConfiguration& shiftHolds(std::vector<RemapBehaviorConfiguration>& behaviors) {
    auto found = std::find_if(behaviors.begin(), behaviors.end(),
                              [](const auto& behavior) { return behavior.shiftHolds() != nullptr; });
    return *found->shiftHolds();
}

class ShiftHoldProcessorTest : public HoldScriptFixture {
protected:
    void configureShiftHolds(const std::function<void(std::vector<RemapBehaviorConfiguration>&)>& edit) {
        // The shift tests pass presetWithHolds(false, true) and the symbol tests pass (true,
        // false), so the second flag is the shift-hold one.
        auto behaviors = presetWithHolds(false, true);
        edit(behaviors);
        configure(std::move(behaviors));
    }
    // Only this processor is asked, so the symbol holds play no part in these scripts.
    std::string run(const std::string& script) { return HoldScriptFixture::run(script, {&processor}); }

    ShiftHoldBehaviorProcessor processor;
};

class ShiftHoldScripts : public ShiftHoldProcessorTest, public ::testing::WithParamInterface<ShiftHoldCase> {};

TEST_P(ShiftHoldScripts, TypesWhatTheScriptExpects) {
    configureShiftHolds(GetParam().edit);
    EXPECT_EQ(run(GetParam().script), GetParam().expected);
}

// Worked rows: repeats of a fired hold are eaten, and a fired hold is never flushed by the next
// key. A digit flushes the held letter and passes itself. Any held modifier, Caps Lock, Fn or
// Orvane being on makes the letter pass. Scope is judged at the key-down, so a hold begun before
// switching to an excluded application still completes.
INSTANTIATE_TEST_SUITE_P(
    ShiftHolds, ShiftHoldScripts,
    ::testing::Values(
        ShiftHoldCase{"TapWithinThresholdTypesThePlainLetterOnRelease", "press f, wait 199, release f",
                      "press f eat | wait 199 | release f eat +f -f"},
        ShiftHoldCase{"HoldOfExactlyTheThresholdTypesOneCapital", "press f, wait 200, release f",
                      "press f eat | wait 200 +f/shift -f/shift | release f eat"},
        ShiftHoldCase{"RepeatsOfAFiredHoldAreSwallowed", "press f, wait 250, press f, press f, release f",
                      "press f eat | wait 250 +f/shift -f/shift | press f eat | press f eat | release f eat"},
        ShiftHoldCase{"AnotherLetterInterruptsAndTheInterruptedKeyUpIsSwallowed",
                      "press f, wait 50, press g, release f, wait 200, release g",
                      "press f eat | wait 50 | press g flush eat +f -f | release f eat | wait 200 +g/shift -g/shift | "
                      "release g eat"},
        ShiftHoldCase{"ADigitFlushesTheHeldLetterAndPassesItself", "press f, press 1, release 1, release f",
                      "press f eat | press 1 flush pass +f -f | release 1 pass | release f eat"},
        ShiftHoldCase{"AFiredHoldIsNotFlushedByTheNextKey", "press f, wait 200, press g, release g, release f",
                      "press f eat | wait 200 +f/shift -f/shift | press g eat | release g eat +g -g | release f eat"},
        ShiftHoldCase{"ATimerDueAfterTheTapTypesNothing", "press f, release f, wait 500",
                      "press f eat | release f eat +f -f | wait 500"},
        ShiftHoldCase{"ShiftHeldPasses", "press f shift, release f", "press f shift pass | release f pass"},
        ShiftHoldCase{"ControlHeldPasses", "press f ctrl, release f", "press f ctrl pass | release f pass"},
        ShiftHoldCase{"OptionHeldPasses", "press f opt, release f", "press f opt pass | release f pass"},
        ShiftHoldCase{"CommandHeldPasses", "press f cmd, release f", "press f cmd pass | release f pass"},
        ShiftHoldCase{"CapsLockOnPasses", "press f caps, release f", "press f caps pass | release f pass"},
        ShiftHoldCase{"FnHeldPasses", "press f fn, release f", "press f fn pass | release f pass"},
        ShiftHoldCase{"ALetterTypedWithAModifierFlushesTheHeldOne", "press f, press g ctrl",
                      "press f eat | press g ctrl flush pass +f -f"},
        ShiftHoldCase{"OrvaneStateOnPasses", "orvane on, press f, release f", "orvane on | press f pass | release f pass"},
        ShiftHoldCase{"DigitsAndPunctuationNeverStartAHold", "press 1, release 1, press semicolon, release semicolon",
                      "press 1 pass | release 1 pass | press semicolon pass | release semicolon pass"},
        ShiftHoldCase{"ExcludedApplicationPasses", "app com.example.Editor, press f, release f",
                      "app com.example.Editor | press f pass | release f pass",
                      [](auto& behaviors) {
                          // Excludes one application from the shift holds.
                          shiftHolds(behaviors).appScope = scope(AppScopeMode::excludeListedApps, {"com.example.Editor"});
                      }},
        ShiftHoldCase{"AHoldStartedElsewhereFinishesAfterSwitchingToAnExcludedApplication",
                      "press f, app com.example.Editor, release f",
                      "press f eat | app com.example.Editor | release f eat +f -f",
                      [](auto& behaviors) {
                          // The exclusion only applies to key-downs that arrive after the switch.
                          shiftHolds(behaviors).appScope = scope(AppScopeMode::excludeListedApps, {"com.example.Editor"});
                      }},
        ShiftHoldCase{"IncludeOnlyScopeWithNoApplicationInFrontPasses", "press f, release f",
                      "press f pass | release f pass",
                      [](auto& behaviors) {
                          // With no application in front, an include-only scope admits nothing.
                          shiftHolds(behaviors).appScope = scope(AppScopeMode::includeOnlyListedApps, {"com.example.Editor"});
                      }},
        ShiftHoldCase{"DisabledBehaviourPasses", "press f, release f", "press f pass | release f pass",
                      [](auto& behaviors) { shiftHolds(behaviors).isEnabled = false; }},
        ShiftHoldCase{"NoShiftHoldBehaviourPasses", "press f, release f", "press f pass | release f pass",
                      [](auto& behaviors) {
                          // Removes the shift-hold behaviour entirely, so the processor finds no
                          // settings.
                          std::erase_if(behaviors, [](const auto& behavior) { return behavior.shiftHolds() != nullptr; });
                      }},
        ShiftHoldCase{"ResetTypesTheHeldBackLetterSoNoKeystrokeIsLost", "press f, reset, release f",
                      "press f eat | reset +f -f | release f pass"},
        ShiftHoldCase{"ResetAfterTheHoldFiredTypesNothingMore", "press f, wait 200, reset, release f",
                      "press f eat | wait 200 +f/shift -f/shift | reset | release f pass"},
        ShiftHoldCase{"ResetForgetsInterruptedKeys", "press f, press g, reset, release f, release g",
                      "press f eat | press g flush eat +f -f | reset +g -g | release f pass | release g pass"}),
    [](const auto& info) { return std::string(info.param.name); });

// With the threshold set to 300, a 299 ms hold is a tap and a 300 ms hold fires. The value is read
// when each key-down arrives.
TEST_F(ShiftHoldProcessorTest, ThresholdIsReadAtTheKeyDown) {
    configure(presetWithHolds(false, true), [](auto& configuration) { configuration.dualRoleThresholdMs = 300; });
    EXPECT_EQ(run("press f, wait 299, release f, press g, wait 300"),
              "press f eat | wait 299 | release f eat +f -f | press g eat | wait 300 +g/shift -g/shift");
}

TEST_F(ShiftHoldProcessorTest, HeldLetterTypedAsCapitalKeepsTheKeyDownFlagsPlusShift) {
    configureShiftHolds([](auto&) {});
    // The capital is typed with the key-down's own flags plus Shift, and carries the engine's tag.
    constexpr EventFlags numericPad = 0x200000;  // a non-modifier bit: starts a hold, rides along
    processor.process(down(KeyCode::f, numericPad), host);
    loop.advanceBy(200ms);
    // Exactly one down and one up are posted when the timer fires.
    ASSERT_EQ(session.delivered().size(), 2u);
    EXPECT_EQ(session.delivered()[0].flags, numericPad | eventflags::shift);
    EXPECT_TRUE(session.delivered()[0].tagged);
}

TEST_F(ShiftHoldProcessorTest, OnlyLettersAreEligible) {
    // A bitset indexed by raw key value, with only the 26 letters set.
    const auto& letters = ShiftHoldBehaviorProcessor::eligibleKeyCodes();
    EXPECT_EQ(letters.count(), 26u);
    EXPECT_TRUE(letters[hotkeykit::rawValue(KeyCode::a)]);
    EXPECT_TRUE(letters[hotkeykit::rawValue(KeyCode::z)]);
    EXPECT_FALSE(letters[hotkeykit::rawValue(KeyCode::one)]);
    EXPECT_FALSE(letters[hotkeykit::rawValue(KeyCode::space)]);
}

TEST_F(ShiftHoldProcessorTest, MessagesTellEachStepWhenDebugLoggingIsOn) {
    configure(presetWithHolds(false, true), [](auto& configuration) { configuration.debugLoggingEnabled = true; });
    // The interrupt message gives the time elapsed and the interrupting key's code. J pressed and
    // then reset at once logs as a tap with elapsedMs=0.
    run("press f, wait 40, press g, release f, wait 200, release g, press h, wait 120, release h, press j, reset");
    auto logged = messages();
    for (const char* expected : {"shift hold pending key=f thresholdMs=200",
                                 "shift hold interrupted key=f elapsedMs=40 nextKeyCode=5",
                                 "shift hold interrupted keyup consumed key=f", "shift hold fired key=g flags=shift",
                                 "shift hold consumed key=g", "shift hold tap key=h elapsedMs=120",
                                 "shift hold tap key=j elapsedMs=0", "shift hold state cleared"}) {
        EXPECT_NE(std::find(logged.begin(), logged.end(), expected), logged.end()) << expected;
    }
}

TEST_F(ShiftHoldProcessorTest, NothingIsLoggedWhenDebugLoggingIsOff) {
    configureShiftHolds([](auto&) {});
    run("press f, wait 200, release f, press g, reset");
    EXPECT_TRUE(messages().empty());
}

// Reset with nothing held back types nothing and logs nothing.
TEST_F(ShiftHoldProcessorTest, ResetWithNothingPendingSaysNothing) {
    configure(presetWithHolds(false, true), [](auto& configuration) { configuration.debugLoggingEnabled = true; });
    processor.reset(host);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(typed(), "");
}

// Destroying the processor cancels its pending timer, so advancing the loop afterwards types
// nothing.
TEST_F(ShiftHoldProcessorTest, ATimerOfADestroyedProcessorNeverRuns) {
    configureShiftHolds([](auto&) {});
    auto doomed = std::make_unique<ShiftHoldBehaviorProcessor>();
    doomed->process(down(KeyCode::f), host);
    doomed.reset();
    EXPECT_EQ(loop.pendingCount(), 0u);
    loop.advanceBy(1s);
    EXPECT_EQ(typed(), "");
}

}  // namespace
}  // namespace orvane::processortests
