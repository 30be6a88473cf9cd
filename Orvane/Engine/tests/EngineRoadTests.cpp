/*
 * Checks what reaches the applications along the engine's event road, where each output line reads
 * direction, key name, flags and whether the engine posted the event or it was physical. The
 * default harness holds the trigger and types through it. Some tests first change the
 * configuration and push it, then compare the drained output. Cases cover passthrough, the
 * engine's own tagged events, a disabled configuration, unknown key codes, recovery from a
 * tap-disable notice, and what each reset does with a remapped key's replacement and with injected
 * modifiers.
 */
#include "EngineHarness.h"

#include <gtest/gtest.h>

using hotkeykit::KeyCode;
using orvane::RemapBehaviorKind;
using orvane::RemapEngine;
using orvane::testing::EngineHarness;
using Lines = std::vector<std::string>;

namespace {

// The trigger's key code, used to build a tagged event that would otherwise be taken as the
// trigger.
constexpr auto kCapsLockCode = hotkeykit::rawValue(KeyCode::capsLock);

}  // namespace

TEST(EngineRoad, WithNoBehaviorsALetterReachesTheApplicationsUnchanged) {
    EngineHarness harness;
    // With the behaviour list empty and pushed, nothing can remap or hold a key back, so the
    // letter passes as a physical down and up.
    harness.configuration.behaviors.clear();
    harness.push();
    harness.tap(KeyCode::a);
    EXPECT_EQ(harness.output(), (Lines{"down a none physical", "up a none physical"}));
}

TEST(EngineRoad, OwnTaggedEventsPassUntouchedEvenForTheTrigger) {
    EngineHarness harness;
    // Carrying kSyntheticEventTag makes the engine treat the event as its own, so even the trigger
    // key passes and the output names it posted.
    platform::KeyEvent tagged{platform::KeyEventType::keyDown, kCapsLockCode, 0, RemapEngine::kSyntheticEventTag, false};
    harness.session.inject(tagged);
    tagged.type = platform::KeyEventType::keyUp;
    harness.session.inject(tagged);
    harness.settle();
    EXPECT_EQ(harness.output(), (Lines{"down capslock none posted", "up capslock none posted"}));
}

TEST(EngineRoad, DisabledConfigurationPassesEveryEventIncludingTheTriggersOwn) {
    EngineHarness harness;
    // With isEnabled false, even the trigger's own flags-changed events reach the applications,
    // and H is not remapped while the trigger is down.
    harness.configuration.isEnabled = false;
    harness.push();
    harness.trigger(true);
    harness.tap(KeyCode::h);
    harness.trigger(false);
    EXPECT_EQ(harness.output(), (Lines{"flags capslock caps physical", "down h none physical", "up h none physical",
                                       "flags capslock none physical"}));
}

TEST(EngineRoad, KeyCodeOutsideTheKeySetPassesWhileTheTriggerIsHeld) {
    EngineHarness harness;
    harness.trigger(true);
    // Drops what the trigger press delivered, so only key code 10's lines are compared.
    harness.session.clearDelivered();
    harness.session.keyDown(10);
    harness.session.keyUp(10);
    harness.settle();
    EXPECT_EQ(harness.output(), (Lines{"down code10 none physical", "up code10 none physical"}));
    harness.trigger(false);
    // Key code 10 is no use of the trigger: the tap still types Escape.
    EXPECT_EQ(harness.takeOutput().back(), "up escape none posted");
}

TEST(EngineRoad, DisableNoticeReleasesResetsReEnablesAndLogsInOrder) {
    EngineHarness harness;
    harness.configuration.debugLoggingEnabled = true;
    harness.push();
    harness.trigger(true);
    // Drains the output and the log written by the trigger press, so only the disable notice's
    // effects remain.
    harness.takeOutput();
    harness.log.clear();

    harness.session.disableTap(platform::KeyEventType::tapDisabledByTimeout);
    harness.settle();

    EXPECT_TRUE(harness.session.tapIsActive());
    EXPECT_FALSE(harness.engine->triggerIsPhysicallyHeld());
    EXPECT_FALSE(harness.engine->injectedOrvaneModifiersAreDown());
    // The injected modifiers go up in the order shift, control, option, command, each key-up
    // carrying the flags still held after it.
    EXPECT_EQ(harness.output(), (Lines{"up shift cmd+ctrl+opt posted", "up control cmd+opt posted",
                                       "up option cmd posted", "up command none posted"}));
    EXPECT_EQ(harness.messages(),
              (Lines{"tap disabled reason=tapDisabledByTimeout", "posted synthetic key=shift down=false flags=cmd+ctrl+opt",
                     "posted synthetic key=control down=false flags=cmd+opt", "posted synthetic key=option down=false flags=cmd",
                     "posted synthetic key=command down=false flags=none", "injected orvane modifiers up",
                     "transient state reset", "tap re-enabled after disable event"}));

    // The release that follows finds the trigger not held: no Escape. Its own event passes:
    // while the tap was off the applications may have seen it go down.
    harness.takeOutput();
    harness.trigger(false);
    EXPECT_EQ(harness.output(), Lines{"flags capslock none physical"});
}

// A held H that was remapped to Left Arrow must not leave Left Arrow down when the engine
// resets its state: the replacement goes up at once and H's own key-up is swallowed later.
class ReplacementRelease : public ::testing::TestWithParam<std::string> {};

TEST_P(ReplacementRelease, PostsTheReplacementsKeyUpBeforeForgettingIt) {
    EngineHarness harness;
    harness.trigger(true);
    harness.down(KeyCode::h);
    // Leaves out H's own key-down output, so what follows is only the reset's effect on the held
    // replacement.
    harness.takeOutput();

    const auto& reset = GetParam();
    if (reset == "tap recovery") {
        harness.session.disableTap();
        harness.settle();
    } else if (reset == "stop") {
        harness.engine->stop();
        harness.settle();
    } else if (reset == "trigger change") {
        // Changing the trigger key and pushing it counts as a reset.
        harness.configuration.trigger = *orvane::PhysicalTriggerKey::fromTriggerKeyName("tab");
        harness.push();
    }
    auto output = harness.takeOutput();
    // Left Arrow's key-up must be posted exactly once and be the last event the reset delivers.
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(output.back(), "up left none posted");
    EXPECT_EQ(std::count(output.begin(), output.end(), "up left none posted"), 1);

    harness.up(KeyCode::h);
    auto after = harness.output();
    if (reset == "stop" || reset == "tap recovery") {
        // No tap, or one that was off for a while: H's own key-up goes to the applications,
        // which may have seen H's repeats meanwhile.
        EXPECT_EQ(after, Lines{"up h none physical"});
    } else {
        // After a trigger change the tap keeps running and H's key-up is swallowed, so nothing
        // reaches the applications.
        EXPECT_EQ(after, Lines{});
    }
}

INSTANTIATE_TEST_SUITE_P(EngineRoad, ReplacementRelease, ::testing::Values("tap recovery", "stop", "trigger change"),
                         [](const auto& info) {
                             std::string name = info.param;
                             // Removes the spaces from each parameter to form the test name, e.g.
                             // "tap recovery" becomes "taprecovery".
                             std::erase(name, ' ');
                             return name;
                         });

// The modifiers are pressed with shift excluded, and shift is included again while the trigger is
// still down.
TEST(EngineRoad, InjectedModifiersAreReleasedAsInjectedAfterTheShiftSettingChanges) {
    EngineHarness harness;
    harness.configuration.includeShiftInOrvaneModifiers = false;
    harness.push();
    harness.trigger(true);
    harness.configuration.includeShiftInOrvaneModifiers = true;
    harness.push();
    harness.takeOutput();
    // Only control, option and command go up, the modifiers actually injected, with no shift
    // key-up; since no key was used, Escape follows.
    harness.trigger(false);
    EXPECT_EQ(harness.output(), (Lines{"up control cmd+opt posted", "up option cmd posted", "up command none posted",
                                       "down escape none posted", "up escape none posted"}));
}
