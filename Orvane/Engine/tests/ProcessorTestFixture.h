#pragma once

// Drives one behaviour processor through its protocol against a real engine over the
// simulators: the processor posts through the engine, the simulated session records what
// reaches the applications, and time moves only on the virtual loop.

#include "HotkeyKit/KeyCode.h"
#include "Orvane/Configuration/OnboardingPreset.h"
#include "Orvane/Engine/RemapEngine.h"
#include "Orvane/Engine/RuleResolver.h"
#include "Platform/EventSession.h"
#include "Platform/HidManager.h"
#include "Platform/ModifierLockService.h"
#include "Platform/ProcessEnvironment.h"
#include "Platform/UnifiedLog.h"
#include "Platform/VirtualMainLoop.h"
#include "Platform/Workspace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvane::processortests {

using hotkeykit::KeyCode;
using namespace std::chrono_literals;

// A private folder for the debug log file, removed at the end.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-processors-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string{};
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline KeyRemapRule rule(KeyCode source, KeyCode output,
                         RuleActivationMode activation = RuleActivationMode::always, bool isEnabled = true) {
    KeyRemapRule result;
    result.isEnabled = isEnabled;
    result.source = source;
    result.output.key = output;
    result.activation = activation;
    return result;
}

inline RuleGroup group(std::string name, std::int64_t priority, std::vector<KeyRemapRule> rules,
                       AppScope scope = {}, bool isEnabled = true) {
    RuleGroup result;
    result.name = std::move(name);
    result.priority = priority;
    result.rules = std::move(rules);
    result.appScope = std::move(scope);
    result.isEnabled = isEnabled;
    return result;
}

inline AppScope scope(AppScopeMode mode, std::vector<std::string> identifiers) {
    return AppScope{mode, std::move(identifiers)};
}

// The orvaneHJKL preset with the symbol-hold and shift-hold behaviours switched as given.
inline std::vector<RemapBehaviorConfiguration> presetWithHolds(bool symbolHolds, bool shiftHolds) {
    auto behaviors = presetBehaviors(OnboardingPreset::orvaneHJKL);
    for (auto& behavior : behaviors) {
        if (behavior.kind() == RemapBehaviorKind::symbolHolds) behavior.setEnabled(symbolHolds);
        if (behavior.kind() == RemapBehaviorKind::shiftHolds) behavior.setEnabled(shiftHolds);
    }
    return behaviors;
}

// "+d -d +leftbracket/shift": what reached the applications, key-downs with "+", key-ups with
// "-", flags after a slash when any of the six modifier flags is set.
inline std::string describe(const std::vector<platform::SimulatedEventSession::Delivered>& events) {
    std::string text;
    for (const auto& event : events) {
        if (!text.empty()) text += ' ';
        text += event.type == KeyEventType::keyDown ? '+' : '-';
        auto key = hotkeykit::keyCodeFromRaw(event.keyCode);
        text += key ? std::string(hotkeykit::name(*key)) : std::to_string(event.keyCode);
        auto flags = RemapEngine::flagsDescription(event.flags);
        if (flags != "none") text += "/" + flags;
    }
    return text;
}

class ProcessorFixture : public ::testing::Test {
protected:
    ProcessorFixture()
        : environment_({{"XDG_STATE_HOME", stateHome_.path()}}),
          sink_(environment_, loop.clock()),
          engine(RemapEngineServices{loop, session, hid_, locks_, workspace_, log, sink_}, {}) {
        configure(presetBehaviors(OnboardingPreset::orvaneHJKL));
    }

    // Pushes a configuration with these behaviours; `edit` may change the other fields.
    template <typename Edit>
    void configure(std::vector<RemapBehaviorConfiguration> behaviors, Edit&& edit) {
        auto configuration = RemapEngineConfiguration::initial();
        configuration.isEnabled = true;
        configuration.behaviors = std::move(behaviors);
        edit(configuration);
        engine.update(std::move(configuration));
        settle();
    }
    void configure(std::vector<RemapBehaviorConfiguration> behaviors) {
        configure(std::move(behaviors), [](RemapEngineConfiguration&) {});
    }

    RemapBehaviorEventContext context(KeyEventType type, KeyCode key, EventFlags eventFlags = 0) {
        RemapBehaviorEventContext result;
        result.type = type;
        result.key = key;
        result.keyCode = hotkeykit::rawValue(key);
        result.flags = eventFlags;
        if (bundleIdentifier) result.bundleIdentifier = std::string_view(*bundleIdentifier);
        result.isOrvaneActive = isOrvaneActive;
        result.activeGroups =
            &rules.lookup(engine.configuration().behaviors, engine.configurationGeneration(), result.bundleIdentifier);
        return result;
    }
    RemapBehaviorEventContext down(KeyCode key, EventFlags eventFlags = 0) {
        return context(KeyEventType::keyDown, key, eventFlags);
    }
    RemapBehaviorEventContext up(KeyCode key, EventFlags eventFlags = 0) {
        return context(KeyEventType::keyUp, key, eventFlags);
    }

    // Delivers what was posted, returns it and forgets it.
    std::string typed() {
        loop.runUntilIdle();
        auto text = describe(session.delivered());
        session.clearDelivered();
        return text;
    }
    // Delivers and forgets what was posted so far, the engine's own set-up included.
    void settle() {
        loop.runUntilIdle();
        session.clearDelivered();
        log.clear();
    }

    // Holds the trigger with the system reporting `modifier` for it, so that the engine
    // clears that modifier's flag from what it posts.
    void holdTriggerReportedAs(KeyCode modifier, EventFlags flag) {
        engine.triggerPressed();
        engine.shouldSuppressInferredTriggerModifier(KeyEventType::flagsChanged, modifier, flag);
        isOrvaneActive = true;
        settle();
    }

    std::vector<std::string> messages() const { return log.messages(); }

    platform::VirtualMainLoop loop;
    platform::SimulatedEventSession session{loop};
    platform::CapturingUnifiedLog log;

private:
    platform::SimulatedHidService hid_{loop};
    platform::SimulatedModifierLockService locks_;
    platform::SimulatedWorkspace workspace_;
    TemporaryFolder stateHome_;
    platform::SimulatedProcessEnvironment environment_;
    RemapDebugLogSink sink_;

protected:
    RemapEngine engine;
    ActiveRuleCache rules;
    std::optional<std::string> bundleIdentifier;
    bool isOrvaneActive = false;
};

}  // namespace orvane::processortests
