/*
 * Drives RemapEngine through start, stop, update and destruction, and checks the effects on the
 * simulated event session, HID service, modifier-lock service, log messages and debug file. The
 * fixture builds its EngineHarness with start=false, so each test decides when start() runs. It
 * also turns debug logging on, pushes that configuration and clears the messages, so each test
 * sees only the lines its own calls produce. Where call order matters, RecordingProcessor stands
 * in for the standard behavior processors, and all three append one entry per call to one shared
 * list. The last tests check the static text helpers and how the engine configuration is built
 * from the stored one.
 */
#include "Orvane/Engine/Testing/EngineHarness.h"

#include "Orvane/Configuration/OnboardingPreset.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using hotkeykit::KeyCode;
using namespace orvane;
using orvane::testing::EngineHarness;
using Lines = std::vector<std::string>;

using orvane::testing::fileText;

namespace {

// Records every call, in order, into a shared list.
class RecordingProcessor final : public RemapBehaviorProcessor {
public:
    // calls is held by reference, so the list must outlive the engine that owns this processor.
    RecordingProcessor(RemapBehaviorKind kind, std::string name, Lines& calls) : kind_(kind), name_(std::move(name)), calls_(calls) {}
    RemapBehaviorKind kind() const override { return kind_; }
    bool prepare(const RemapBehaviorEventContext&, RemapProcessorHost&) override {
        calls_.push_back(name_ + " prepare");
        // Returns the public flag, false unless a test sets it, so a test can make one processor
        // claim an event.
        return prepares;
    }
    bool process(const RemapBehaviorEventContext&, RemapProcessorHost&) override {
        calls_.push_back(name_ + " process");
        return consumes;
    }
    void reset(RemapProcessorHost&) override { calls_.push_back(name_ + " reset"); }

    bool prepares = false;
    bool consumes = false;

private:
    RemapBehaviorKind kind_;
    std::string name_;
    Lines& calls_;
};

// The order pushed here is the order the engine is expected to call them in, as the reset check
// shows: rules, symbols, shift.
std::vector<std::unique_ptr<RemapBehaviorProcessor>> recordingProcessors(Lines& calls) {
    std::vector<std::unique_ptr<RemapBehaviorProcessor>> processors;
    processors.push_back(std::make_unique<RecordingProcessor>(RemapBehaviorKind::ruleGroup, "rules", calls));
    processors.push_back(std::make_unique<RecordingProcessor>(RemapBehaviorKind::symbolHolds, "symbols", calls));
    processors.push_back(std::make_unique<RecordingProcessor>(RemapBehaviorKind::shiftHolds, "shift", calls));
    return processors;
}

class EngineLifecycle : public ::testing::Test {
protected:
    EngineLifecycle() {
        harness.configuration.debugLoggingEnabled = true;
        harness.push();
        // Drops the lines produced by the push above, so assertions see only what the test itself
        // causes.
        harness.clearMessages();
    }
    EngineHarness harness{{.start = false}};
};

}  // namespace

TEST_F(EngineLifecycle, StartingTwiceMakesOneTapAndOneMonitorAndSaysNothingTheSecondTime) {
    // The first start's messages are saved; a second start must add none and must create no second
    // tap or HID manager.
    harness.engine->start();
    auto messages = harness.messages();
    harness.engine->start();
    EXPECT_EQ(harness.session.tapsCreated(), 1);
    EXPECT_EQ(harness.hid.managersCreated(), 1);
    EXPECT_EQ(harness.messages(), messages);
    EXPECT_EQ(messages, (Lines{"HID monitoring started usagePage=7 usage=57",
                               "event tap started source=" + harness.engine->debugLogFilePath()}));
    EXPECT_TRUE(harness.engine->isRunning());
    // Starting must not turn caps lock on.
    EXPECT_FALSE(harness.locks.capsLockOn);
}

TEST_F(EngineLifecycle, RefusedTapIsLoggedAtErrorLevelAndToTheFileEvenWithDebugLoggingOff) {
    // Debug logging is off, yet the refused tap must still reach the unified log at error level
    // and the debug file.
    harness.configuration.debugLoggingEnabled = false;
    harness.push();
    harness.session.refuseTaps = true;
    harness.engine->start();
    EXPECT_FALSE(harness.engine->isRunning());
    EXPECT_EQ(harness.log.records(), (std::vector<platform::LogRecord>{{"com.plexwyn.Orvane", "RemapEngine",
                                                                       platform::LogLevel::error,
                                                                       "failed to create event tap"}}));
    // The file is read only after drain; its last line is the error, stamped with the default
    // virtual time.
    harness.debugLogSink().drain();
    EXPECT_TRUE(fileText(harness.engine->debugLogFilePath()).ends_with("\n[2026-01-01T00:00:00Z] failed to create event tap\n"));

    // A failed start leaves nothing that blocks a retry: once taps are allowed, start succeeds.
    harness.session.refuseTaps = false;
    harness.engine->start();
    EXPECT_TRUE(harness.engine->isRunning());
}

TEST_F(EngineLifecycle, TapThatCannotJoinTheLoopIsDroppedSilently) {
    // The tap is made but cannot join the loop: the engine must not run, must leave no live tap
    // and logs nothing.
    harness.session.refuseAttach = true;
    harness.engine->start();
    EXPECT_FALSE(harness.engine->isRunning());
    EXPECT_EQ(harness.session.liveTaps(), 0);
    EXPECT_EQ(harness.messages(), Lines{});
}

TEST_F(EngineLifecycle, StoppingAnEngineThatNeverStartedResetsAndSaysSo) {
    Lines calls;
    EngineHarness fresh({.start = false, .processors = [&] { return recordingProcessors(calls); }});
    fresh.configuration.debugLoggingEnabled = true;
    fresh.push();
    fresh.clearMessages();
    calls.clear();

    // stop on an engine that never started still resets each processor once, in list order, and
    // logs both lines, but posts no events.
    fresh.engine->stop();
    EXPECT_EQ(calls, (Lines{"rules reset", "symbols reset", "shift reset"}));
    EXPECT_EQ(fresh.messages(), (Lines{"transient state reset", "event tap stopped"}));
    EXPECT_EQ(fresh.session.postedCount(), 0);
    EXPECT_FALSE(fresh.engine->isRunning());
}

TEST_F(EngineLifecycle, MonitorThatCannotOpenStopsTheEngineItStarted) {
    std::vector<bool> observed;
    // The observer records changes in running state; a start that fails inside must report neither
    // true nor false.
    harness.engine->setRunningObserver([&](bool running) { observed.push_back(running); });
    harness.hid.refuseOpen();
    harness.engine->start();
    EXPECT_FALSE(harness.engine->isRunning());
    EXPECT_EQ(harness.session.liveTaps(), 0);
    EXPECT_EQ(observed, std::vector<bool>{});
    // The monitor failure triggers a stop, so the reset and tap-stop lines follow the two failure
    // lines.
    EXPECT_EQ(harness.messages(), (Lines{"failed to open HID manager status=-536870174",
                                         "failed to start trigger monitoring; stopping remap engine (fail-safe)",
                                         "transient state reset", "event tap stopped"}));
}

TEST_F(EngineLifecycle, TriggerChangeWhileRunningRestartsTheMonitorAndStopsWhenItCannot) {
    std::vector<bool> observed;
    harness.engine->setRunningObserver([&](bool running) { observed.push_back(running); });
    harness.engine->start();
    harness.configuration.trigger = *PhysicalTriggerKey::fromTriggerKeyName("space");
    harness.push();
    // A trigger change on a running engine makes a new HID manager, so two have been created in
    // total.
    EXPECT_EQ(harness.hid.managersCreated(), 2);
    EXPECT_EQ(harness.probe().triggerMonitor().trigger(), harness.configuration.trigger);

    harness.hid.refuseOpen();
    harness.configuration.trigger = *PhysicalTriggerKey::fromTriggerKeyName("tab");
    harness.clearMessages();
    // With HID refused, restarting the monitor for the new trigger fails and the engine stops; the
    // observer sees true from start, then false.
    harness.push();
    EXPECT_FALSE(harness.engine->isRunning());
    EXPECT_EQ(observed, (std::vector<bool>{true, false}));
    auto messages = harness.messages();
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages[0], "config updated enabled=true holdMode=injectAndLayer thresholdMs=200 groups=1 trigger=tab includeShift=true");
    EXPECT_EQ(messages[1], "HID monitoring stopped");
    EXPECT_EQ(messages[2], "failed to open HID manager status=-536870174");
    EXPECT_EQ(messages[3], "failed to restart trigger monitor after trigger update; stopping remap engine");
    EXPECT_EQ(messages.back(), "event tap stopped");
}

TEST_F(EngineLifecycle, NewTriggerOnAStoppedEngineIsOnlyStoredUntilTheNextStart) {
    harness.configuration.trigger = *PhysicalTriggerKey::fromTriggerKeyName("tab");
    harness.push();
    // On a stopped engine the new trigger is only stored, and no HID manager is made until start.
    EXPECT_EQ(harness.hid.managersCreated(), 0);
    harness.clearMessages();
    harness.engine->start();
    EXPECT_EQ(harness.messages().front(), "HID monitoring started usagePage=7 usage=43");
}

TEST_F(EngineLifecycle, ConfigurationLineCountsEveryRuleGroupAndFollowsTheNewDebugSetting) {
    auto configuration = harness.configuration;
    auto disabledGroup = *configuration.behaviors.front().ruleGroup();
    disabledGroup.isEnabled = false;
    disabledGroup.name = "Spare";
    configuration.behaviors.push_back(disabledGroup);
    configuration.holdMode = OrvaneHoldMode::activateLayer;
    configuration.dualRoleThresholdMs = 150;
    configuration.includeShiftInOrvaneModifiers = false;
    // The first update logs, because debug logging is still on; the second turns it off and so
    // logs nothing. The disabled group still counts toward groups=2.
    harness.engine->update(configuration);
    configuration.debugLoggingEnabled = false;
    harness.engine->update(configuration);
    EXPECT_EQ(harness.messages(), (Lines{"config updated enabled=true holdMode=activateLayer thresholdMs=150 groups=2 "
                                         "trigger=capslock includeShift=false"}));
}

TEST_F(EngineLifecycle, UpdateResetsEveryProcessorButLeavesTheTriggerHeld) {
    harness.engine->start();
    harness.trigger(true);
    harness.takeOutput();
    harness.configuration.holdMode = OrvaneHoldMode::injectModifiers;
    harness.push();
    // The update resets processors but keeps the physical trigger held and the injected modifiers
    // down, and delivers no events.
    EXPECT_TRUE(harness.probe().triggerIsPhysicallyHeld());
    EXPECT_TRUE(harness.probe().injectedOrvaneModifiersAreDown());
    EXPECT_EQ(harness.output(), Lines{});
}

TEST(EngineCapsLock, CapsLockTriggerWithoutSuppressorSaysSoAndStillRuns) {
    // The modifier-lock service cannot be found when the engine is made.
    EngineHarness harness({.start = false, .modifierLocksAvailable = false});
    harness.configuration.debugLoggingEnabled = true;
    harness.push();
    harness.clearMessages();
    harness.engine->start();
    EXPECT_TRUE(harness.engine->isRunning());
    // The suppressor notice is the second message of start.
    EXPECT_EQ(harness.messages()[1], "capslock LED suppressor unavailable");
}

TEST(EngineLifecycleRelease, DestroyingARunningEngineStopsItFirst) {
    EngineHarness harness;
    harness.trigger(true);
    harness.takeOutput();
    // Destroying the engine while the trigger is held stops it: no live tap, no open HID manager,
    // and the last delivered event is a posted command key-up.
    harness.engine.reset();
    harness.settle();
    EXPECT_EQ(harness.session.liveTaps(), 0);
    EXPECT_EQ(harness.hid.openManagers(), 0);
    EXPECT_EQ(harness.output().back(), "up command none posted");
}

TEST(EngineText, FlagsDescriptionNamesSixFlagsInFixedOrder) {
    struct Case {
        EventFlags flags;
        const char* text;
    };
    // A device-side bit plus a bit outside the six named flags describes as "none", since only the
    // named flags are printed.
    for (auto [value, text] : {Case{0, "none"}, Case{eventflags::capsLock | eventflags::function, "caps+fn"},
                               Case{kOrvaneChordFlags, "cmd+ctrl+opt"},
                               Case{kOrvaneChordFlags | eventflags::shift | eventflags::capsLock | eventflags::function,
                                    "cmd+ctrl+opt+shift+caps+fn"},
                               Case{eventflags::leftCommandDown | 0x100, "none"}}) {
        EXPECT_EQ(RemapEngine::flagsDescription(value), text);
    }
}

TEST(EngineText, EventTypeNames) {
    using platform::KeyEventType;
    EXPECT_EQ(RemapEngine::eventTypeName(KeyEventType::keyDown), "keyDown");
    EXPECT_EQ(RemapEngine::eventTypeName(KeyEventType::keyUp), "keyUp");
    EXPECT_EQ(RemapEngine::eventTypeName(KeyEventType::flagsChanged), "flagsChanged");
    EXPECT_EQ(RemapEngine::eventTypeName(KeyEventType::tapDisabledByTimeout), "tapDisabledByTimeout");
    EXPECT_EQ(RemapEngine::eventTypeName(KeyEventType::tapDisabledByUserInput), "tapDisabledByUserInput");
    // A type with no name prints as other(n).
    EXPECT_EQ(RemapEngine::eventTypeName(static_cast<KeyEventType>(13)), "other(13)");
}

TEST(EngineConfiguration, BuiltFromTheStoredConfigurationWithTheTriggerLookedUp) {
    auto stored = RemapConfiguration::defaultConfiguration();
    stored.remapperEnabled = false;
    stored.triggerKeyName = "RightCommand";
    auto configuration = RemapEngineConfiguration::from(stored);
    EXPECT_FALSE(configuration.isEnabled);
    // The stored name is looked up as a trigger key with its HID page and usage.
    EXPECT_EQ(configuration.trigger, (PhysicalTriggerKey{KeyCode::rightCommand, 0x07, 0xE7}));
    EXPECT_EQ(configuration.behaviors, stored.behaviors);
    stored.triggerKeyName = "fn";
    // The name "fn" gives no trigger of its own; the built configuration uses the capslock
    // trigger.
    EXPECT_EQ(RemapEngineConfiguration::from(stored).trigger, PhysicalTriggerKey::capsLock());
}
