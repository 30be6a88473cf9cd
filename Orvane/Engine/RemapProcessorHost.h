#pragma once

// What a behaviour processor may use of the engine: post key events, record a replacement,
// read the inferred trigger modifier's mask and the configuration, reach the main loop, and
// write debug messages. The engine is the only host; processors see nothing else of it.

#include "HotkeyKit/KeyCode.h"
#include "Orvane/Engine/KeyDecisionTable.h"
#include "Orvane/Engine/RemapDebugLogSink.h"
#include "Orvane/Engine/RemapEngineConfiguration.h"
#include "Orvane/Engine/SyntheticKey.h"
#include "Platform/EventSession.h"
#include "Platform/HidManager.h"
#include "Platform/MainLoop.h"
#include "Platform/ModifierLockService.h"
#include "Platform/UnifiedLog.h"
#include "Platform/Workspace.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

namespace orvane {

// The services the engine reaches the system through.
struct RemapEngineServices {
    platform::MainLoop& loop;
    platform::EventSession& session;
    platform::HidService& hid;
    platform::ModifierLockService& modifierLocks;
    const platform::Workspace& workspace;
    platform::UnifiedLog& log;
    RemapDebugLogSink& debugLogSink;
};

class RemapProcessorHost {
public:
    static constexpr std::int64_t kSyntheticEventTag = 0x4F52564E454E4731;  // "ORVNENG1"
    static constexpr std::string_view kLogSubsystem = "com.plexwyn.Orvane";
    static constexpr std::string_view kLogCategory = "RemapEngine";

    RemapProcessorHost(const RemapProcessorHost&) = delete;
    RemapProcessorHost& operator=(const RemapProcessorHost&) = delete;

    const RemapEngineConfiguration& configuration() const { return configuration_; }
    // Changes at every configuration update; per-configuration caches key on it.
    std::uint64_t configurationGeneration() const { return configurationGeneration_; }
    platform::MainLoop& mainLoop() const { return services_.loop; }
    std::int64_t monotonicNanos() const { return clock_.monotonicNanos(); }
    // A processor's pending state is decided by time at `nanos`: the first event at or past it
    // has the processors settle first. Most events come before any such time and cost one
    // comparison.
    void settleNoLaterThan(std::int64_t nanos) { settleDueAt_ = std::min(settleDueAt_, nanos); }

    // Posts one tagged key event; a failure is logged and nothing is posted.
    void postSyntheticKey(hotkeykit::KeyCode key, bool keyDown, EventFlags flags) { postKey(key, keyDown, flags, false); }
    // The key-down of `keyCode` was replaced by `output`: its repeats repeat the target and its
    // key-up releases the target with the same flags.
    void recordReplacement(std::uint16_t keyCode, SyntheticKeyOutput output);
    // The inferred trigger modifier's mask while it is in force (the trigger held, or its late
    // release pending), else 0. Clear it from the flags of every key-down posted in place of a
    // physical one.
    EventFlags inferredTriggerMask() const {
        // The mask stands for a key that the system holds for the trigger; once that key's
        // release is no longer expected, the user's own presses of it keep their flag.
        bool inForce = triggerIsPhysicallyHeld_ || inferredTriggerModifier_.suppressNextRelease;
        return inForce ? inferredTriggerModifier_.mask : 0;
    }

    bool debugLoggingEnabled() const { return configuration_.debugLoggingEnabled; }
    // Writes a message to the debug log file, only while debug logging is on. The messages
    // name the keys the user types, so they stay in that private file: the unified log, which
    // reaches standard error and the journal, gets one line in the engine's life, that debug
    // logging is on and where its file is.
    void debugLog(std::string_view message);
    // As above; `build` (returning the text) runs only while debug logging is on.
    template <typename Build>
        requires std::is_invocable_v<Build&>
    void debugLog(Build&& build) {
        if (debugLoggingEnabled()) debugLog(std::string_view(build()));
    }

    // "cmd+ctrl+opt", or "none".
    static std::string flagsDescription(EventFlags flags);
    static std::string eventTypeName(KeyEventType type);

protected:
    std::int64_t settleDueAt_ = std::numeric_limits<std::int64_t>::max();
    explicit RemapProcessorHost(RemapEngineServices services) : services_(services), clock_(services.loop.clock()) {}
    ~RemapProcessorHost() = default;

    void postKey(hotkeykit::KeyCode key, bool keyDown, EventFlags flags, bool autorepeat);
    void writeAlways(std::string_view message, platform::LogLevel level);

    RemapEngineServices services_;
    const platform::Clock& clock_;
    RemapEngineConfiguration configuration_ = RemapEngineConfiguration::initial();
    std::uint64_t configurationGeneration_ = 1;
    bool triggerIsPhysicallyHeld_ = false;
    InferredTriggerModifierState inferredTriggerModifier_;
    KeyDecisionTable decisions_;
    bool debugLogAnnounced_ = false;

private:
    [[gnu::noinline, gnu::cold]] void announceDebugLog();
    [[gnu::noinline, gnu::cold]] void postKeyLogged(hotkeykit::KeyCode key, bool keyDown, EventFlags flags,
                                                    bool autorepeat);
    // The posting messages, out of line so that posting keeps no room for building them.
    [[gnu::noinline, gnu::cold]] void logPostFailure(hotkeykit::KeyCode key, bool keyDown);
    [[gnu::noinline, gnu::cold]] void logPosted(hotkeykit::KeyCode key, bool keyDown, EventFlags flags);
};

}  // namespace orvane
