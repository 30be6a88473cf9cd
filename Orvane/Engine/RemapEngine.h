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
#include "Orvane/Engine/RemapEngineControl.h"
#include "Orvane/Engine/RemapProcessorHost.h"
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

// The rule mapping, symbol-hold and shift-hold processors, in registry order.
std::vector<std::unique_ptr<RemapBehaviorProcessor>> standardBehaviorProcessors();

class RemapEngine final : public RemapEngineControl, private RemapProcessorHost, private platform::EventTapClient {
public:
    using RemapProcessorHost::eventTypeName;
    using RemapProcessorHost::flagsDescription;
    using RemapProcessorHost::kLogCategory;
    using RemapProcessorHost::kLogSubsystem;
    using RemapProcessorHost::kSyntheticEventTag;

    // The processors are registered in the given order; the engine owns them.
    explicit RemapEngine(RemapEngineServices services,
                         std::vector<std::unique_ptr<RemapBehaviorProcessor>> processors = standardBehaviorProcessors());
    // Stops first.
    ~RemapEngine() override;
    RemapEngine(const RemapEngine&) = delete;
    RemapEngine& operator=(const RemapEngine&) = delete;

    // ---- Lifecycle ----

    // Installs the tap and starts the trigger monitor; does nothing when already started.
    void start() override;
    // Tears everything down, releasing whatever the engine holds down; idempotent.
    void stop() override;
    void update(RemapEngineConfiguration configuration) override;
    bool isRunning() const override { return isRunning_; }
    // Told every change of isRunning, including when the engine stops itself.
    void setRunningObserver(std::function<void(bool isRunning)> observer) override {
        runningObserver_ = std::move(observer);
    }

    const RemapEngineConfiguration& configuration() const override { return RemapProcessorHost::configuration(); }
    std::uint64_t configurationGeneration() const override { return RemapProcessorHost::configurationGeneration(); }
    std::vector<std::string> keyboardsNotRemapped() const override { return services_.session.keyboardsNotTapped(); }
    void setKeyboardsNotRemappedObserver(std::function<void()> observer) override {
        services_.session.setKeyboardsNotTappedObserver(std::move(observer));
    }
    const std::string& debugLogFilePath() const { return services_.debugLogSink.filePath(); }

    // The body of the tap's callback: pass, or drop (and post in its place). The benchmark
    // feeds it directly.
    platform::TapAction handleEvent(platform::KeyEvent& event);

private:
    // Reads the state below for tests (Orvane/Engine/Testing/EngineHarness.h).
    friend class RemapEngineProbe;

    // ---- State ----

    bool triggerIsPhysicallyHeld() const { return triggerIsPhysicallyHeld_; }
    std::optional<std::int64_t> triggerPressedAtNanos() const { return triggerPressedAt_; }
    bool triggerInteracted() const { return triggerInteracted_; }
    bool orvaneLayerActive() const { return orvaneLayerActive_; }
    bool isOrvaneActive() const { return triggerIsPhysicallyHeld_ || orvaneLayerActive_; }
    bool injectedOrvaneModifiersAreDown() const { return injectedCount_ != 0; }
    const InferredTriggerModifierState& inferredTriggerModifier() const { return inferredTriggerModifier_; }
    // The replacement held for a physical key, if any.
    std::optional<SyntheticKeyOutput> syntheticDownKey(std::uint16_t keyCode) const;
    // Command, Option, Control, and Shift when the configuration includes it.
    std::vector<hotkeykit::KeyCode> orvaneModifierKeys() const;
    PhysicalTriggerMonitor& triggerMonitor() { return triggerMonitor_; }

    // ---- Processors ----

    const RemapBehaviorProcessorRegistry& behaviorProcessorRegistry() const { return registry_; }
    // The kinds to consult for the next event, and their processors, in that order.
    const std::vector<RemapBehaviorKind>& orderedBehaviorKinds() const { return orderedKinds_; }
    const std::vector<RemapBehaviorProcessor*>& activeBehaviorProcessors() const { return activeProcessors_; }
    // Lets every processor with pending work do what fell due by the current event's time.
    void settleBehaviors();
    bool prepareBehaviors(const RemapBehaviorEventContext& context);
    bool processBehaviors(const RemapBehaviorEventContext& context);

    // ---- The trigger ----

    // `atNanos`: the keyboard's own time of the change; the loop's clock when unknown.
    void handleTriggerStateChange(bool pressed, std::optional<std::int64_t> atNanos = std::nullopt);
    void triggerPressed(std::int64_t atNanos);
    void triggerReleased(std::int64_t atNanos);
    void injectOrvaneModifiersDown();
    void releaseInjectedOrvaneModifiers();
    bool shouldSuppressInferredTriggerModifier(KeyEventType type, hotkeykit::KeyCode key, EventFlags flags);
    void suppressCapsLockLED();
    void resetTransientState();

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
    RemapProcessorHost& host() { return *this; }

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

    std::vector<RemapBehaviorKind> orderedKinds_;
    std::vector<RemapBehaviorProcessor*> activeProcessors_;

    bool isRunning_ = false;
    // The time of the key event being handled: the keyboard's, else the loop's when it arrived.
    std::int64_t eventNanos_ = 0;
    std::optional<std::int64_t> triggerPressedAt_;  // monotonic nanoseconds
    bool triggerInteracted_ = false;
    // The recorded inferred modifier was last reported down, by its own device bit.
    bool inferredModifierReportedDown_ = false;
    bool orvaneLayerActive_ = false;
    // The modifier keys actually injected, in posting order; empty when none are down.
    // Pressed in this order, released in the other.
    std::array<hotkeykit::KeyCode, 4> injectedModifiers_{};
    std::size_t injectedCount_ = 0;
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
