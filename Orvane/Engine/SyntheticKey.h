#pragma once

// The values the engine and its processors share about the key events the engine posts.

#include "HotkeyKit/KeyCode.h"
#include "Platform/EventFlags.h"
#include "Platform/EventSession.h"

#include <cstdint>
#include <optional>

namespace orvane {

using platform::EventFlags;
using platform::KeyEventType;

namespace eventflags = platform::eventflags;

// Command, Option and Control: the Orvane chord without Shift.
inline constexpr EventFlags kOrvaneChordFlags = eventflags::command | eventflags::option | eventflags::control;
// Any of these on a key-down keeps it out of the hold behaviours.
inline constexpr EventFlags kHoldBlockingFlags = eventflags::capsLock | eventflags::shift | eventflags::control |
                                                 eventflags::option | eventflags::command | eventflags::function;

// The key-down the engine posted in place of a physical one; the physical key-up posts the
// target's key-up with the same flags.
struct SyntheticKeyOutput {
    hotkeykit::KeyCode target = hotkeykit::KeyCode::a;
    EventFlags flags = 0;
    friend bool operator==(const SyntheticKeyOutput&, const SyntheticKeyOutput&) = default;
};

// The modifier that the session reports for the held trigger (a remapping of the trigger made
// outside the engine), once recognised.
struct InferredTriggerModifierState {
    std::optional<hotkeykit::KeyCode> key;
    EventFlags mask = 0;
    // Swallow the next flags-changed event of `key` although the trigger is no longer held.
    bool suppressNextRelease = false;
    friend bool operator==(const InferredTriggerModifierState&, const InferredTriggerModifierState&) = default;
};

// Key codes index the engine's per-key tables: the key set's codes and the session's codes of
// unnamed keys lie below this.
inline constexpr std::size_t kKeyTableSize = 160;
static_assert(platform::unnamedkey::limit <= kKeyTableSize);

}  // namespace orvane
