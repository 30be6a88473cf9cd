#pragma once

// The one place through which the product binds global hotkeys. A registration is validated,
// checked for conflicts, recorded in the registry and bound with the Carbon monitor (or, for
// Fn on its own, the Fn-key monitor); from then on every press and release of the hotkey runs
// the registered action as an item of the main loop. Everything here runs on the main loop.

#include "HotkeyKit/CarbonHotkeyMonitor.h"
#include "HotkeyKit/ConflictDetection.h"
#include "HotkeyKit/FnKeyMonitor.h"
#include "HotkeyKit/Hotkey.h"
#include "HotkeyKit/HotkeyConflict.h"
#include "HotkeyKit/HotkeyDebugMode.h"
#include "HotkeyKit/HotkeyRegistry.h"
#include "HotkeyKit/HotkeyValidation.h"
#include "Platform/HotkeyBinder.h"
#include "Platform/MainLoop.h"

#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace hotkeykit {

class HotkeyManager;

// Held weakly by the manager. Both calls come on the main loop.
class HotkeyManagerDelegate {
public:
    virtual ~HotkeyManagerDelegate() = default;
    // A monitor refused to start or to bind again; `error` is the monitor's own error.
    virtual void hotkeyManagerDidFailWithError(HotkeyManager& manager, const EventMonitorError& error);
    // After a successful registration, once per conflict that did not block it.
    virtual void hotkeyManagerDidDetectConflict(HotkeyManager& manager, const HotkeyConflict& conflict);
};

class HotkeyManager {
public:
    using Action = HotkeyAction::Closure;
    struct DebugInfo;  // HotkeyDebugSnapshot.h

    // All three must outlive the manager; the debug mode brings the logger the monitors use.
    HotkeyManager(platform::MainLoop& loop, platform::HotkeyBinder& binder, HotkeyDebugMode& debugMode);
    ~HotkeyManager();
    HotkeyManager(const HotkeyManager&) = delete;
    HotkeyManager& operator=(const HotkeyManager&) = delete;

    // The process-wide manager. The application installs it once at start-up, over its own
    // loop and the host binder; using it before that is a programming error (logic_error).
    static HotkeyManager& shared();
    static bool hasShared();
    // Replaces the shared manager; tests reset it with nothing.
    static void installShared(std::unique_ptr<HotkeyManager> manager);
    static void resetShared() { installShared(nullptr); }

    // The debug mode of the whole library (HotkeyDebugMode::shared()).
    static void enableDebugMode(std::optional<HotkeyDebugConfiguration> configuration = std::nullopt);
    static void disableDebugMode();
    static void configureLogging(HotkeyLoggingConfiguration configuration);

    void setDelegate(std::weak_ptr<HotkeyManagerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<HotkeyManagerDelegate> delegate() const { return delegate_.lock(); }

    const StandardHotkeyValidator& validator() const { return validator_; }
    const ConflictResolver& conflictResolver() const { return conflictResolver_; }
    const HotkeyRegistry& registry() const { return registry_; }
    platform::MainLoop& loop() const { return loop_; }
    HotkeyDebugMode& debugMode() const { return debugMode_; }

    // Registration. Each throws HotkeyError and leaves nothing behind when it does.
    // A tap of `action`, whatever behaviour the hotkey carries.
    void registerHotkey(const HotkeyIdentifier& identifier, const Hotkey& hotkey, Action action);
    // The behaviour picks the action; hold-and-release needs `onRelease`.
    void registerHotkey(const HotkeyIdentifier& identifier, const Hotkey& hotkey, HotkeyBehavior behavior,
                        Action action, Action onRelease = {});
    // Shortcut text as the parser reads it; registered as a tap.
    void registerShortcut(const HotkeyIdentifier& identifier, std::string_view shortcut, Action action);
    void registerHotkey(HotkeyRegistration registration);

    // Unregistering never fails; an unknown identifier or hotkey is ignored. Removing the last
    // registration stops monitoring.
    void unregister(const HotkeyIdentifier& identifier);
    void unregisterHotkey(const Hotkey& hotkey);
    void unregisterAll();

    // Installs the Carbon handler and binds every registration again. Throws
    // eventMonitoringUnavailable after telling the delegate the monitor's error.
    void startMonitoring();
    // Unbinds everything and stops the Fn monitor and every repeat; the registrations stay
    // and are bound again by the next start.
    void stopMonitoring();
    bool isMonitoring() const { return isMonitoring_; }

    std::vector<Hotkey> registeredHotkeys() const { return registry_.hotkeys(); }
    bool isRegistered(const Hotkey& hotkey) const { return registry_.registration(hotkey).has_value(); }
    std::optional<Hotkey> hotkey(const HotkeyIdentifier& identifier) const;
    HotkeyValidationResult validate(const Hotkey& hotkey) const { return validator_.validate(hotkey); }
    std::vector<HotkeyConflict> checkConflicts(const Hotkey& hotkey) const {
        return conflictResolver_.checkConflicts(hotkey);
    }

    // Dispatch of one press or release, as the monitors' reports lead to.
    void handleHotkeyEvent(const Hotkey& hotkey, bool isPressed);
    void handleFnKeyEvent(bool isPressed);

    // Number of repeat timers running.
    std::size_t activeRepeatCount() const;

    DebugInfo debugInfo() const;

    // Posts `task` to run on a later loop turn, unless this manager is gone by then.
    void postGuarded(std::function<void()> task);

private:
    struct RepeatState {
        std::uint64_t press = 0;
        platform::MainLoop::Token timer;
    };

    static bool isFnHotkey(const Hotkey& hotkey);
    platform::Date now() const;
    void startMonitoring(const std::optional<HotkeyIdentifier>& boundByCaller);
    void bindAgainAfterStart(const std::optional<HotkeyIdentifier>& boundByCaller);
    void bind(const HotkeyRegistration& registration);
    void registerFnKey(const HotkeyRegistration& registration);
    void release(const Hotkey& hotkey);
    void stopIfEmpty();
    void tellDelegateOfFailure(const EventMonitorError& error);

    void act(const HotkeyAction& action, const Hotkey& timerKey, const HotkeyIdentifier& identifier, bool isPressed);
    void run(const Action& action, const HotkeyIdentifier& identifier);
    void startRepeatTimer(const Hotkey& hotkey, const Action& action, double interval,
                          const HotkeyIdentifier& identifier);
    void stopRepeatTimer(const Hotkey& hotkey);
    void stopAllRepeatTimers();

    platform::MainLoop& loop_;
    HotkeyDebugMode& debugMode_;
    std::weak_ptr<HotkeyManagerDelegate> delegate_;
    CarbonEventMonitor eventMonitor_;
    FnKeyMonitor fnKeyMonitor_;
    HotkeyRegistry registry_;
    ConflictResolver conflictResolver_;
    StandardHotkeyValidator validator_;
    bool isMonitoring_ = false;
    std::optional<HotkeyRegistration> fnKeyRegistration_;
    std::unordered_map<Hotkey, RepeatState> repeatTimers_;
    std::uint64_t nextPress_ = 1;
    // Items already posted hold this weakly and do nothing once the manager is gone.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

}  // namespace hotkeykit
