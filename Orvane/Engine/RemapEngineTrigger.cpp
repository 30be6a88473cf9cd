// The dual-role trigger: Escape on a tap; injected modifiers and the layer while held.

#include "Orvane/Engine/ModifierKeys.h"
#include "Orvane/Engine/RemapEngine.h"

#include <string>

namespace orvane {

namespace {

using hotkeykit::KeyCode;

const char* boolText(bool value) { return value ? "true" : "false"; }

// Keys beyond the key set have no name token of their own.
std::string nameOf(KeyCode key) {
    return platform::isUnnamedKeyCode(hotkeykit::rawValue(key)) ? std::string("other") : std::string(hotkeykit::name(key));
}

EventFlags injectedFlag(KeyCode key) { return modifierKeyFacts(key)->flag; }

}  // namespace

std::vector<KeyCode> RemapEngine::orvaneModifierKeys() const {
    std::vector<KeyCode> keys{KeyCode::command, KeyCode::option, KeyCode::control};
    if (configuration_.includeShiftInOrvaneModifiers) keys.push_back(KeyCode::shift);
    return keys;
}

void RemapEngine::handleTriggerStateChange(bool pressed, std::optional<std::int64_t> atNanos) {
    // A report queued before a stop must not press anything that nobody would release.
    if (!isRunning_) return;
    debugLog([&] { return "HID trigger event key=" + nameOf(configuration_.trigger.key) + " pressed=" + boolText(pressed); });
    // A disabled configuration makes the engine inert.
    if (!configuration_.isEnabled) return;
    // A tap is timed by the keyboard: a report read late after a stalled loop keeps its time.
    auto at = atNanos ? *atNanos : monotonicNanos();
    if (pressed)
        triggerPressed(at);
    else
        triggerReleased(at);
}

void RemapEngine::triggerPressed(std::int64_t atNanos) {
    if (triggerIsPhysicallyHeld_) return;
    triggerIsPhysicallyHeld_ = true;
    triggerPressedAt_ = atNanos;
    triggerInteracted_ = false;
    inferredTriggerModifier_ = {};
    inferredModifierReportedDown_ = false;
    if (activatesLayer(configuration_.holdMode)) orvaneLayerActive_ = true;
    injectOrvaneModifiersDown();
    if (configuration_.trigger.key == KeyCode::capsLock) suppressCapsLockLED();
    debugLog([&] {
        return "trigger hold begin key=" + nameOf(configuration_.trigger.key) + " mode=" +
               std::string(rawValue(configuration_.holdMode));
    });
}

void RemapEngine::injectOrvaneModifiersDown() {
    if (!injectsModifiers(configuration_.holdMode)) return;
    if (injectedCount_ != 0) return;
    static constexpr KeyCode kInjected[] = {KeyCode::command, KeyCode::option, KeyCode::control, KeyCode::shift};
    const std::size_t count = configuration_.includeShiftInOrvaneModifiers ? 4 : 3;
    EventFlags gathered = 0;
    for (std::size_t i = 0; i < count; ++i) {
        gathered |= injectedFlag(kInjected[i]);
        postSyntheticKey(kInjected[i], true, gathered);
        injectedModifiers_[injectedCount_++] = kInjected[i];
    }
    debugLog([&] { return "injected orvane modifiers down flags=" + flagsDescription(gathered); });
}

void RemapEngine::releaseInjectedOrvaneModifiers() {
    if (injectedCount_ == 0) return;
    // Release exactly what was pressed, whatever the configuration says now.
    EventFlags remaining = 0;
    for (std::size_t i = 0; i < injectedCount_; ++i) remaining |= injectedFlag(injectedModifiers_[i]);
    while (injectedCount_ > 0) {
        auto key = injectedModifiers_[--injectedCount_];
        remaining &= ~injectedFlag(key);
        postSyntheticKey(key, false, remaining);
    }
    debugLog("injected orvane modifiers up");
}

void RemapEngine::triggerReleased(std::int64_t atNanos) {
    if (!triggerIsPhysicallyHeld_) return;
    triggerIsPhysicallyHeld_ = false;
    // Whole milliseconds of the monotonic clock: a hold of exactly the threshold is a tap.
    std::int64_t elapsedMs = triggerPressedAt_ ? (atNanos - *triggerPressedAt_) / 1'000'000 : 0;
    debugLog([&] {
        return "trigger hold end key=" + nameOf(configuration_.trigger.key) + " elapsedMs=" + std::to_string(elapsedMs) +
               " interacted=" + boolText(triggerInteracted_);
    });
    releaseInjectedOrvaneModifiers();
    bool used = triggerInteracted_;
    if (!used && elapsedMs <= configuration_.dualRoleThresholdMs) {
        postSyntheticKey(KeyCode::escape, true, 0);
        postSyntheticKey(KeyCode::escape, false, 0);
        debugLog([&] { return "trigger tap -> escape emitted key=" + nameOf(configuration_.trigger.key); });
    }
    triggerPressedAt_.reset();
    triggerInteracted_ = false;
    // The system's own late release of the inferred key is expected only while that key is
    // still reported down; otherwise the mark would eat the user's next real press of it.
    inferredTriggerModifier_.suppressNextRelease =
        inferredTriggerModifier_.key.has_value() && !used && inferredModifierReportedDown_;
    orvaneLayerActive_ = false;
    if (configuration_.trigger.key == KeyCode::capsLock) suppressCapsLockLED();
}

bool RemapEngine::shouldSuppressInferredTriggerModifier(KeyEventType type, KeyCode key, EventFlags eventFlags) {
    auto& inferred = inferredTriggerModifier_;
    if (!triggerIsPhysicallyHeld_) {
        if (type != KeyEventType::flagsChanged || !inferred.suppressNextRelease || inferred.key != key) return false;
        inferred.suppressNextRelease = false;
        return true;
    }
    if (type != KeyEventType::flagsChanged) return false;
    if (!inferred.key) {
        // Only a key that went down stands for the trigger. The shared flag alone would also
        // take the release of one key of a pair while the other is held, and the applications
        // would never see that release.
        auto facts = modifierKeyFacts(key);
        if (!facts || !reportedDown(key, eventFlags).value_or(false)) return false;
        inferred.key = key;
        inferred.mask = facts->flag;
    } else if (*inferred.key != key) {
        return false;
    }
    inferredModifierReportedDown_ = reportedDown(key, eventFlags).value_or(false);
    debugLog([&] { return "inferred trigger remap key=" + nameOf(key) + " mask=" + flagsDescription(inferred.mask); });
    return true;
}

void RemapEngine::suppressCapsLockLED() {
    if (!capsLockLED_) {
        debugLog("capslock LED suppressor unavailable");
        return;
    }
    if (!capsLockLED_->forceOff()) debugLog("capslock LED suppress failed");
}

}  // namespace orvane
