#pragma once

// An engine wired to every simulator, with helpers that press keys the way a keyboard does and
// read back what reached the applications as short text lines ("down h none physical").

#include "Orvane/Configuration/RemapConfiguration.h"
#include "Orvane/Engine/ModifierKeys.h"
#include "Orvane/Engine/RemapEngine.h"
#include "Platform/EventSession.h"
#include "Platform/HidManager.h"
#include "Platform/ModifierLockService.h"
#include "Platform/ProcessEnvironment.h"
#include "Platform/UnifiedLog.h"
#include "Platform/VirtualMainLoop.h"
#include "Platform/Workspace.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace orvane::testing {

// A fresh folder under the temporary directory, removed with everything in it at the end.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-engine-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The whole text of a file; empty when it cannot be read.
inline std::string fileText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A debug log sink writing under a temporary folder, with a clock of its own.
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
    std::unique_ptr<TestSink> ownSink_;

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
    void trigger(bool pressed, platform::PhysicalReportOrder order = platform::PhysicalReportOrder::hidFirst) {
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
    std::vector<std::string> messages() const { return log.messages(); }
    // The harness's own sink (none when it shares one).
    RemapDebugLogSink& debugLogSink() { return ownSink_->sink; }
};

}  // namespace orvane::testing
