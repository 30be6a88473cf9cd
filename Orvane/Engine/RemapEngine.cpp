/*
 * Wires the engine to its processors, trigger monitor and event tap, and runs its lifecycle.
 * Starting installs the tap first and the trigger monitor second, and a failed monitor stops
 * everything again. Stopping releases whatever the engine pressed, clears processor state and key
 * decisions, and reports the running change. An update recomputes the kind order and the active
 * processors from the new configuration. It restarts the monitor when the trigger changed and
 * resets every processor each time.
 */
#include "Orvane/Engine/RemapEngine.h"

#include "Orvane/Engine/RuleResolver.h"

#include <algorithm>
#include <string>

namespace orvane {

namespace {

// These pointers do not own anything; the processors stay owned by processors_ for the engine's
// lifetime.
std::vector<RemapBehaviorProcessor*> rawPointers(const std::vector<std::unique_ptr<RemapBehaviorProcessor>>& owned) {
    std::vector<RemapBehaviorProcessor*> result;
    for (const auto& processor : owned) result.push_back(processor.get());
    return result;
}

}  // namespace

// Members are initialized in declaration order: processors_ before registry_, and registry_ before
// allProcessors_, so each reads an already filled member.
RemapEngine::RemapEngine(RemapEngineServices services, std::vector<std::unique_ptr<RemapBehaviorProcessor>> processors)
    : RemapProcessorHost(services),
      processors_(std::move(processors)),
      registry_(rawPointers(processors_)),
      activeRules_(std::make_unique<ActiveRuleCache>()),
      triggerMonitor_(services.hid, services.loop),
      capsLockLED_(CapsLockLEDSuppressor::make(services.modifierLocks)),
      allProcessors_(registry_.orderedProcessors()) {
    bundleIdentifierBuffer_.reserve(256);
    // The table is precomputed: a code counts as known when it names a KeyCode or the platform
    // marks it as an unnamed key code.
    for (std::uint16_t code = 0; code < kKeyTableSize; ++code)
        knownKeyCodes_[code] = hotkeykit::keyCodeFromRaw(code).has_value() || platform::isUnnamedKeyCode(code);
    // Run here so that orderedKinds_ and activeProcessors_ match the default configuration before
    // any update.
    refreshConfigurationCaches();
}

RemapEngine::~RemapEngine() { stop(); }

// ---- Lifecycle ----

void RemapEngine::start() {
    if (eventTap_) return;
    auto tap = services_.session.createTap(*this);
    if (!tap) {
        writeAlways("failed to create event tap", platform::LogLevel::error);
        return;
    }
    // A tap that cannot be connected to the loop is dropped without a word.
    if (!tap->attach()) return;
    eventTap_ = std::move(tap);
    eventTap_->setEnabled(true);

    if (!startTriggerMonitor()) {
        debugLog("failed to start trigger monitoring; stopping remap engine (fail-safe)");
        // isRunning was never set, so the observer hears nothing from this failed start.
        stop();
        return;
    }
    setRunning(true);
    if (configuration_.trigger.key == hotkeykit::KeyCode::capsLock) suppressCapsLockLED();
    debugLog([&] { return "event tap started source=" + debugLogFilePath(); });
}

void RemapEngine::stop() {
    // The tap goes off first, and only afterwards are injected modifiers, processor holds and
    // replacements released by posting.
    if (eventTap_) eventTap_->setEnabled(false);
    eventTap_.reset();
    triggerMonitor_.stop();
    releaseInjectedOrvaneModifiers();
    resetProcessors();
    resetTransientState();
    // The tap is gone: key-ups from now on pass unseen, so no decision may outlive it.
    decisions_ = KeyDecisionTable{};
    setRunning(false);
    debugLog("event tap stopped");
}

void RemapEngine::update(RemapEngineConfiguration configuration) {
    // This compares against the old configuration before it is overwritten, so releasing happens
    // only on an enabled-to-disabled change.
    if (configuration_.isEnabled && !configuration.isEnabled) letGoOfEverything();

    auto previousTrigger = configuration_.trigger;
    configuration_ = std::move(configuration);
    // The generation rises with every update, even an identical one.
    ++configurationGeneration_;
    refreshConfigurationCaches();
    debugLog([&] { return configurationLine(configuration_); });

    // Only a running engine restarts the monitor, and its start stops the old manager first.
    if (isRunning_ && configuration_.trigger != previousTrigger) {
        if (!startTriggerMonitor()) {
            debugLog("failed to restart trigger monitor after trigger update; stopping remap engine");
            stop();
            return;
        }
        releaseInjectedOrvaneModifiers();
        resetProcessors();
        resetTransientState();
    }
    // This runs for every update, so no pending processor state spans two configurations.
    resetProcessors();
}

bool RemapEngine::startTriggerMonitor() {
    // The handlers capture this; stop, which the destructor calls, stops the monitor so they
    // cannot outlive the engine.
    return triggerMonitor_.start(
        configuration_.trigger,
        [this](bool pressed, std::optional<std::int64_t> atNanos) { handleTriggerStateChange(pressed, atNanos); },
        [this](std::string_view message) { debugLog(message); });
}

void RemapEngine::letGoOfEverything() {
    // A disabled configuration makes the engine inert; nothing it pressed may stay down.
    releaseInjectedOrvaneModifiers();
    resetProcessors();
    resetTransientState();
    decisions_ = KeyDecisionTable{};
}

void RemapEngine::setRunning(bool running) {
    // The observer is told only on a real change; stopping an engine that is not running is
    // silent.
    if (isRunning_ == running) return;
    isRunning_ = running;
    if (runningObserver_) runningObserver_(running);
}

void RemapEngine::resetTransientState() {
    triggerIsPhysicallyHeld_ = false;
    triggerPressedAt_.reset();
    triggerInteracted_ = false;
    inferredTriggerModifier_ = {};
    inferredModifierReportedDown_ = false;
    orvaneLayerActive_ = false;
    releaseReplacements();
    debugLog("transient state reset");
}

void RemapEngine::releaseReplacements() {
    decisions_.forEachDecided([this](std::uint16_t, KeyDecision& decision) {
        if (decision.kind != KeyDecisionKind::replaced) return;
        postSyntheticKey(decision.replacement.target, false, decision.replacement.flags);
        // The applications saw the replacement go up; the rest of this press is silent.
        decision = KeyDecision{};
        decision.kind = KeyDecisionKind::swallowed;
    });
}

// ---- Processors ----

void RemapEngine::refreshConfigurationCaches() {
    orderedKinds_ = orvane::orderedBehaviorKinds(configuration_.behaviors);
    // Every behaviour counts here, enabled or not.
    needsBundleIdentifier_ = std::any_of(configuration_.behaviors.begin(), configuration_.behaviors.end(),
                                         [](const auto& behavior) { return behavior.appScope().mode != AppScopeMode::allApps; });
    activeProcessors_.clear();
    for (auto kind : orderedKinds_) {
        // A kind with no registered processor is skipped.
        if (auto* processor = registry_.processor(kind)) activeProcessors_.push_back(processor);
    }
}

void RemapEngine::resetProcessors() {
    // All processors are reset, not only the active ones, so one whose kind just left the
    // configuration is cleared too.
    for (auto* processor : allProcessors_) processor->reset(*this);
    // What a processor held was typed or consumed by its reset: the rest of the press is silent.
    decisions_.forEachDecided([](std::uint16_t, KeyDecision& decision) {
        if (decision.kind == KeyDecisionKind::held) decision.kind = KeyDecisionKind::swallowed;
    });
}

bool RemapEngine::processBehaviors(const RemapBehaviorEventContext& context) {
    return consumingProcessor(context) != nullptr;
}

// ---- Posting and messages ----

std::optional<SyntheticKeyOutput> RemapEngine::syntheticDownKey(std::uint16_t keyCode) const {
    // Codes at or beyond kKeyTableSize have no entry and report no replacement.
    if (keyCode >= kKeyTableSize || decisions_[keyCode].kind != KeyDecisionKind::replaced) return std::nullopt;
    return decisions_[keyCode].replacement;
}

}  // namespace orvane
