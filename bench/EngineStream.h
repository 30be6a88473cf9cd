#pragma once

// A long, realistic key stream for the engine, built from a fixed seed, and a rig that replays
// it through the engine over the simulators.

#include "Orvane/Engine/RemapEngine.h"
#include "Platform/EventSession.h"
#include "Platform/HidManager.h"
#include "Platform/ModifierLockService.h"
#include "Platform/ProcessEnvironment.h"
#include "Platform/UnifiedLog.h"
#include "Platform/VirtualMainLoop.h"
#include "Platform/Workspace.h"

#include <cstdint>
#include <vector>

namespace orvane::bench {

// One physical key transition (its HID value and its tap event), or time passing.
struct StreamStep {
    enum class Kind : std::uint8_t { keyEvent, wait };
    Kind kind = Kind::keyEvent;
    std::uint32_t hidUsage = 0;  // keyEvent
    bool pressed = false;        // keyEvent
    platform::KeyEvent event;    // keyEvent
    int milliseconds = 0;        // wait
};

struct EngineStream {
    std::vector<StreamStep> steps;
    std::size_t keyEvents = 0;  // what "per event" divides by: every physical transition
};

// Plain typing (45% of the segments), typing with rollover (15%), trigger taps within the
// threshold (20%) and trigger holds with H, J, K or L inside (20%), in random order. Every
// key's HID value and tap event are in it, the trigger's (Caps Lock) included. Every key is up
// and every timer has run at the end, so the stream can be replayed again and again.
EngineStream makeEngineStream(std::uint32_t seed, std::size_t segments);

// The one stream every benchmark replays (400 segments of seed 20260314), made on first use, so
// that their figures compare.
const EngineStream& standardEngineStream();

// The engine over the simulators, all three behaviours on, started.
class EngineRig {
public:
    // With `excludedApplication`, the shift holds exclude an application (the engine then reads
    // the frontmost application for every key event), and that application is not in front.
    explicit EngineRig(bool excludedApplication = false);

    // Hands each key event to the engine's tap callback directly, then lets the loop run what
    // the engine posted and what came due.
    void replay(const EngineStream& stream);

    RemapEngine& engine() { return *engine_; }
    platform::SimulatedEventSession& session() { return session_; }

private:
    platform::VirtualMainLoop loop_;
    platform::SimulatedEventSession session_{loop_};
    platform::SimulatedHidService hid_{loop_};
    platform::SimulatedModifierLockService locks_;
    platform::SimulatedWorkspace workspace_;
    platform::CapturingUnifiedLog log_;
    platform::SimulatedProcessEnvironment environment_;
    platform::VirtualClock sinkClock_;
    RemapDebugLogSink sink_{environment_, sinkClock_};
    std::unique_ptr<RemapEngine> engine_;
};

}  // namespace orvane::bench
