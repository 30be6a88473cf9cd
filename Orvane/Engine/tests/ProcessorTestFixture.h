#pragma once

// Drives one behaviour processor through its protocol against a real engine over the
// simulators: the processor posts through the engine, the simulated session records what
// reaches the applications, and time moves only on the virtual loop. The engine's debug log
// sink has a clock of its own (the harness's), never the loop's, which the test thread moves
// while the sink's worker reads.

#include "HotkeyKit/KeyCode.h"
#include "Orvane/Configuration/OnboardingPreset.h"
#include "Orvane/Engine/RemapEngine.h"
#include "Orvane/Engine/RuleResolver.h"
#include "Orvane/Engine/Testing/EngineHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::processortests {

using hotkeykit::KeyCode;
using namespace std::chrono_literals;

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

// The engine of the shared harness, with no processors of its own and not started: the
// processor under test is driven directly, with the engine as its host.
class ProcessorFixture : public ::testing::Test {
protected:
    ProcessorFixture() { configure(presetBehaviors(OnboardingPreset::orvaneHJKL)); }

    // Pushes a configuration with these behaviours; `edit` may change the other fields.
    template <typename Edit>
    void configure(std::vector<RemapBehaviorConfiguration> behaviors, Edit&& edit) {
        auto configuration = RemapEngineConfiguration::initial();
        configuration.isEnabled = true;
        configuration.behaviors = std::move(behaviors);
        edit(configuration);
        harness_.configuration = std::move(configuration);
        harness_.push();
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
        result.atNanos = loop.clock().monotonicNanos();
        if (bundleIdentifier) result.bundleIdentifier = std::string_view(*bundleIdentifier);
        result.isOrvaneActive = isOrvaneActive;
        result.activeGroups =
            &rules.lookup(host.configuration().behaviors, host.configurationGeneration(), result.bundleIdentifier);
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
        harness_.clearMessages();
    }

    // Holds the trigger with the system reporting `modifier` for it, so that the engine
    // clears that modifier's flag from what it posts.
    void holdTriggerReportedAs(KeyCode modifier, EventFlags flag) {
        probe.triggerPressed();
        probe.shouldSuppressInferredTriggerModifier(KeyEventType::flagsChanged, modifier, flag);
        isOrvaneActive = true;
        settle();
    }

    std::vector<std::string> messages() { return harness_.messages(); }

private:
    testing::EngineHarness harness_{{.start = false, .processors = [] {
                                         return std::vector<std::unique_ptr<RemapBehaviorProcessor>>{};
                                     }}};

protected:
    platform::VirtualMainLoop& loop = harness_.loop;
    platform::SimulatedEventSession& session = harness_.session;
    platform::CapturingUnifiedLog& log = harness_.log;
    RemapEngineProbe probe = harness_.probe();
    RemapProcessorHost& host = probe.host();
    ActiveRuleCache rules;
    std::optional<std::string> bundleIdentifier;
    bool isOrvaneActive = false;
};

}  // namespace orvane::processortests
