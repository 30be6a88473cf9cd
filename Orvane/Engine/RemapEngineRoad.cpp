// The road of one key event through the tap callback.

#include "Orvane/Engine/RemapEngine.h"

#include "Orvane/Engine/ModifierKeys.h"
#include "Orvane/Engine/RuleResolver.h"

#include <limits>
#include <string>

namespace orvane {

namespace {

using hotkeykit::KeyCode;
using platform::KeyEvent;
using platform::TapAction;

const char* boolText(bool value) { return value ? "true" : "false"; }

// Keys beyond the key set have no name token of their own.
std::string nameOf(KeyCode key) {
    return platform::isUnnamedKeyCode(hotkeykit::rawValue(key)) ? std::string("other") : std::string(hotkeykit::name(key));
}

std::string bundleText(std::optional<std::string_view> identifier) {
    return identifier ? std::string(*identifier) : std::string("nil");
}

bool isDisableNotice(KeyEventType type) {
    return static_cast<std::uint32_t>(type) >= static_cast<std::uint32_t>(KeyEventType::tapDisabledByTimeout);
}


}  // namespace

TapAction RemapEngine::handleEvent(KeyEvent& event) {
    if (isDisableNotice(event.type)) {
        recoverFromDisabledTap(event.type);
        return TapAction::pass;
    }
    if (event.sourceUserData == kSyntheticEventTag) return TapAction::pass;
    if (!configuration_.isEnabled) return TapAction::pass;
    return handleKeyEvent(event);
}

TapAction RemapEngine::handleKeyEvent(const KeyEvent& event) {
    bundleIdentifierRead_ = false;
    // Every key's raw value is its code, and no key lies beyond the table.
    if (event.keyCode >= kKeyTableSize || !knownKeyCodes_[event.keyCode]) {
        if (debugLoggingEnabled()) logUnknownKey(event);
        return TapAction::pass;
    }
    const auto key = static_cast<KeyCode>(event.keyCode);
    if (debugLoggingEnabled()) logEvent(event, key);
    // Judged by when the keyboard saw it, not by when the loop got to it.
    eventNanos_ = event.timestampNanos != platform::kNoTimestamp ? event.timestampNanos : monotonicNanos();
    settleBehaviors();

    bool fresh = event.type == KeyEventType::keyDown && !event.autorepeat;
    switch (event.type) {
        case KeyEventType::flagsChanged: return handleModifierEvent(event, key);
        case KeyEventType::keyDown:
        case KeyEventType::keyUp:
            if (key == configuration_.trigger.key) return handleTriggerKeyEvent(event, key);
            return fresh ? decideKeyDown(event, key) : followDecision(event, key);
        case KeyEventType::tapDisabledByTimeout:
        case KeyEventType::tapDisabledByUserInput: return TapAction::pass;
    }
    return TapAction::pass;
}

void RemapEngine::logUnknownKey(const KeyEvent& event) { debugLog(unknownKeyLine(event)); }

void RemapEngine::logEvent(const KeyEvent& event, KeyCode key) { debugLog(eventLine(event, key)); }

std::string RemapEngine::unknownKeyLine(const KeyEvent& event) {
    return "ignored unknown key event type=" + eventTypeName(event.type) + " keyCode=" + std::to_string(event.keyCode) +
           " flags=" + flagsDescription(event.flags) + " bundle=" + bundleText(frontmostBundleIdentifier());
}

std::string RemapEngine::eventLine(const KeyEvent& event, KeyCode key) {
    return "event type=" + eventTypeName(event.type) + " key=" + nameOf(key) + "(" + std::to_string(event.keyCode) +
           ") flags=" + flagsDescription(event.flags) + " triggerHeld=" + boolText(triggerIsPhysicallyHeld_) +
           " layer=" + boolText(orvaneLayerActive_) + " bundle=" + bundleText(frontmostBundleIdentifier());
}

void RemapEngine::recoverFromDisabledTap(KeyEventType reason) {
    debugLog([&] { return "tap disabled reason=" + eventTypeName(reason); });
    releaseInjectedOrvaneModifiers();
    resetProcessors();
    resetTransientState();
    // While the tap was off, events reached the applications unseen: only the session knows
    // which keys are still down. A key that is down with no decision passes until its key-up.
    decisions_.forEachDecided([this](std::uint16_t code, KeyDecision& decision) {
        if (!services_.session.isKeyDown(code))
            decision = KeyDecision{};
        else if (decision.kind == KeyDecisionKind::swallowed)
            decision.kind = KeyDecisionKind::muted;
    });
    if (eventTap_) {
        eventTap_->setEnabled(true);
        debugLog("tap re-enabled after disable event");
    }
}

TapAction RemapEngine::handleModifierEvent(const KeyEvent& event, KeyCode key) {
    bool isTrigger = key == configuration_.trigger.key;
    bool triggerIsCapsLock = configuration_.trigger.key == KeyCode::capsLock;
    // A modifier's flags-changed events say whether it went down or up; Caps Lock's too, by its
    // lock flag.
    bool pressedModifier = isModifierKey(key);
    bool down = pressedModifier && reportedDown(key, event.flags).value_or(false);
    if (shouldSuppressInferredTriggerModifier(event.type, key, event.flags)) {
        if (isTrigger && pressedModifier) noteTriggerModifier(event.keyCode, down);
        if (triggerIsCapsLock) suppressCapsLockLED();
        debugLog([&] { return "suppressing inferred trigger modifier key=" + nameOf(key) + " type=" + eventTypeName(event.type); });
        return TapAction::drop;
    }
    if (!isTrigger) return TapAction::pass;

    // The release of a modifier trigger whose press reached the applications (the engine was
    // stopped or the configuration disabled, or the tap was switched off) reaches them too, so
    // they do not keep it down.
    if (pressedModifier) {
        auto kind = decisions_[event.keyCode].kind;
        if (!down && (kind == KeyDecisionKind::none || kind == KeyDecisionKind::muted)) {
            decisions_.forget(event.keyCode);
            return TapAction::pass;
        }
        noteTriggerModifier(event.keyCode, down);
    }
    if (triggerIsCapsLock) suppressCapsLockLED();
    debugLog([&] { return "suppressing trigger event key=" + nameOf(key) + " type=" + eventTypeName(event.type); });
    return TapAction::drop;
}

TapAction RemapEngine::handleTriggerKeyEvent(const KeyEvent& event, KeyCode key) {
    bool fresh = event.type == KeyEventType::keyDown && !event.autorepeat;
    if (fresh) {
        if (decisions_[event.keyCode].kind != KeyDecisionKind::none) endDecision(key, event.flags);
        decisions_.set(event.keyCode, KeyDecisionKind::swallowed);
    } else if (decisions_[event.keyCode].kind != KeyDecisionKind::swallowed) {
        // The trigger went down before the engine saw it (or before it became the trigger):
        // the press ends as it began.
        return followDecision(event, key);
    } else if (event.type == KeyEventType::keyUp) {
        decisions_.forget(event.keyCode);
    }
    // The trigger is followed at the HID level only; its own events reach nobody.
    if (key == KeyCode::capsLock) suppressCapsLockLED();
    debugLog([&] { return "suppressing trigger event key=" + nameOf(key) + " type=" + eventTypeName(event.type); });
    return TapAction::drop;
}

void RemapEngine::noteTriggerModifier(std::uint16_t keyCode, bool down) {
    if (down)
        decisions_.set(keyCode, KeyDecisionKind::swallowed);
    else
        decisions_.forget(keyCode);
}

TapAction RemapEngine::followDecision(const KeyEvent& event, KeyCode key) {
    bool keyUp = event.type == KeyEventType::keyUp;
    auto& decision = decisions_[event.keyCode];
    switch (decision.kind) {
        case KeyDecisionKind::none:
            // Its first key-down came before the engine was watching: it passes to the end.
            if (!keyUp) decisions_.set(event.keyCode, KeyDecisionKind::passed);
            return TapAction::pass;
        case KeyDecisionKind::passed:
            if (keyUp) decisions_.forget(event.keyCode);
            return TapAction::pass;
        case KeyDecisionKind::replaced: {
            auto replacement = decision.replacement;
            if (!keyUp) {
                postKey(replacement.target, true, replacement.flags, true);
                return TapAction::drop;
            }
            decisions_.forget(event.keyCode);
            if (debugLoggingEnabled()) logReleasingReplacement(key, replacement);
            postSyntheticKey(replacement.target, false, replacement.flags);
            return TapAction::drop;
        }
        case KeyDecisionKind::swallowed:
            if (keyUp) decisions_.forget(event.keyCode);
            return TapAction::drop;
        case KeyDecisionKind::muted:
            if (!keyUp) return TapAction::drop;
            decisions_.forget(event.keyCode);
            return TapAction::pass;
        case KeyDecisionKind::held: {
            if (!keyUp) return TapAction::drop;
            auto holder = decision.holder;
            decisions_.forget(event.keyCode);
            sendKeyUpToHolder(holder, key, event.flags);
            return TapAction::drop;
        }
    }
    return TapAction::pass;
}

void RemapEngine::logReleasingReplacement(KeyCode key, SyntheticKeyOutput replacement) {
    debugLog("releasing synthetic key original=" + nameOf(key) + " target=" + nameOf(replacement.target) +
             " flags=" + flagsDescription(replacement.flags));
}

void RemapEngine::sendKeyUpToHolder(RemapBehaviorKind holder, KeyCode key, EventFlags eventFlags) {
    auto* processor = registry_.processor(holder);
    if (processor == nullptr) return;
    auto context = makeContext(KeyEventType::keyUp, key, eventFlags);
    processor->process(context, *this);
}

bool RemapEngine::endDecision(KeyCode key, EventFlags eventFlags) {
    auto code = hotkeykit::rawValue(key);
    auto decision = decisions_[code];
    decisions_.forget(code);
    switch (decision.kind) {
        case KeyDecisionKind::none:
        case KeyDecisionKind::passed:
        case KeyDecisionKind::swallowed:
        case KeyDecisionKind::muted: return false;
        case KeyDecisionKind::replaced:
            postSyntheticKey(decision.replacement.target, false, decision.replacement.flags);
            return true;
        case KeyDecisionKind::held:
            // The holder may type the held-back key now; either way the new press follows.
            sendKeyUpToHolder(decision.holder, key, eventFlags);
            return true;
    }
    return false;
}

TapAction RemapEngine::decideKeyDown(const KeyEvent& event, KeyCode key) {
    // A fresh press of a key that still has a decision: its key-up was missed. Whatever
    // ending it posts must reach the applications before this key-down.
    bool ended = decisions_[event.keyCode].kind != KeyDecisionKind::none && endDecision(key, event.flags);

    auto context = makeContext(KeyEventType::keyDown, key, event.flags);
    bool prepared = prepareBehaviors(context) || ended;
    if (context.isOrvaneActive) {
        triggerInteracted_ = true;
        if (activatesLayer(configuration_.holdMode)) orvaneLayerActive_ = true;
    }

    if (auto* consumer = consumingProcessor(context)) {
        auto& decision = decisions_[event.keyCode];
        if (decision.kind != KeyDecisionKind::replaced) {
            decision.kind = KeyDecisionKind::held;
            decision.holder = consumer->kind();
        }
        return TapAction::drop;
    }
    if (!prepared) {
        debugLog([&] { return "passthrough key=" + nameOf(key); });
        decisions_.set(event.keyCode, KeyDecisionKind::passed);
        return TapAction::pass;
    }
    // Preparing typed held-back keys: this key-down must follow them, so it is posted anew.
    auto replayFlags = event.flags & ~inferredTriggerMask();
    recordReplacement(event.keyCode, SyntheticKeyOutput{key, replayFlags});
    debugLog([&] {
        return "replayed passthrough key after behavior prepare key=" + nameOf(key) + " flags=" + flagsDescription(replayFlags);
    });
    postSyntheticKey(key, true, replayFlags);
    return TapAction::drop;
}

void RemapEngine::settleBehaviors() {
    if (eventNanos_ < settleDueAt_) return;
    // Whatever is still pending after this asks again.
    settleDueAt_ = std::numeric_limits<std::int64_t>::max();
    for (auto* processor : activeProcessors_)
        if (processor->mayPrepare()) processor->settle(eventNanos_, *this);
}

// Here, next to the key-down road that inlines them.
bool RemapEngine::prepareBehaviors(const RemapBehaviorEventContext& context) {
    bool prepared = false;
    for (auto* processor : activeProcessors_) {
        if (processor->mayPrepare()) prepared = processor->prepare(context, *this) || prepared;
    }
    return prepared;
}

RemapBehaviorProcessor* RemapEngine::consumingProcessor(const RemapBehaviorEventContext& context) {
    for (auto* processor : activeProcessors_) {
        if (processor->process(context, *this)) return processor;
    }
    return nullptr;
}

RemapBehaviorEventContext RemapEngine::makeContext(KeyEventType type, KeyCode key, EventFlags eventFlags) {
    RemapBehaviorEventContext context;
    context.type = type;
    context.key = key;
    context.keyCode = hotkeykit::rawValue(key);
    context.flags = eventFlags;
    context.atNanos = eventNanos_;
    context.isOrvaneActive = isOrvaneActive();
    // While every scope admits all applications the set stays what it was for this configuration.
    if (needsBundleIdentifier_ || debugLoggingEnabled() || lastActiveRulesGeneration_ != configurationGeneration_)
        completeContext(context);
    else
        context.activeGroups = lastActiveRules_;
    return context;
}

void RemapEngine::completeContext(RemapBehaviorEventContext& context) {
    if (needsBundleIdentifier_ || debugLoggingEnabled()) context.bundleIdentifier = frontmostBundleIdentifier();
    context.activeGroups = activeRules(context.bundleIdentifier);
}

const ActiveRuleSet* RemapEngine::activeRules(std::optional<std::string_view> bundleIdentifier) {
    if (needsBundleIdentifier_ || lastActiveRulesGeneration_ != configurationGeneration_) {
        lastActiveRules_ = &activeRules_->lookup(configuration_.behaviors, configurationGeneration_, bundleIdentifier);
        lastActiveRulesGeneration_ = configurationGeneration_;
    }
    return lastActiveRules_;
}

std::optional<std::string_view> RemapEngine::frontmostBundleIdentifier() {
    // Only app scopes and the debug log look at the application; while every scope admits
    // all applications the workspace is not asked at all.
    if (!needsBundleIdentifier_ && !debugLoggingEnabled()) return std::nullopt;
    if (!bundleIdentifierRead_) {
        bundleIdentifierRead_ = true;
        // Into the kept buffer: no allocation once it has grown.
        bundleIdentifierPresent_ =
            services_.workspace.readFrontmostApplicationBundleIdentifier(bundleIdentifierBuffer_) &&
            !bundleIdentifierBuffer_.empty();
    }
    if (!bundleIdentifierPresent_) return std::nullopt;
    return std::string_view(bundleIdentifierBuffer_);
}

}  // namespace orvane
