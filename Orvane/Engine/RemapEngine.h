#pragma once

// The remap engine: the session event tap, the dual-role trigger, the behaviour processors and
// the synthetic key events they post. It runs on the main loop only and takes no locks.

#include "HotkeyKit/KeyCode.h"
#include "Orvane/Engine/CapsLockLEDSuppressor.h"
#include "Orvane/Engine/KeyDecisionTable.h"
#include "Orvane/Engine/PhysicalTriggerMonitor.h"
#include "Orvane/Engine/RemapBehaviorProcessor.h"
#include "Orvane/Engine/RemapDebugLogSink.h"
#include "Orvane/Engine/RemapEngineConfiguration.h"
#include "Orvane/Engine/SyntheticKey.h"
#include "Platform/EventSession.h"
#include "Platform/HidManager.h"
#include "Platform/MainLoop.h"
#include "Platform/ModifierLockService.h"
#include "Platform/UnifiedLog.h"
#include "Platform/Workspace.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace orvane {

class ActiveRuleCache;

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

// The rule mapping, symbol-hold and shift-hold processors, in registry order.
std::vector<std::unique_ptr<RemapBehaviorProcessor>> standardBehaviorProcessors();

class RemapEngine final : private platform::EventTapClient {
public:
    static constexpr std::int64_t kSyntheticEventTag = 0x4F52564E454E4731;  // "ORVNENG1"
    static constexpr std::string_view kLogSubsystem = "com.plexwyn.Orvane";
    static constexpr std::string_view kLogCategory = "RemapEngine";

    // The processors are registered in the given order; the engine owns them.
    explicit RemapEngine(RemapEngineServices services,
                         std::vector<std::unique_ptr<RemapBehaviorProcessor>> processors = standardBehaviorProcessors());
    // Stops first.
    ~RemapEngine() override;
    RemapEngine(const RemapEngine&) = delete;
    RemapEngine& operator=(const RemapEngine&) = delete;

    // ---- Lifecycle ----

    // Installs the tap and starts the trigger monitor; does nothing when already started.
    void start();
    // Tears everything down, releasing whatever the engine holds down; idempotent.
    void stop();
    void update(RemapEngineConfiguration configuration);
    bool isRunning() const { return isRunning_; }
    // Told every change of isRunning, including when the engine stops itself.
    void setRunningObserver(std::function<void(bool isRunning)> observer) { runningObserver_ = std::move(observer); }

    // ---- For the processors ----

    const RemapEngineConfiguration& configuration() const { return configuration_; }
    // Changes at every update(); per-configuration caches key on it.
    std::uint64_t configurationGeneration() const { return configurationGeneration_; }
    platform::MainLoop& mainLoop() { return services_.loop; }
    std::int64_t monotonicNanos() const { return services_.loop.clock().monotonicNanos(); }

    // Posts one tagged key event; a failure is logged and nothing is posted.
    void postSyntheticKey(hotkeykit::KeyCode key, bool keyDown, EventFlags flags);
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
    // Writes a message to the unified log and the debug log file, only while debug logging is on.
    void debugLog(std::string_view message);
    // As above; `build` (returning the text) runs only while debug logging is on.
    template <typename Build>
        requires std::is_invocable_v<Build&>
    void debugLog(Build&& build) {
        if (debugLoggingEnabled()) debugLog(std::string_view(build()));
    }

    static std::string flagsDescription(EventFlags flags);
    static std::string eventTypeName(KeyEventType type);

    // ---- State, read by tests and the other engine parts ----

    bool triggerIsPhysicallyHeld() const { return triggerIsPhysicallyHeld_; }
    std::optional<std::int64_t> triggerPressedAtNanos() const { return triggerPressedAt_; }
    bool triggerInteracted() const { return triggerInteracted_; }
    bool orvaneLayerActive() const { return orvaneLayerActive_; }
    bool isOrvaneActive() const { return triggerIsPhysicallyHeld_ || orvaneLayerActive_; }
    bool injectedOrvaneModifiersAreDown() const { return !injectedModifiers_.empty(); }
    const InferredTriggerModifierState& inferredTriggerModifier() const { return inferredTriggerModifier_; }
    const KeyDecisionTable& keyDecisions() const { return decisions_; }
    // The replacement held for a physical key, if any.
    std::optional<SyntheticKeyOutput> syntheticDownKey(std::uint16_t keyCode) const;
    // Command, Option, Control, and Shift when the configuration includes it.
    std::vector<hotkeykit::KeyCode> orvaneModifierKeys() const;
    const std::string& debugLogFilePath() const { return services_.debugLogSink.filePath(); }
    PhysicalTriggerMonitor& triggerMonitor() { return triggerMonitor_; }

    // ---- Processors ----

    const RemapBehaviorProcessorRegistry& behaviorProcessorRegistry() const { return registry_; }
    // The kinds to consult for the next event, and their processors, in that order.
    const std::vector<RemapBehaviorKind>& orderedBehaviorKinds() const { return orderedKinds_; }
    const std::vector<RemapBehaviorProcessor*>& activeBehaviorProcessors() const { return activeProcessors_; }
    bool prepareBehaviors(const RemapBehaviorEventContext& context);
    bool processBehaviors(const RemapBehaviorEventContext& context);

    // ---- The trigger ----

    void handleTriggerStateChange(bool pressed);
    void triggerPressed();
    void triggerReleased();
    void injectOrvaneModifiersDown();
    void releaseInjectedOrvaneModifiers();
    bool shouldSuppressInferredTriggerModifier(KeyEventType type, hotkeykit::KeyCode key, EventFlags flags);
    void suppressCapsLockLED();
    void resetTransientState();

    // ---- The key event road ----

    // The body of the tap's callback: pass, or drop (and post in its place).
    platform::TapAction handleEvent(platform::KeyEvent& event);

private:
    platform::TapAction handleTapEvent(platform::KeyEvent& event) override { return handleEvent(event); }

    // Road steps (RemapEngineRoad.cpp).
    // Out of line, so that the engine's own events, which return at once, save no registers.
    [[gnu::noinline]] platform::TapAction handleKeyEvent(const platform::KeyEvent& event);
    void recoverFromDisabledTap(KeyEventType reason);
    // The rarer steps stay out of line, so that the dispatch makes only tail calls.
    [[gnu::noinline]] platform::TapAction handleModifierEvent(const platform::KeyEvent& event, hotkeykit::KeyCode key);
    [[gnu::noinline]] platform::TapAction handleTriggerKeyEvent(const platform::KeyEvent& event, hotkeykit::KeyCode key);
    [[gnu::noinline, gnu::cold]] void logUnknownKey(const platform::KeyEvent& event);
    [[gnu::noinline, gnu::cold]] void logEvent(const platform::KeyEvent& event, hotkeykit::KeyCode key);
    [[gnu::noinline, gnu::cold]] void logReleasingReplacement(hotkeykit::KeyCode key, SyntheticKeyOutput replacement);
    platform::TapAction followDecision(const platform::KeyEvent& event, hotkeykit::KeyCode key);
    platform::TapAction decideKeyDown(const platform::KeyEvent& event, hotkeykit::KeyCode key);
    // True when ending it posted events.
    bool endDecision(hotkeykit::KeyCode key, EventFlags flags);
    void noteTriggerModifier(std::uint16_t keyCode, bool down);
    void sendKeyUpToHolder(RemapBehaviorKind holder, hotkeykit::KeyCode key, EventFlags flags);
    // Used by the road only (RemapEngineRoad.cpp), where it is built in place.
    [[gnu::always_inline]] inline RemapBehaviorEventContext makeContext(KeyEventType type, hotkeykit::KeyCode key,
                                                                        EventFlags flags);
    // The application and the rule set, when either needs more than the kept set.
    [[gnu::noinline]] void completeContext(RemapBehaviorEventContext& context);
    std::optional<std::string_view> frontmostBundleIdentifier();
    const ActiveRuleSet* activeRules(std::optional<std::string_view> bundleIdentifier);
    std::string eventLine(const platform::KeyEvent& event, hotkeykit::KeyCode key);
    std::string unknownKeyLine(const platform::KeyEvent& event);

    // Lifecycle helpers (RemapEngine.cpp).
    bool startTriggerMonitor();
    void letGoOfEverything();
    void setRunning(bool running);
    void refreshConfigurationCaches();
    void resetProcessors();
    void releaseReplacements();
    RemapBehaviorProcessor* consumingProcessor(const RemapBehaviorEventContext& context);
    void postKey(hotkeykit::KeyCode key, bool keyDown, EventFlags flags, bool autorepeat);
    [[gnu::noinline, gnu::cold]] void postKeyLogged(hotkeykit::KeyCode key, bool keyDown, EventFlags flags, bool autorepeat);
    // The posting messages, out of line so that posting keeps no room for building them.
    [[gnu::noinline, gnu::cold]] void logPostFailure(hotkeykit::KeyCode key, bool keyDown);
    [[gnu::noinline, gnu::cold]] void logPosted(hotkeykit::KeyCode key, bool keyDown, EventFlags flags);
    void writeAlways(std::string_view message, platform::LogLevel level);

    RemapEngineServices services_;
    std::vector<std::unique_ptr<RemapBehaviorProcessor>> processors_;
    RemapBehaviorProcessorRegistry registry_;
    std::unique_ptr<ActiveRuleCache> activeRules_;
    // The set of the last look-up, reused while no app scope depends on the application.
    const ActiveRuleSet* lastActiveRules_ = nullptr;
    std::uint64_t lastActiveRulesGeneration_ = 0;
    std::unique_ptr<platform::EventTap> eventTap_;
    PhysicalTriggerMonitor triggerMonitor_;
    std::unique_ptr<CapsLockLEDSuppressor> capsLockLED_;
    std::vector<RemapBehaviorProcessor*> allProcessors_;  // registry order
    std::function<void(bool)> runningObserver_;

    RemapEngineConfiguration configuration_ = RemapEngineConfiguration::initial();
    std::uint64_t configurationGeneration_ = 1;
    std::vector<RemapBehaviorKind> orderedKinds_;
    std::vector<RemapBehaviorProcessor*> activeProcessors_;

    bool isRunning_ = false;
    bool triggerIsPhysicallyHeld_ = false;
    std::optional<std::int64_t> triggerPressedAt_;  // monotonic nanoseconds
    bool triggerInteracted_ = false;
    InferredTriggerModifierState inferredTriggerModifier_;
    // The recorded inferred modifier was last reported down, by its own device bit.
    bool inferredModifierReportedDown_ = false;
    bool orvaneLayerActive_ = false;
    // The modifier keys actually injected, in posting order; empty when none are down.
    std::vector<hotkeykit::KeyCode> injectedModifiers_;
    KeyDecisionTable decisions_;
    // Which raw key codes name a key: the road's look-up without a call.
    std::array<bool, kKeyTableSize> knownKeyCodes_{};

    // The frontmost application, read at most once per event, and only when some behaviour's
    // app scope depends on it or debug logging is on.
    bool needsBundleIdentifier_ = false;
    std::string bundleIdentifierBuffer_;
    bool bundleIdentifierRead_ = false;
    bool bundleIdentifierPresent_ = false;
};

}  // namespace orvane
