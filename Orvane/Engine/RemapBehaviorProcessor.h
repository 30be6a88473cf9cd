#pragma once

// The one interface of the engine's behaviour processors (rule mapping, symbol holds, shift
// holds), the value the engine hands them for each key event, and the registry by kind.

#include "HotkeyKit/KeyCode.h"
#include "Orvane/Configuration/BehaviorIdentity.h"
#include "Orvane/Configuration/RemapBehavior.h"
#include "Orvane/Engine/SyntheticKey.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace orvane {

class RemapProcessorHost;
// The rule groups active for one application under one configuration (RuleResolver.h).
struct ActiveRuleSet;

// One key event on its way through the processors. Only first key-downs (never auto-repeats)
// and key-ups reach them. Valid for the duration of the call only.
struct RemapBehaviorEventContext {
    KeyEventType type = KeyEventType::keyDown;  // keyDown or keyUp
    hotkeykit::KeyCode key = hotkeykit::KeyCode::a;
    std::uint16_t keyCode = 0;
    EventFlags flags = 0;  // as received
    // When the keyboard reported the event, in monotonic nanoseconds (the loop's time when the
    // event carries none).
    std::int64_t atNanos = 0;
    // The frontmost application's bundle identifier when the event arrived. Left absent while
    // every behaviour's app scope admits all applications (nothing then depends on it).
    std::optional<std::string_view> bundleIdentifier;
    // The trigger is held or the Orvane layer is on.
    bool isOrvaneActive = false;
    // Never null when the engine builds the context.
    const ActiveRuleSet* activeGroups = nullptr;
};

// Processors live as long as the engine and run only on the main loop.
class RemapBehaviorProcessor {
public:
    virtual ~RemapBehaviorProcessor() = default;

    virtual RemapBehaviorKind kind() const = 0;
    // Called on every active processor before any is asked to process the event. True when
    // it posted events for earlier keys, so the engine posts this key-down again after them.
    virtual bool prepare(const RemapBehaviorEventContext& context, RemapProcessorHost& host) = 0;
    // True when the event is consumed: the engine drops it and asks no further processor.
    virtual bool process(const RemapBehaviorEventContext& context, RemapProcessorHost& host) = 0;
    // Before any event is handled, with the event's time: what was due by then happens first,
    // as if its timer had run. Asked only while mayPrepare().
    virtual void settle(std::int64_t atNanos, RemapProcessorHost& host) {
        (void)atNanos;
        (void)host;
    }
    // Ends every pending state and cancels its timers. A letter still held back is typed as
    // a tap (down and up) first: no keystroke is lost.
    virtual void reset(RemapProcessorHost& host) = 0;

    // False while `prepare` would surely return false and post nothing, so the engine need not
    // call it. A processor that never says so is always prepared.
    bool mayPrepare() const { return mayPrepare_; }

protected:
    void setMayPrepare(bool value) { mayPrepare_ = value; }

private:
    bool mayPrepare_ = true;
};

// The processors by kind. The first processor of a kind fixes the kind's place in the order;
// the last one of a kind serves it.
class RemapBehaviorProcessorRegistry {
public:
    explicit RemapBehaviorProcessorRegistry(std::span<RemapBehaviorProcessor* const> processors);

    // Each kind once, in order of first occurrence.
    const std::vector<RemapBehaviorKind>& orderedKinds() const { return orderedKinds_; }
    // The processor serving `kind`, or null.
    RemapBehaviorProcessor* processor(RemapBehaviorKind kind) const {
        return processorsByKind_[static_cast<std::size_t>(kind)];
    }
    std::vector<RemapBehaviorProcessor*> orderedProcessors() const;

private:
    std::vector<RemapBehaviorKind> orderedKinds_;
    std::array<RemapBehaviorProcessor*, 3> processorsByKind_{};
};

// Lower priority first; at equal priorities the name that sorts first under the localized
// case-insensitive comparison. Stable sorts with it keep the stored order for full ties.
bool priorityThenNameOrder(std::int64_t priorityA, std::string_view nameA, std::int64_t priorityB,
                           std::string_view nameB);
bool behaviorOrder(const RemapBehaviorConfiguration& a, const RemapBehaviorConfiguration& b);

// The kinds to consult for an event, in order: ruleGroup first, then the kind of each enabled
// behaviour in behaviour order, each kind once.
std::vector<RemapBehaviorKind> orderedBehaviorKinds(std::span<const RemapBehaviorConfiguration> behaviors);

}  // namespace orvane
