/*
 * Runs the shared hold state machine. process sends key-downs and key-ups to their handlers,
 * prepare flushes held-back keys before another key's key-down, and settle or a per-hold main-loop
 * timer fires a hold once its threshold has passed. reset types and drains every hold. Records
 * live in holds_, indexed by key code; present_ marks the live ones, and live_ lists the same
 * codes in key-down order, with liveCount_ also driving setMayPrepare. The configuration is cached
 * per generation and read again on the first key-down after it changes, and host_ and loop_ are
 * captured when a hold starts so that the timers can type.
 */
#include "Orvane/Engine/HoldBehaviorProcessor.h"

#include "Orvane/Engine/RemapProcessorHost.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>

namespace orvane {

namespace {

std::string keyName(hotkeykit::KeyCode key) { return std::string(hotkeykit::name(key)); }

// A full keystroke is a synthetic down followed by an up, both with the same flags.
void typeStroke(RemapProcessorHost& host, HoldStroke stroke) {
    host.postSyntheticKey(stroke.key, true, stroke.flags);
    host.postSyntheticKey(stroke.key, false, stroke.flags);
}

// A tap types the source key with the recorded flags, which already lack the inferred trigger
// modifier.
HoldStroke tapOf(const PendingHold& hold) { return HoldStroke{hold.source, hold.flags}; }

}  // namespace

HoldBehaviorProcessor::HoldBehaviorProcessor(std::string_view messagePrefix, bool firedNamesOutput)
    : messagePrefix_(messagePrefix), firedNamesOutput_(firedNamesOutput) {
    // Reports the starting count of zero, so prepare is not asked for work yet.
    noteLiveCount();
}

HoldBehaviorProcessor::~HoldBehaviorProcessor() {
    // The engine resets its processors before it goes, so this finds nothing in practice; a
    // timer must never outlive the object it calls.
    if (!loop_) return;
    for (std::size_t i = 0; i < liveCount_; ++i) loop_->cancel(holds_[live_[i]].timer);
}

const PendingHold* HoldBehaviorProcessor::pendingHold(std::uint16_t keyCode) const {
    // present_ decides, not holds_: forget and flushHeldBack leave stale records in the array.
    if (keyCode >= kKeyTableSize || !present_[keyCode]) return nullptr;
    return &holds_[keyCode];
}

bool HoldBehaviorProcessor::process(const RemapBehaviorEventContext& context, RemapProcessorHost& host) {
    switch (context.type) {
    case KeyEventType::keyDown:
        return keyDown(context, host);
    case KeyEventType::keyUp:
        return keyUp(context, host);
    case KeyEventType::flagsChanged:
    // Modifier changes and tap-disabled notices are left alone.
    case KeyEventType::tapDisabledByTimeout:
    case KeyEventType::tapDisabledByUserInput:
        return false;
    }
    return false;
}

void HoldBehaviorProcessor::reloadConfiguration(const RemapProcessorHost& host) {
    // The generation is recorded first, so keyDown stops taking the reload path until it changes
    // again.
    configurationGeneration_ = host.configurationGeneration();
    auto behavior = readConfiguration(host.configuration());
    configured_ = behavior.has_value();
    // A disabled behaviour leaves startsHold_ empty, so keyDown refuses every key without a
    // separate enabled test.
    startsHold_ = behavior && behavior->isEnabled ? behavior->keys : std::bitset<kKeyTableSize>{};
    const bool limited = behavior && behavior->appScope && behavior->appScope->mode != AppScopeMode::allApps;
    // An all-apps scope is stored as null, so startHoldIfInScope skips the applies call.
    limitingScope_ = limited ? behavior->appScope : nullptr;
    // Kept within what the loop's nanosecond delays can express.
    constexpr std::int64_t kLongestThresholdMs = std::numeric_limits<std::int64_t>::max() / 1'000'000;
    // Example: max int64 divided by 1,000,000 is about 9.2e12 ms, so the delay in nanoseconds
    // cannot overflow; a negative threshold becomes 0.
    holdDelay_ = std::chrono::milliseconds(
        std::clamp<std::int64_t>(host.configuration().dualRoleThresholdMs, 0, kLongestThresholdMs));
}

// Every other call here is a tail call, so that a key-down that starts nothing saves and
// restores no registers.
bool HoldBehaviorProcessor::keyDown(const RemapBehaviorEventContext& context, RemapProcessorHost& host) {
    // The reload path re-enters keyDown with the generations now equal, so it recurses at most
    // once.
    if (configurationGeneration_ != host.configurationGeneration()) return keyDownAfterReload(context, host);
    const auto code = context.keyCode;
    // Codes past the table cannot index the bitsets.
    if (!configured_ || code >= kKeyTableSize) return false;
    // A key that is already held back or fired swallows its repeats.
    if (present_[code]) return true;
    // The cheap tests first; the app scope, the only one that may compare strings, comes last.
    if (!startsHold_[code] || context.isOrvaneActive || (context.flags & kHoldBlockingFlags) != 0) return false;
    return startHoldIfInScope(context, host);
}

bool HoldBehaviorProcessor::keyDownAfterReload(const RemapBehaviorEventContext& context, RemapProcessorHost& host) {
    reloadConfiguration(host);
    return keyDown(context, host);
}

bool HoldBehaviorProcessor::startHoldIfInScope(const RemapBehaviorEventContext& context, RemapProcessorHost& host) {
    if (limitingScope_ && !limitingScope_->applies(context.bundleIdentifier)) return false;

    // Drops the modifier that the host infers for the held trigger, so neither the tap nor the
    // hold carries it.
    const EventFlags recordFlags = context.flags & ~host.inferredTriggerMask();
    // The output is fixed at the key-down, not when the timer runs.
    const auto output = holdStroke(context.key, recordFlags);
    host_ = &host;
    loop_ = &host.mainLoop();
    const auto code = context.keyCode;

    auto& hold = holds_[code];
    // Overwrites any stale record; holdFired starts false, and the timer token is filled in below.
    hold = PendingHold{context.key, recordFlags, output, context.atNanos, false, {}};
    present_.set(code);
    interrupted_.reset(code);
    // Appending keeps live_ in key-down order, and present_ was unset, so no code appears twice.
    live_[liveCount_++] = static_cast<std::uint8_t>(code);
    noteLiveCount();
    // Due by the key-down's own time: a key-down read late leaves less of its threshold to wait.
    const auto waited = platform::Nanoseconds(std::max<std::int64_t>(host.monotonicNanos() - context.atNanos, 0));
    const auto remaining = std::max(holdDelay_ - waited, platform::Nanoseconds(0));
    hold.timer = loop_->postAfter(remaining, [this, code] { holdTimerFired(code); });
    // Gives the host the deadline measured from the key-down's stamp, so a later event past it can
    // fire the hold through settle before the timer does.
    host.settleNoLaterThan(context.atNanos + holdDelay_.count());

    host.debugLog([&] {
        return std::string(messagePrefix_) + " pending key=" + keyName(context.key) +
               " thresholdMs=" + std::to_string(host.configuration().dualRoleThresholdMs);
    });
    return true;
}

bool HoldBehaviorProcessor::keyUp(const RemapBehaviorEventContext& context, RemapProcessorHost& host) {
    const auto code = context.keyCode;
    if (code >= kKeyTableSize) return false;

    if (present_[code]) {
        // forget() leaves the record itself in place.
        const PendingHold& hold = holds_[code];
        forget(code);
        // forget has already cleared present_, so a timer that still runs finds no record and does
        // nothing.
        host.mainLoop().cancel(hold.timer);
        // A fired hold already typed a full stroke, so the physical key-up is swallowed.
        if (hold.holdFired) {
            if (host.debugLoggingEnabled()) logConsumed(host, hold);
            return true;
        }
        // Released before the threshold, so the key types itself.
        typeStroke(host, tapOf(hold));
        if (host.debugLoggingEnabled()) logTap(host, hold, context.atNanos);
        return true;
    }

    // A flushed key's tap already sent both halves, so its own key-up is swallowed once; any other
    // key-up passes.
    if (!interrupted_[code]) return false;
    interrupted_.reset(code);
    if (host.debugLoggingEnabled()) logInterruptedKeyUp(host, context.key);
    return true;
}

void HoldBehaviorProcessor::logConsumed(RemapProcessorHost& host, const PendingHold& hold) const {
    host.debugLog(std::string(messagePrefix_) + " consumed key=" + keyName(hold.source));
}

void HoldBehaviorProcessor::logTap(RemapProcessorHost& host, const PendingHold& hold, std::int64_t atNanos) const {
    host.debugLog(std::string(messagePrefix_) + " tap key=" + keyName(hold.source) +
                    " elapsedMs=" + std::to_string(elapsedMs(hold, atNanos)));
}

void HoldBehaviorProcessor::logInterruptedKeyUp(RemapProcessorHost& host, hotkeykit::KeyCode key) const {
    host.debugLog(std::string(messagePrefix_) + " interrupted keyup consumed key=" + keyName(key));
}

void HoldBehaviorProcessor::settle(std::int64_t atNanos, RemapProcessorHost& host) {
    for (std::size_t i = 0; i < liveCount_; ++i) {
        // The loop does not stop at the first hold still waiting; each waiting hold asks for a
        // settle by its own deadline.
        const auto code = live_[i];
        auto& hold = holds_[code];
        if (hold.holdFired) continue;
        // Example: with a 200 ms delay and pressedAt 1,000 ms, settling at 1,150 ms asks for 1,200
        // ms, and settling at 1,250 ms cancels the timer and fires the hold.
        if (atNanos - hold.pressedAt < holdDelay_.count()) {
            host.settleNoLaterThan(hold.pressedAt + holdDelay_.count());
            continue;
        }
        host.mainLoop().cancel(hold.timer);
        // holdTimerFired does not change live_, so the loop index stays valid.
        holdTimerFired(code);
    }
}

bool HoldBehaviorProcessor::prepare(const RemapBehaviorEventContext& context, RemapProcessorHost& host) {
    // Most key-downs find nothing held back.
    if (liveCount_ == 0 || context.type != KeyEventType::keyDown) return false;
    return flushHeldBack(context, host);
}

bool HoldBehaviorProcessor::flushHeldBack(const RemapBehaviorEventContext& context, RemapProcessorHost& host) {
    const auto next = context.keyCode;
    std::size_t flushed = 0;
    std::size_t kept = 0;
    // Oldest first; at most one key is ever held back, as each key-down flushes the others.
    for (std::size_t i = 0; i < liveCount_; ++i) {
        const auto code = live_[i];
        auto& hold = holds_[code];
        // The key now going down (a repeat of this held key) and fired holds stay. The list is
        // compacted in place with kept never past i, so order is kept.
        if (code == next || hold.holdFired) {
            live_[kept++] = code;
            continue;
        }
        // Only present_ is cleared here, because the loop itself compacts live_.
        present_.reset(code);
        host.mainLoop().cancel(hold.timer);
        typeStroke(host, tapOf(hold));
        // The tap already sent both halves, so the key's later key-up must be swallowed.
        interrupted_.set(code);
        host.debugLog([&] {
            return std::string(messagePrefix_) + " interrupted key=" + keyName(hold.source) +
                   " elapsedMs=" + std::to_string(elapsedMs(hold, context.atNanos)) +
                   " nextKeyCode=" + std::to_string(next);
        });
        ++flushed;
    }
    liveCount_ = kept;
    noteLiveCount();
    return flushed > 0;
}

void HoldBehaviorProcessor::reset(RemapProcessorHost& host) {
    // With nothing live and nothing interrupted, even the log message is skipped.
    if (liveCount_ == 0 && interrupted_.none()) return;

    for (std::size_t i = 0; i < liveCount_; ++i) {
        auto& hold = holds_[live_[i]];
        host.mainLoop().cancel(hold.timer);
        // A fired hold's stroke is complete, so cancelling its timer is all it needs.
        if (hold.holdFired) continue;
        // A held-back key has not been typed yet: dropping it would lose the keystroke.
        typeStroke(host, tapOf(hold));
        if (host.debugLoggingEnabled()) logTap(host, hold, host.monotonicNanos());
    }
    // Clearing interrupted_ lets the key-ups of flushed keys pass from now on.
    present_.reset();
    interrupted_.reset();
    liveCount_ = 0;
    noteLiveCount();
    host.debugLog([&] { return std::string(messagePrefix_) + " state cleared"; });
}

void HoldBehaviorProcessor::holdTimerFired(std::uint16_t keyCode) {
    // A timer can outlive its record, since a key-up or flush clears present_. A null host_ means
    // no hold ever started.
    if (keyCode >= kKeyTableSize || !present_[keyCode] || host_ == nullptr) return;
    auto& hold = holds_[keyCode];
    // Fires at most once per record, whether reached from the timer or from settle.
    if (hold.holdFired) return;
    hold.holdFired = true;
    // Types with the host captured at the hold's start; the record stays live until its key-up.
    typeStroke(*host_, hold.output);
    host_->debugLog([&] {
        auto text = std::string(messagePrefix_) + " fired key=" + keyName(hold.source);
        if (firedNamesOutput_) text += " output=" + keyName(hold.output.key);
        return text + " flags=" + RemapProcessorHost::flagsDescription(hold.output.flags);
    });
}

void HoldBehaviorProcessor::forget(std::uint16_t keyCode) {
    present_.reset(keyCode);
    // A handful of entries at most: shift the later ones down over the key's.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < liveCount_; ++i) {
        if (live_[i] != keyCode) live_[kept++] = live_[i];
    }
    // The remaining entries keep their order, so live_ stays sorted by pressedAt.
    liveCount_ = kept;
    noteLiveCount();
}

}  // namespace orvane
