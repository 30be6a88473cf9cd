// The engine's debug messages: their exact texts and their order along the key event road,
// through one trigger hold and through a tap recovery.

#include "Orvane/Engine/Testing/EngineHarness.h"

#include <gtest/gtest.h>

using hotkeykit::KeyCode;
using namespace orvane;
using orvane::testing::EngineHarness;
using Lines = std::vector<std::string>;

namespace {

// Replaces H with Left Arrow, and claims to have typed held-back keys before each J, so the
// road's replacement and replay steps run without depending on the real processors' texts.
class ScriptedProcessor final : public RemapBehaviorProcessor {
public:
    // The engine is given only this processor, so every replacement and replay line in these tests
    // comes from the two methods below.
    RemapBehaviorKind kind() const override { return RemapBehaviorKind::ruleGroup; }
    // Answering true for J, whatever its flags, makes the engine write the "replayed passthrough"
    // line and post J itself with shift+caps.
    bool prepare(const RemapBehaviorEventContext& context, RemapProcessorHost&) override { return context.key == KeyCode::j; }
    bool process(const RemapBehaviorEventContext& context, RemapProcessorHost& host) override {
        // H's key-up is left unconsumed, yet the engine still releases the recorded replacement on
        // it.
        if (context.type != KeyEventType::keyDown || context.key != KeyCode::h) return false;
        // The replacement keeps the key-down's flags, which is why the later key-up, whose flags
        // are none, releases Left Arrow with shift.
        host.recordReplacement(context.keyCode, SyntheticKeyOutput{KeyCode::leftArrow, context.flags});
        host.postSyntheticKey(KeyCode::leftArrow, true, context.flags);
        return true;
    }
    // Keeps no state, so a reset has nothing to drop.
    void reset(RemapProcessorHost&) override {}
};

// Handed to the harness as a function rather than a list, so each call builds its own processor
// and gives ownership to the caller.
std::vector<std::unique_ptr<RemapBehaviorProcessor>> scriptedProcessors() {
    std::vector<std::unique_ptr<RemapBehaviorProcessor>> processors;
    processors.push_back(std::make_unique<ScriptedProcessor>());
    return processors;
}

class EngineMessages : public ::testing::Test {
protected:
    EngineMessages() {
        // Debug logging is switched on before the push so the engine writes messages from the
        // start. The application in front is set after the push.
        harness.configuration.debugLoggingEnabled = true;
        harness.push();
        harness.workspace.frontmost = "com.example.Editor";
        // Drops whatever the setup wrote, so each test's expected list starts at its own first
        // step.
        harness.clearMessages();
    }
    EngineHarness harness{{.processors = scriptedProcessors}};
};

// The suffix of every event line while that application is in front. With none in front the line
// ends "bundle=nil", as in the trigger hold test.
const std::string kBundle = " bundle=com.example.Editor";

}  // namespace

TEST_F(EngineMessages, RoadWritesEachStepsTextInDecisionOrder) {
    // Key code 10 is not a known key, so the engine writes only its "ignored unknown" line.
    harness.session.keyDown(10);
    harness.tap(KeyCode::a);
    harness.down(KeyCode::h, eventflags::shift);
    harness.up(KeyCode::h);
    harness.down(KeyCode::j, eventflags::shift | eventflags::capsLock);
    harness.up(KeyCode::j);
    // The failing status makes caps lock's LED suppression fail. The failure is written, and the
    // trigger event is still suppressed after it.
    harness.locks.callStatus = platform::kModifierLockFailedStatus;
    harness.session.flagsChanged(57, eventflags::capsLock, true);
    harness.settle();
    // H is still remapped, but both posts fail. The key-up still runs the release step for the
    // recorded replacement and writes a failure line for it.
    harness.session.refuseEventCreation = true;
    harness.tap(KeyCode::h);

    // Each event line comes first, followed by the lines of the steps it caused, in the order the
    // engine decided them.
    EXPECT_EQ(harness.messages(),
              (Lines{"ignored unknown key event type=keyDown keyCode=10 flags=none" + kBundle,
                     "event type=keyDown key=a(0) flags=none triggerHeld=false layer=false" + kBundle,
                     "passthrough key=a",
                     "event type=keyUp key=a(0) flags=none triggerHeld=false layer=false" + kBundle,
                     "event type=keyDown key=h(4) flags=shift triggerHeld=false layer=false" + kBundle,
                     "posted synthetic key=left down=true flags=shift",
                     "event type=keyUp key=h(4) flags=none triggerHeld=false layer=false" + kBundle,
                     "releasing synthetic key original=h target=left flags=shift",
                     "posted synthetic key=left down=false flags=shift",
                     "event type=keyDown key=j(38) flags=shift+caps triggerHeld=false layer=false" + kBundle,
                     "replayed passthrough key after behavior prepare key=j flags=shift+caps",
                     "posted synthetic key=j down=true flags=shift+caps",
                     "event type=keyUp key=j(38) flags=none triggerHeld=false layer=false" + kBundle,
                     "releasing synthetic key original=j target=j flags=shift+caps",
                     "posted synthetic key=j down=false flags=shift+caps",
                     "event type=flagsChanged key=capslock(57) flags=caps triggerHeld=false layer=false" + kBundle,
                     "capslock LED suppress failed",
                     "suppressing trigger event key=capslock type=flagsChanged",
                     "event type=keyDown key=h(4) flags=none triggerHeld=false layer=false" + kBundle,
                     "failed to create synthetic event key=left down=true",
                     "event type=keyUp key=h(4) flags=none triggerHeld=false layer=false" + kBundle,
                     "releasing synthetic key original=h target=left flags=none",
                     "failed to create synthetic event key=left down=false"}));
}

TEST_F(EngineMessages, TriggerHoldWritesItsTransitionsAndTheInferredModifier) {
    // With no application in front, the event lines end "bundle=nil".
    harness.workspace.frontmost = std::nullopt;
    // Without shift, only command, option and control are injected, and each post's flags add up,
    // e.g. cmd, then cmd+opt, then cmd+ctrl+opt.
    harness.configuration.includeShiftInOrvaneModifiers = false;
    harness.push();
    harness.clearMessages();

    // The HID report alone begins the hold; no session event for the trigger is delivered.
    harness.hid.keyValue(1, 0x39, true);
    harness.settle();
    // A control press while the trigger is held is taken as the trigger's own modifier. The engine
    // writes the inferred remap line and suppresses the press.
    harness.session.flagsChanged(59, eventflags::control | eventflags::leftControlDown, true);
    harness.settle();
    // The 150 ms shows up as elapsedMs=150. No other key was used, so interacted=false and the
    // release types Escape after the modifiers go up in reverse order.
    harness.wait(150);
    harness.hid.keyValue(1, 0x39, false);
    harness.settle();
    harness.session.flagsChanged(59, 0, false);
    harness.settle();

    EXPECT_EQ(harness.messages(),
              (Lines{"HID trigger event key=capslock pressed=true",
                     "posted synthetic key=command down=true flags=cmd",
                     "posted synthetic key=option down=true flags=cmd+opt",
                     "posted synthetic key=control down=true flags=cmd+ctrl+opt",
                     "injected orvane modifiers down flags=cmd+ctrl+opt",
                     "trigger hold begin key=capslock mode=injectAndLayer",
                     "event type=flagsChanged key=control(59) flags=ctrl triggerHeld=true layer=true bundle=nil",
                     "inferred trigger remap key=control mask=ctrl",
                     "suppressing inferred trigger modifier key=control type=flagsChanged",
                     "HID trigger event key=capslock pressed=false",
                     "trigger hold end key=capslock elapsedMs=150 interacted=false",
                     "posted synthetic key=control down=false flags=cmd+opt",
                     "posted synthetic key=option down=false flags=cmd",
                     "posted synthetic key=command down=false flags=none",
                     "injected orvane modifiers up",
                     "posted synthetic key=escape down=true flags=none",
                     "posted synthetic key=escape down=false flags=none",
                     "trigger tap -> escape emitted key=capslock",
                     // The late release is eaten once, without a remap line.
                     "event type=flagsChanged key=control(59) flags=none triggerHeld=false layer=false bundle=nil",
                     "suppressing inferred trigger modifier key=control type=flagsChanged"}));
}

TEST_F(EngineMessages, DisableNoticeReleasesResetsAndReEnablesInOrder) {
    // The default configuration includes shift, so the injected modifiers released below begin
    // with shift.
    harness.trigger(true);
    harness.clearMessages();

    // On a timeout notice the engine releases the injected modifiers, resets transient state, and
    // then re-enables the tap, in that order.
    harness.session.disableTap(platform::KeyEventType::tapDisabledByTimeout);
    harness.settle();

    EXPECT_TRUE(harness.session.tapIsActive());
    // The probe shows that the trigger is no longer taken as held, so its later release cannot
    // type Escape.
    EXPECT_FALSE(harness.probe().triggerIsPhysicallyHeld());
    EXPECT_FALSE(harness.probe().injectedOrvaneModifiersAreDown());
    EXPECT_EQ(harness.messages(),
              (Lines{"tap disabled reason=tapDisabledByTimeout", "posted synthetic key=shift down=false flags=cmd+ctrl+opt",
                     "posted synthetic key=control down=false flags=cmd+opt", "posted synthetic key=option down=false flags=cmd",
                     "posted synthetic key=command down=false flags=none", "injected orvane modifiers up",
                     "transient state reset", "tap re-enabled after disable event"}));
}

TEST_F(EngineMessages, NothingIsWrittenWhileDebugLoggingIsOff) {
    harness.configuration.debugLoggingEnabled = false;
    harness.push();
    // Trigger hold, tap, disable notice and stop each write messages when debug logging is on.
    // With it off, none of them writes a line.
    harness.trigger(true);
    harness.tap(KeyCode::h);
    harness.trigger(false);
    harness.session.disableTap();
    harness.settle();
    harness.engine->stop();
    EXPECT_EQ(harness.messages(), Lines{});
}

// The messages name every key the user types, so only the private file holds them; the
// unified log, which reaches standard error and the journal, hears once that they exist.
TEST(EngineMessagePrivacy, KeyLinesGoOnlyToThePrivateFileAndTheLogSaysWhereOnce) {
    // A default harness has debug logging off, so tapping A writes no log record.
    EngineHarness harness;
    harness.tap(KeyCode::a);
    EXPECT_EQ(harness.log.records(), std::vector<platform::LogRecord>{}) << "debug logging is off";

    harness.configuration.debugLoggingEnabled = true;
    harness.push();
    harness.tap(KeyCode::s);
    // Turning logging off and on again between S and D still yields one unified-log record, as the
    // expectation below shows.
    harness.configuration.debugLoggingEnabled = false;
    harness.push();
    harness.configuration.debugLoggingEnabled = true;
    harness.push();
    harness.tap(KeyCode::d);

    const auto path = harness.engine->debugLogFilePath();
    // The notice names the private file's path, so the path must not be empty.
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(harness.log.records(), (std::vector<platform::LogRecord>{{"com.plexwyn.Orvane", "RemapEngine",
                                                                       platform::LogLevel::defaultLevel,
                                                                       "debug logging is on; its lines go only to " + path}}));
    auto lines = harness.messages();
    // Tests whether any private-file line contains the text, so A, typed while logging was off,
    // must be absent while S and D are present.
    auto mentions = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(mentions("key=s(1)"));
    EXPECT_TRUE(mentions("key=d(2)"));
    EXPECT_FALSE(mentions("key=a(0)"));
}
