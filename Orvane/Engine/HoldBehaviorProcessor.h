#pragma once

// What the shift-hold and symbol-hold processors share: a key-down that starts a hold is held
// back until the dual-role threshold has passed since the keyboard reported it. A key-up before
// then types the key itself (a tap); once the threshold has passed the hold's stroke is typed
// once and the later key-up is swallowed; another key's key-down before then types the held-back
// key at once as a tap, and the interrupted key's own key-up is swallowed later. The threshold is
// judged by the events' own times, so that keys read late are judged as they were typed: the
// first later event past it settles the hold, and a timer does when no event follows. The
// subclasses say which keys start a hold and what it types.

#include "HotkeyKit/KeyCode.h"
#include "Orvane/Configuration/AppScope.h"
#include "Orvane/Engine/RemapBehaviorProcessor.h"
#include "Orvane/Engine/RemapEngineConfiguration.h"
#include "Orvane/Engine/SyntheticKey.h"
#include "Platform/MainLoop.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string_view>

namespace orvane {

// One key stroke: a key-down and a key-up of `key` with `flags`.
struct HoldStroke {
    hotkeykit::KeyCode key = hotkeykit::KeyCode::a;
    EventFlags flags = 0;
    friend bool operator==(const HoldStroke&, const HoldStroke&) = default;
};

// A key that is held back, or whose hold has fired, until its key-up.
struct PendingHold {
    hotkeykit::KeyCode source = hotkeykit::KeyCode::a;
    // The key-down's flags less the inferred trigger modifier: what a tap types with.
    EventFlags flags = 0;
    // What the hold types when its timer runs, fixed at the key-down.
    HoldStroke output;
    std::int64_t pressedAt = 0;  // the key-down's time, monotonic nanoseconds
    bool holdFired = false;
    platform::MainLoop::Token timer;
};

class HoldBehaviorProcessor : public RemapBehaviorProcessor {
public:
    ~HoldBehaviorProcessor() override;
    HoldBehaviorProcessor(const HoldBehaviorProcessor&) = delete;
    HoldBehaviorProcessor& operator=(const HoldBehaviorProcessor&) = delete;

    // On a key-down, types every held-back key of another key code as a tap; true when any.
    bool prepare(const RemapBehaviorEventContext& context, RemapProcessorHost& host) override;
    bool process(const RemapBehaviorEventContext& context, RemapProcessorHost& host) override;
    // Fires every hold whose threshold had passed by `atNanos`.
    void settle(std::int64_t atNanos, RemapProcessorHost& host) override;
    // Types every held-back key as a tap, then forgets every hold and cancels its timer.
    void reset(RemapProcessorHost& host) override;

    // The record of a key that is held back or whose hold fired; null when none.
    const PendingHold* pendingHold(std::uint16_t keyCode) const;
    std::size_t pendingCount() const { return liveCount_; }
    // The key's held-back stroke was typed early; its next key-up is swallowed.
    bool isInterrupted(std::uint16_t keyCode) const { return keyCode < kKeyTableSize && interrupted_[keyCode]; }

    // The timer's work: types the hold's stroke once. Does nothing when the key has no record
    // or its hold already fired.
    void holdTimerFired(std::uint16_t keyCode);

protected:
    struct Behavior {
        bool isEnabled = false;
        const AppScope* appScope = nullptr;  // points into the engine's configuration
        // The keys that start a hold.
        std::bitset<kKeyTableSize> keys;
    };

    // `messagePrefix` starts every message ("shift hold"); the fired message names the output
    // key when `firedNamesOutput`.
    HoldBehaviorProcessor(std::string_view messagePrefix, bool firedNamesOutput);

    // Reads the processor's behaviour from a new configuration; nothing when it has none.
    virtual std::optional<Behavior> readConfiguration(const RemapEngineConfiguration& configuration) = 0;
    // What holding `key` types; asked only for a key in the behaviour's `keys`.
    virtual HoldStroke holdStroke(hotkeykit::KeyCode key, EventFlags recordFlags) const = 0;

private:
    bool keyDown(const RemapBehaviorEventContext& context, RemapProcessorHost& host);
    [[gnu::noinline]] bool keyUp(const RemapBehaviorEventContext& context, RemapProcessorHost& host);
    [[gnu::noinline]] bool keyDownAfterReload(const RemapBehaviorEventContext& context, RemapProcessorHost& host);
    // Starts the hold of an eligible key-down unless the app scope keeps it out; true when started.
    bool startHoldIfInScope(const RemapBehaviorEventContext& context, RemapProcessorHost& host);
    // The rare paths stay out of line, so that the common key-down saves and restores little.
    void reloadConfiguration(const RemapProcessorHost& host);
    // Types every held-back key other than `next` as a tap; true when any.
    bool flushHeldBack(const RemapBehaviorEventContext& next, RemapProcessorHost& host);
    void forget(std::uint16_t keyCode);
    // prepare has work only while some record is live.
    void noteLiveCount() { setMayPrepare(liveCount_ != 0); }
    static std::int64_t elapsedMs(const PendingHold& hold, std::int64_t atNanos) {
        return (atNanos - hold.pressedAt) / 1'000'000;
    }
    // Messages, out of line so that the key-up keeps no room for building them.
    [[gnu::noinline, gnu::cold]] void logConsumed(RemapProcessorHost& host, const PendingHold& hold) const;
    [[gnu::noinline, gnu::cold]] void logTap(RemapProcessorHost& host, const PendingHold& hold,
                                             std::int64_t atNanos) const;
    [[gnu::noinline, gnu::cold]] void logInterruptedKeyUp(RemapProcessorHost& host, hotkeykit::KeyCode key) const;

    const std::string_view messagePrefix_;
    const bool firedNamesOutput_;

    std::array<PendingHold, kKeyTableSize> holds_{};
    std::bitset<kKeyTableSize> present_;
    std::bitset<kKeyTableSize> interrupted_;
    // Key codes with a record, in order of their key-downs, and so of pressedAt.
    std::array<std::uint8_t, kKeyTableSize> live_{};
    std::size_t liveCount_ = 0;

    // Set whenever a hold starts; the timers need them. The engine outlives every timer: it
    // resets its processors when it stops and when it is destroyed.
    RemapProcessorHost* host_ = nullptr;
    platform::MainLoop* loop_ = nullptr;

    // Read from the configuration once per generation, so that a key-down costs a few table
    // look-ups. `startsHold_` is empty while the behaviour is switched off.
    std::uint64_t configurationGeneration_ = 0;
    bool configured_ = false;
    std::bitset<kKeyTableSize> startsHold_;
    // Null while the scope admits every application.
    const AppScope* limitingScope_ = nullptr;
    platform::Nanoseconds holdDelay_{0};
};

}  // namespace orvane
