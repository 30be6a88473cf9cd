#pragma once

// An engine wired to every simulator, with helpers that press keys the way a keyboard does and
// read back what reached the applications as short text lines ("down h none physical"). The
// engine's tests and the processor fixture build on it.

#include "Orvane/Configuration/RemapConfiguration.h"
#include "Orvane/Engine/ModifierKeys.h"
#include "Orvane/Engine/RemapEngine.h"
#include "Platform/EventSession.h"
#include "Platform/HidManager.h"
#include "Platform/ModifierLockService.h"
#include "Platform/ProcessEnvironment.h"
#include "Platform/UnifiedLog.h"
#include "Platform/VirtualMainLoop.h"
#include "Platform/Testing/TemporaryFolder.h"
#include "Platform/Workspace.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// The engine's inner state, for tests: what the trigger state machine holds, the processors'
// host, and the steps that tests drive directly.
class RemapEngineProbe {
public:
    explicit RemapEngineProbe(RemapEngine& engine) : engine_(engine) {}

    RemapProcessorHost& host() { return engine_.host(); }

    bool triggerIsPhysicallyHeld() const { return engine_.triggerIsPhysicallyHeld(); }
    bool injectedOrvaneModifiersAreDown() const { return engine_.injectedOrvaneModifiersAreDown(); }
    bool isOrvaneActive() const { return engine_.isOrvaneActive(); }
    const InferredTriggerModifierState& inferredTriggerModifier() const { return engine_.inferredTriggerModifier(); }
    std::optional<SyntheticKeyOutput> syntheticDownKey(std::uint16_t keyCode) const {
        return engine_.syntheticDownKey(keyCode);
    }
    const PhysicalTriggerMonitor& triggerMonitor() const { return engine_.triggerMonitor(); }

    void handleTriggerStateChange(bool pressed) { engine_.handleTriggerStateChange(pressed); }
    void triggerPressed() { engine_.triggerPressed(engine_.monotonicNanos()); }
    void triggerReleased() { engine_.triggerReleased(engine_.monotonicNanos()); }
    bool shouldSuppressInferredTriggerModifier(KeyEventType type, hotkeykit::KeyCode key, EventFlags eventFlags) {
        return engine_.shouldSuppressInferredTriggerModifier(type, key, eventFlags);
    }

private:
    RemapEngine& engine_;
};

}  // namespace orvane

namespace orvane::testing {

using testkit::fileText;
using testkit::TemporaryFolder;

// A debug log sink writing under a temporary folder, with a clock of its own: the sink's
// worker reads its clock while the test thread moves the loop's.
struct TestSink {
    TemporaryFolder folder;
    platform::SimulatedProcessEnvironment environment{{{"XDG_STATE_HOME", folder.path() + "/state"}}};
    platform::VirtualClock clock;
    RemapDebugLogSink sink{environment, clock};
};

// The default configuration, enabled: the orvaneHJKL preset.
inline RemapEngineConfiguration enabledConfiguration() {
    auto configuration = RemapEngineConfiguration::from(RemapConfiguration::defaultConfiguration().normalized());
    configuration.isEnabled = true;
    return configuration;
}

inline void setBehaviorEnabled(RemapEngineConfiguration& configuration, RemapBehaviorKind kind, bool enabled) {
    for (auto& behavior : configuration.behaviors) {
        if (behavior.kind() == kind) behavior.setEnabled(enabled);
    }
}

// One delivered event as a line: type, key name, flags, and who made it.
inline std::string describe(const platform::SimulatedEventSession::Delivered& event) {
    std::string type = event.type == platform::KeyEventType::keyDown ? "down"
                       : event.type == platform::KeyEventType::keyUp ? "up"
                       : event.type == platform::KeyEventType::flagsChanged ? "flags"
                                                                             : RemapEngine::eventTypeName(event.type);
    std::string key = "code" + std::to_string(event.keyCode);
    if (auto known = hotkeykit::keyCodeFromRaw(event.keyCode)) key = std::string(hotkeykit::name(*known));
    return type + " " + key + " " + RemapEngine::flagsDescription(event.flags) + (event.tagged ? " posted" : " physical") +
           (event.autorepeat ? " repeat" : "");
}

struct HarnessOptions {
    bool start = true;
    // False: the modifier-lock service cannot be found when the engine is made.
    bool modifierLocksAvailable = true;
    std::function<std::vector<std::unique_ptr<RemapBehaviorProcessor>>()> processors = standardBehaviorProcessors;
    // A sink to share instead of a fresh one in a folder of its own (which costs file work).
    RemapDebugLogSink* sink = nullptr;
};

class EngineHarness {
public:
    explicit EngineHarness(HarnessOptions options = {}) {
        locks.serviceExists = options.modifierLocksAvailable;
        if (!options.sink) ownSink_ = std::make_unique<TestSink>();
        auto& sink = options.sink ? *options.sink : ownSink_->sink;
        engine = std::make_unique<RemapEngine>(RemapEngineServices{loop, session, hid, locks, workspace, log, sink},
                                               options.processors());
        configuration = enabledConfiguration();
        engine->update(configuration);
        if (options.start) engine->start();
        settle();
    }

    platform::VirtualMainLoop loop;
    platform::SimulatedEventSession session{loop};
    platform::SimulatedHidService hid{loop};
    platform::SimulatedModifierLockService locks;
    platform::SimulatedWorkspace workspace;
    platform::CapturingUnifiedLog log;

private:
    std::vector<std::string> debugFileLines() {
        std::vector<std::string> lines;
        if (!ownSink_) return lines;
        ownSink_->sink.drain();
        const auto text = fileText(ownSink_->sink.filePath());
        std::size_t at = 0;
        while (at < text.size()) {
            auto end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(at, end - at);
            if (auto stamp = line.find("] "); line.starts_with("[") && stamp != std::string::npos) line.erase(0, stamp + 2);
            lines.push_back(std::move(line));
            at = end + 1;
        }
        return lines;
    }

    std::unique_ptr<TestSink> ownSink_;
    std::size_t messagesSeen_ = 0;

public:
    RemapEngineConfiguration configuration;
    std::unique_ptr<RemapEngine> engine;

    void settle() { loop.runUntilIdle(); }
    void wait(int milliseconds) { loop.advanceBy(std::chrono::milliseconds(milliseconds)); }
    void push() {
        engine->update(configuration);
        settle();
    }

    void down(hotkeykit::KeyCode key, EventFlags flags = 0) {
        session.keyDown(hotkeykit::rawValue(key), flags);
        settle();
    }
    void repeat(hotkeykit::KeyCode key, EventFlags flags = 0) {
        session.keyDown(hotkeykit::rawValue(key), flags, true);
        settle();
    }
    void up(hotkeykit::KeyCode key, EventFlags flags = 0) {
        session.keyUp(hotkeykit::rawValue(key), flags);
        settle();
    }
    void tap(hotkeykit::KeyCode key) {
        down(key);
        up(key);
    }
    // A physical press or release of the configured trigger: its HID value, then its session
    // event (a flags-changed event for a modifier trigger).
    // The tap's event first, then the HID value, as one read of a keyboard delivers them.
    void trigger(bool pressed, platform::PhysicalReportOrder order = platform::PhysicalReportOrder::eventFirst) {
        const auto& trigger = configuration.trigger;
        platform::KeyEvent event;
        event.keyCode = hotkeykit::rawValue(trigger.key);
        event.type = pressed ? platform::KeyEventType::keyDown : platform::KeyEventType::keyUp;
        if (auto facts = modifierKeyFacts(trigger.key)) {
            event.type = platform::KeyEventType::flagsChanged;
            event.flags = pressed ? facts->flag | facts->deviceBit : 0;
        }
        platform::simulatePhysicalKey(hid, session, 1, trigger.hidUsage, pressed, event, order);
        settle();
    }

    std::vector<std::string> output() const {
        std::vector<std::string> lines;
        for (const auto& event : session.delivered()) lines.push_back(describe(event));
        return lines;
    }
    std::vector<std::string> takeOutput() {
        auto lines = output();
        session.clearDelivered();
        return lines;
    }
    // The engine's messages since the last clearMessages(), as its debug log file holds them,
    // without their time stamps. Only for a harness with a sink of its own.
    std::vector<std::string> messages() {
        auto lines = debugFileLines();
        lines.erase(lines.begin(), lines.begin() + std::min(messagesSeen_, lines.size()));
        return lines;
    }
    // Forgets the messages so far, in the file and in the unified log.
    void clearMessages() {
        messagesSeen_ = debugFileLines().size();
        log.clear();
    }
    RemapEngineProbe probe() { return RemapEngineProbe(*engine); }
    // The harness's own sink (none when it shares one).
    RemapDebugLogSink& debugLogSink() { return ownSink_->sink; }
};

}  // namespace orvane::testing
