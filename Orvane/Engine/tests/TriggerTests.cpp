/*
 * Exercises the trigger key end to end through EngineHarness. A parameterised table checks what is
 * posted for each hold mode, hold length and whether another key was used during the hold. Further
 * tests check lookup of trigger keys by name, the HID monitor's filtering and logging, two
 * keyboards acting as one trigger, caps lock being forced off, reports that arrive after a stop,
 * and the two orders in which the monitor's report and the tap's event can arrive. Each test
 * builds its own harness, drives its hid and session fakes, lets the loop settle, and compares the
 * output lines, which read as direction, key, modifiers and "posted" or "physical".
 */
#include "Orvane/Engine/Testing/EngineHarness.h"

#include <gtest/gtest.h>

using hotkeykit::KeyCode;
using namespace orvane;
using orvane::testing::EngineHarness;
using Lines = std::vector<std::string>;

namespace {

// Joins expected-output fragments. The left operand is taken by value, so the constants stay
// unchanged and cases can write kModifiersDown + kModifiersUp + kEscape.
Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Posted on trigger press: each line adds one modifier to the running set, command first and shift
// last.
const Lines kModifiersDown{"down command cmd posted", "down option cmd+opt posted", "down control cmd+ctrl+opt posted",
                           "down shift cmd+ctrl+opt+shift posted"};
// Released in the reverse order of the press, each line dropping one modifier until none remain.
const Lines kModifiersUp{"up shift cmd+ctrl+opt posted", "up control cmd+opt posted", "up option cmd posted",
                         "up command none posted"};
// A bare Escape tap, expected in the cases below only after an unused hold of at most 200 ms.
const Lines kEscape{"down escape none posted", "up escape none posted"};
// An x tapped during the hold while all four modifiers are posted carries all four.
const Lines kChordedX{"down x cmd+ctrl+opt+shift posted", "up x cmd+ctrl+opt+shift posted"};
// In activateLayer mode nothing is posted on press, so x passes through as the physical key with
// no modifiers.
const Lines kPlainX{"down x none physical", "up x none physical"};

// One row of the hold table: mode, how long the trigger stays down after the optional tap, whether
// x is tapped during the hold, and the full expected output.
struct HoldCase {
    OrvaneHoldMode mode;
    int heldMs;
    bool used;
    Lines expected;
};

// Lets gtest print a failing row as the mode's raw value, the hold time in ms, and "used" when x
// was tapped.
void PrintTo(const HoldCase& c, std::ostream* out) {
    *out << rawValue(c.mode) << " " << c.heldMs << "ms" << (c.used ? " used" : "");
}

class TriggerHold : public ::testing::TestWithParam<HoldCase> {};

}  // namespace

TEST_P(TriggerHold, PostsModifiersOnPressReleasesThemInReverseThenEscapeOnlyForAnUnusedShortHold) {
    const auto& c = GetParam();
    EngineHarness harness;
    harness.configuration.holdMode = c.mode;
    harness.push();
    harness.trigger(true);
    if (c.used) harness.tap(KeyCode::x);
    // The wait starts after the optional tap, so heldMs is the time between the tap and the
    // release, not the whole hold.
    harness.wait(c.heldMs);
    harness.trigger(false);
    EXPECT_EQ(harness.output(), c.expected);
}

// The Escape limit is inclusive: 200 ms still yields Escape and 201 ms does not. A used hold never
// yields Escape, even after only 10 ms.
INSTANTIATE_TEST_SUITE_P(
    Trigger, TriggerHold,
    ::testing::Values(HoldCase{OrvaneHoldMode::injectAndLayer, 0, false, kModifiersDown + kModifiersUp + kEscape},
                      HoldCase{OrvaneHoldMode::injectAndLayer, 200, false, kModifiersDown + kModifiersUp + kEscape},
                      HoldCase{OrvaneHoldMode::injectAndLayer, 201, false, kModifiersDown + kModifiersUp},
                      HoldCase{OrvaneHoldMode::injectAndLayer, 10, true, kModifiersDown + kChordedX + kModifiersUp},
                      HoldCase{OrvaneHoldMode::injectModifiers, 200, false, kModifiersDown + kModifiersUp + kEscape},
                      HoldCase{OrvaneHoldMode::injectModifiers, 201, false, kModifiersDown + kModifiersUp},
                      HoldCase{OrvaneHoldMode::injectModifiers, 10, true, kModifiersDown + kChordedX + kModifiersUp},
                      HoldCase{OrvaneHoldMode::activateLayer, 200, false, kEscape},
                      HoldCase{OrvaneHoldMode::activateLayer, 201, false, {}},
                      HoldCase{OrvaneHoldMode::activateLayer, 10, true, kPlainX}),
    [](const auto& info) {
        const auto& c = info.param;
        // Builds the case name from the mode's raw value, the hold time and an optional "Used"
        // suffix, for example the mode followed by "Held201ms".
        return std::string(rawValue(c.mode)) + "Held" + std::to_string(c.heldMs) + "ms" + (c.used ? "Used" : "");
    });

// There are thirteen rows for twelve keys: caps lock appears as both "capslock" and "CapsLock" to
// show that case does not matter. Every key found should sit on usage page 0x07 with the listed
// usage.
TEST(TriggerKeys, TwelveSupportedTriggersAreFoundByNameInAnyCase) {
    struct Case {
        const char* name;
        KeyCode key;
        std::uint32_t usage;
    };
    Case cases[] = {{"capslock", KeyCode::capsLock, 0x39},   {"CapsLock", KeyCode::capsLock, 0x39},
                    {"control", KeyCode::control, 0xE0},     {"shift", KeyCode::shift, 0xE1},
                    {"option", KeyCode::option, 0xE2},       {"command", KeyCode::command, 0xE3},
                    {"rightcontrol", KeyCode::rightControl, 0xE4}, {"rightshift", KeyCode::rightShift, 0xE5},
                    {"rightoption", KeyCode::rightOption, 0xE6},   {"rightcommand", KeyCode::rightCommand, 0xE7},
                    {"tab", KeyCode::tab, 0x2B},             {"escape", KeyCode::escape, 0x29},
                    {"space", KeyCode::space, 0x2C}};
    for (const auto& c : cases) {
        EXPECT_EQ(PhysicalTriggerKey::fromTriggerKeyName(c.name), (PhysicalTriggerKey{c.key, 0x07, c.usage})) << c.name;
    }
    // Names outside the set, the empty string included, find nothing.
    for (const char* name : {"a", "fn", "f5", "nonsense", ""}) {
        EXPECT_EQ(PhysicalTriggerKey::fromTriggerKeyName(name), std::nullopt) << name;
    }
    // The supported set has exactly twelve keys, one per distinct row above.
    EXPECT_EQ(PhysicalTriggerKey::supportedTriggerKeys().size(), 12u);
}

TEST(TriggerMonitor, ReportsOnlyTheTriggersUsageAndOnlyThroughTheLoop) {
    platform::VirtualMainLoop loop;
    platform::SimulatedHidService hid(loop);
    PhysicalTriggerMonitor monitor(hid, loop);
    std::vector<bool> reports;
    Lines log;
    ASSERT_TRUE(monitor.start(PhysicalTriggerKey::capsLock(), [&](bool pressed, auto) { reports.push_back(pressed); },
                              [&](std::string_view text) { log.emplace_back(text); }));
    // Of the three values queued here, only the second has both page 7 and the trigger's usage
    // 0x39. The third has the right usage on the wrong page.
    hid.keyValue(1, 0x04, true);  // the A key
    hid.keyValue(1, 0x39, true);
    hid.report(1, platform::HidValue{0x01, 0x39, 1});  // same usage, another page
    // Nothing is delivered while the value is still queued; reports arrive only once the loop
    // runs.
    EXPECT_EQ(reports, std::vector<bool>{});
    loop.runUntilIdle();
    EXPECT_EQ(reports, std::vector<bool>{true});

    // Two keyboards: each press is reported, and either release ends the hold at the engine.
    int second = hid.addDevice();
    // A press on the second keyboard is reported as another true, and its release as false, even
    // though the first keyboard still holds the key.
    hid.keyValue(second, 0x39, true);
    hid.keyValue(second, 0x39, false);
    loop.runUntilIdle();
    EXPECT_EQ(reports, (std::vector<bool>{true, true, false}));

    // Starting a monitor that is already running logs a stop before the new start, which is why
    // the log shows two start and stop pairs.
    monitor.start(PhysicalTriggerKey::capsLock(), [](bool, auto) {}, [&](std::string_view text) { log.emplace_back(text); });
    monitor.stop();
    EXPECT_EQ(log, (Lines{"HID monitoring started usagePage=7 usage=57", "HID monitoring stopped",
                          "HID monitoring started usagePage=7 usage=57", "HID monitoring stopped"}));
}

TEST(TriggerMonitor, FailedStartLeavesNoHandlersSoAStopSaysNothing) {
    platform::VirtualMainLoop loop;
    platform::SimulatedHidService hid(loop);
    // With opening refused, start fails and logs only the failure line. The stop adds nothing, and
    // no manager remains open.
    hid.refuseOpen();
    PhysicalTriggerMonitor monitor(hid, loop);
    Lines log;
    EXPECT_FALSE(monitor.start(PhysicalTriggerKey::capsLock(), [](bool, auto) {}, [&](std::string_view text) { log.emplace_back(text); }));
    monitor.stop();
    EXPECT_EQ(log, Lines{"failed to open HID manager status=-536870174"});
    EXPECT_EQ(hid.openManagers(), 0);
}

TEST(Trigger, TwoKeyboardsActAsOneTriggerAndEitherReleaseEndsTheHold) {
    EngineHarness harness;
    int second = harness.hid.addDevice();
    harness.trigger(true);
    harness.hid.keyValue(second, 0x39, true);
    harness.settle();
    // Releasing the second keyboard ends the physical hold although the first keyboard still
    // presses the key.
    harness.hid.keyValue(second, 0x39, false);
    harness.settle();
    EXPECT_FALSE(harness.probe().triggerIsPhysicallyHeld());
    harness.trigger(false);
    EXPECT_EQ(harness.output(), kModifiersDown + kModifiersUp + kEscape);
}

TEST(Trigger, CapsLockStateIsForcedOffAtStartPressReleaseAndEverySwallowedEvent) {
    // The harness is built unstarted so that start itself can be checked. Each step below turns
    // caps lock on first, then expects the step to turn it off again.
    EngineHarness harness({.start = false});
    auto& locks = harness.locks;
    auto expectForcedOff = [&](const char* moment, auto&& action) {
        locks.capsLockOn = true;
        action();
        EXPECT_FALSE(locks.capsLockOn) << moment;
    };
    expectForcedOff("start", [&] { harness.engine->start(); });
    expectForcedOff("press", [&] {
        harness.hid.keyValue(1, 0x39, true);
        harness.settle();
    });
    expectForcedOff("swallowed inferred modifier", [&] {
        // A flagsChanged event that the engine swallows rather than passes on.
        harness.session.flagsChanged(59, eventflags::control | eventflags::leftControlDown, true);
        harness.settle();
    });
    expectForcedOff("swallowed own event", [&] {
        harness.session.flagsChanged(57, eventflags::capsLock, true);
        harness.settle();
    });
    expectForcedOff("release", [&] {
        harness.hid.keyValue(1, 0x39, false);
        harness.settle();
    });
}

TEST(Trigger, AValueQueuedBeforeAStopNeverReachesTheStoppedEngine) {
    EngineHarness harness;
    // The value is queued before stop, so settling afterwards delivers it to a stopped engine,
    // which must neither hold the trigger nor post anything.
    harness.hid.keyValue(1, 0x39, true);
    harness.engine->stop();
    harness.settle();
    EXPECT_FALSE(harness.probe().triggerIsPhysicallyHeld());
    EXPECT_EQ(harness.session.postedCount(), 0);
    // Reports that reach a stopped engine by any other way are ignored as well.
    harness.probe().handleTriggerStateChange(true);
    EXPECT_FALSE(harness.probe().triggerIsPhysicallyHeld());
}

TEST(Trigger, ModifierTriggerSeenByTheTapAfterTheMonitorIsRecordedAndClearedFromMappedFlags) {
    EngineHarness harness;
    harness.configuration.trigger = *PhysicalTriggerKey::fromTriggerKeyName("rightcommand");
    harness.push();
    // The monitor's report is handled before the trigger's own event reaches the tap.
    harness.hid.keyValue(1, 0xE7, true);
    harness.settle();
    // The tap then sees the trigger's own flagsChanged with command flags, which is recorded as
    // the inferred trigger modifier with the command mask.
    harness.session.flagsChanged(54, eventflags::command | eventflags::rightCommandDown, true);
    harness.settle();
    const auto& inferred = harness.probe().inferredTriggerModifier();
    EXPECT_EQ(inferred.key, KeyCode::rightCommand);
    EXPECT_EQ(inferred.mask, eventflags::command);
    harness.takeOutput();
    // A key arriving with the recorded command flags is mapped with that modifier removed, so the
    // output carries "none".
    harness.down(KeyCode::h, eventflags::command | eventflags::rightCommandDown);
    EXPECT_EQ(harness.output(), Lines{"down left none posted"});
}

TEST(Trigger, ModifierTriggerSeenByTheTapFirstIsSwallowedAsItsOwnEventAndNotRecorded) {
    EngineHarness harness;
    harness.configuration.trigger = *PhysicalTriggerKey::fromTriggerKeyName("rightcommand");
    harness.push();
    // With eventFirst, the tap meets the trigger's event before the monitor's report, so the event
    // is swallowed and nothing is recorded. The output is then the same as for the caps lock
    // trigger.
    harness.trigger(true, platform::PhysicalReportOrder::eventFirst);
    EXPECT_FALSE(harness.probe().inferredTriggerModifier().key.has_value());
    harness.trigger(false, platform::PhysicalReportOrder::eventFirst);
    EXPECT_EQ(harness.output(), kModifiersDown + kModifiersUp + kEscape);
}

TEST(Trigger, ElapsedTimeIsWholeMonotonicMilliseconds) {
    EngineHarness harness;
    harness.trigger(true);
    // 200'999'999 ns is truncated to 200 whole ms, which is still within the inclusive 200 ms
    // limit, so Escape is posted.
    harness.loop.advanceBy(std::chrono::nanoseconds(200'999'999));
    harness.trigger(false);
    EXPECT_EQ(harness.output().back(), "up escape none posted");
}
