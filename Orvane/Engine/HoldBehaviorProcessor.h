#pragma once

// What the shift-hold and symbol-hold processors share: a key-down that starts a hold is held
// back and a timer of the dual-role threshold starts. A key-up before the timer types the key
// itself (a tap); the timer types the hold's stroke once and the later key-up is swallowed;
// another key's key-down types the held-back key at once as a tap, and the interrupted key's
// own key-up is swallowed later. The subclasses say which keys start a hold and what it types.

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
    std::int64_t pressedAt = 0;  // monotonic nanoseconds
    bool holdFired = false;
    platform::MainLoop::Token timer;
};

class HoldBehaviorProcessor : public RemapBehaviorProcessor {
public:
    ~HoldBehaviorProcessor() override;
    HoldBehaviorProcessor(const HoldBehaviorProcessor&) = delete;
    HoldBehaviorProcessor& operator=(const HoldBehaviorProcessor&) = delete;

    // On a key-down, types every held-back key of another key code as a tap; true when any.
    bool prepare(const RemapBehaviorEventContext& context, RemapEngine& engine) override;
    bool process(const RemapBehaviorEventContext& context, RemapEngine& engine) override;
    // Types every held-back key as a tap, then forgets every hold and cancels its timer.
    void reset(RemapEngine& engine) override;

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
    };

    // `messagePrefix` starts every message ("shift hold"); the fired message names the output
    // key when `firedNamesOutput`.
    HoldBehaviorProcessor(std::string_view messagePrefix, bool firedNamesOutput);

    // Reads the processor's behaviour from a new configuration; nothing when it has none.
    virtual std::optional<Behavior> readConfiguration(const RemapEngineConfiguration& configuration) = 0;
    // What holding `key` types, or nothing when the key starts no hold.
    virtual std::optional<HoldStroke> holdStroke(hotkeykit::KeyCode key, EventFlags recordFlags) const = 0;

private:
    bool keyDown(const RemapBehaviorEventContext& context, RemapEngine& engine);
    bool keyUp(const RemapBehaviorEventContext& context, RemapEngine& engine);
    void startHold(const RemapBehaviorEventContext& context, RemapEngine& engine, HoldStroke output,
                   EventFlags recordFlags);
    void refresh(const RemapEngine& engine);
    void forget(std::uint16_t keyCode);
    std::int64_t elapsedMs(const PendingHold& hold) const;

    const std::string_view messagePrefix_;
    const bool firedNamesOutput_;

    std::array<PendingHold, kKeyTableSize> holds_{};
    std::bitset<kKeyTableSize> present_;
    std::bitset<kKeyTableSize> interrupted_;
    // Key codes with a record, in order of their key-downs: the clock never goes back, so this
    // is also pressedAt order.
    std::array<std::uint8_t, kKeyTableSize> live_{};
    std::size_t liveCount_ = 0;

    // Set whenever a hold starts; the timers need them. The engine outlives every timer: it
    // resets its processors when it stops and when it is destroyed.
    RemapEngine* engine_ = nullptr;
    platform::MainLoop* loop_ = nullptr;

    std::uint64_t configurationGeneration_ = 0;
    std::optional<Behavior> behavior_;
};

}  // namespace orvane
