/*
 * Implements the manager's registration, monitoring and unregistration paths. Registering
 * validates the hotkey, rejects blocking conflicts, records it, starts monitoring if needed and
 * binds it, either with the Carbon monitor or, for a bare Fn key, with the Fn monitor; any failure
 * after recording removes the entry again. Monitor callbacks never act directly: they post work
 * onto the main loop, guarded by a weak reference to lifetime_. Stopping unbinds but keeps
 * registrations, which the next start binds again, and removing the last registration stops
 * monitoring.
 */
#include "HotkeyKit/HotkeyManager.h"

#include "HotkeyKit/HotkeyError.h"
#include "HotkeyKit/ShortcutParser.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace hotkeykit {

namespace {

std::unique_ptr<HotkeyManager>& sharedSlot() {
    // Stays empty until installShared fills it; shared() throws rather than creating a manager.
    static std::unique_ptr<HotkeyManager> slot;
    return slot;
}

}  // namespace

void HotkeyManagerDelegate::hotkeyManagerDidFailWithError(HotkeyManager&, const EventMonitorError&) {}
void HotkeyManagerDelegate::hotkeyManagerDidDetectConflict(HotkeyManager&, const HotkeyConflict&) {}

// Members are initialised in declaration order: conflictResolver_ takes the already built
// registry_, and validator_ gets a pointer to conflictResolver_. Reordering those fields in the
// class would hand them unbuilt objects.
HotkeyManager::HotkeyManager(platform::MainLoop& loop, platform::HotkeyBinder& binder, HotkeyDebugMode& debugMode)
    : loop_(loop),
      debugMode_(debugMode),
      eventMonitor_(binder, debugMode.logger()),
      fnKeyMonitor_(loop, binder, debugMode.logger()),
      registry_(loop.clock()),
      conflictResolver_(registry_),
      validator_(StandardHotkeyValidator::standard(&conflictResolver_)) {}

// Repeat timers are cancelled so that none fires into a destroyed manager; queued items are
// covered by lifetime_ expiring.
HotkeyManager::~HotkeyManager() { stopAllRepeatTimers(); }

// --- Shared instance and debug mode ---

HotkeyManager& HotkeyManager::shared() {
    auto& slot = sharedSlot();
    if (!slot) throw std::logic_error("HotkeyManager::shared() used before HotkeyManager::installShared()");
    return *slot;
}

bool HotkeyManager::hasShared() { return sharedSlot() != nullptr; }

void HotkeyManager::installShared(std::unique_ptr<HotkeyManager> manager) {
    // Swap first so the old manager's teardown never sees itself as the shared one.
    auto old = std::exchange(sharedSlot(), std::move(manager));
    old.reset();
}

void HotkeyManager::enableDebugMode(std::optional<HotkeyDebugConfiguration> configuration) {
    HotkeyDebugMode::shared().enable(std::move(configuration));
}

void HotkeyManager::disableDebugMode() { HotkeyDebugMode::shared().disable(); }

void HotkeyManager::configureLogging(HotkeyLoggingConfiguration configuration) {
    HotkeyDebugMode::shared().configureLogging(configuration);
}

// --- Registration ---

bool HotkeyManager::isFnHotkey(const Hotkey& hotkey) {
    // Only a bare Fn goes to the Fn monitor; Fn with any modifier is bound by the Carbon monitor
    // like any other hotkey.
    return hotkey.key == KeyCode::function && hotkey.modifiers.isEmpty();
}

platform::Date HotkeyManager::now() const { return platform::Date{loop_.clock().wallNanos()}; }

void HotkeyManager::registerHotkey(const HotkeyIdentifier& identifier, const Hotkey& hotkey, Action action) {
    // Always a tap, stamped with the loop clock's current wall time.
    registerHotkey(HotkeyRegistration{identifier, hotkey, HotkeyAction::tap(std::move(action)), {now(), {}, 0}});
}

void HotkeyManager::registerHotkey(const HotkeyIdentifier& identifier, const Hotkey& hotkey, HotkeyBehavior behavior,
                                   Action action, Action onRelease) {
    HotkeyAction built;
    switch (behavior.kind) {
        case HotkeyBehavior::Kind::repeat: built = HotkeyAction::repeat(std::move(action), behavior.interval); break;
        case HotkeyBehavior::Kind::tap: built = HotkeyAction::tap(std::move(action)); break;
        case HotkeyBehavior::Kind::holdAndRelease:
            // Checked before anything is recorded, so a missing release action leaves no trace.
            if (!onRelease) throw HotkeyError::invalidIdentifier("Hold behavior requires both onPress and onRelease");
            built = HotkeyAction::holdRelease(std::move(action), std::move(onRelease));
            break;
    }
    registerHotkey(HotkeyRegistration{identifier, hotkey, std::move(built), {now(), {}, 0}});
}

void HotkeyManager::registerShortcut(const HotkeyIdentifier& identifier, std::string_view shortcut, Action action) {
    auto parsed = HotkeyParser::parse(shortcut);
    if (!parsed) {
        throw HotkeyError::invalidHotkey(
            ValidationIssue::invalidCombination("Invalid shortcut string: " + std::string(shortcut)));
    }
    // The parsed key and modifiers are rewrapped with tap behaviour, so shortcut text never yields
    // repeat or hold actions.
    registerHotkey(identifier, Hotkey(parsed->key, parsed->modifiers, HotkeyBehavior::tap()), std::move(action));
}

void HotkeyManager::registerHotkey(HotkeyRegistration registration) {
    const auto hotkey = registration.hotkey;
    const auto identifier = registration.identifier;

    auto validation = validator_.validate(hotkey);
    if (!validation.isValid) {
        // Only the first issue is reported, and an invalid result with no issues still produces an
        // error.
        throw HotkeyError::invalidHotkey(validation.issues.empty()
                                             ? ValidationIssue::invalidCombination("Unknown validation error")
                                             : validation.issues.front());
    }
    auto conflicts = conflictResolver_.checkConflicts(hotkey);
    for (const auto& conflict : conflicts) {
        // Only blocking conflicts stop the registration; the rest reach the delegate once it
        // succeeds.
        if (conflict.severity == ConflictSeverity::blocking) throw HotkeyError::conflictDetected(conflict);
    }

    // Recorded before monitoring starts because the start binds every registry entry again;
    // passing this identifier makes that pass skip it, so bind() below binds it exactly once.
    registry_.insert(registration);
    try {
        if (!isMonitoring_) startMonitoring(identifier);
        bind(registration);
    } catch (const EventMonitorError& error) {
        registry_.remove(identifier);
        // The refusals whose cause is known: another program holds the combination, or it
        // could spell text and so is not watched.
        const bool refusedBind = error.kind() == EventMonitorError::Kind::failedToRegisterHotkey;
        std::string_view why = "Unknown error";
        if (refusedBind && error.status() == platform::kHotkeyExistsStatus)
            why = "The combination is taken by another application";
        else if (refusedBind && error.status() == platform::kHotkeyCouldSpellTextStatus)
            why = kUnwatchableHotkeyReason;
        // Flattened to systemError with code 0; the status adds text only for the two known
        // refusals, so kHotkeyExistsStatus reads "<monitor description>: The combination is taken
        // by another application".
        throw HotkeyError::systemError(error.errorDescription() + ": " + std::string(why), 0);
    } catch (...) {
        registry_.remove(identifier);
        throw;
    }

    // Fn registrations are skipped because registerFnKey logs its own record.
    if (!isFnHotkey(hotkey)) {
        debugMode_.log(HotkeyLogLevel::info, HotkeyLogCategory::registration, DebugRecordKind::registration,
                       "Registered hotkey '" + identifier.value + "': " + hotkey.description());
    }
    if (auto delegate = delegate_.lock()) {
        // Only non-blocking conflicts reach this point, since a blocking one threw above.
        for (const auto& conflict : conflicts) delegate->hotkeyManagerDidDetectConflict(*this, conflict);
    }
}

void HotkeyManager::bind(const HotkeyRegistration& registration) {
    if (isFnHotkey(registration.hotkey)) {
        registerFnKey(registration);
    } else {
        eventMonitor_.registerHotkey(registration.hotkey);
    }
}

void HotkeyManager::registerFnKey(const HotkeyRegistration& registration) {
    // Started once and then reused by later Fn bindings.
    if (!fnKeyMonitor_.isMonitoring()) {
        std::weak_ptr<int> alive = lifetime_;
        fnKeyMonitor_.start([this, alive](bool pressed) {
            // A report that arrives after the manager is gone posts nothing, and postGuarded
            // checks again when the item runs.
            if (alive.expired()) return;
            postGuarded([this, pressed] { handleFnKeyEvent(pressed); });
        });
    }
    // Only now: a refused tap must leave no registration behind.
    fnKeyRegistration_ = registration;
    debugMode_.log(HotkeyLogLevel::info, HotkeyLogCategory::registration, DebugRecordKind::registration,
                   "Registered Fn key '" + registration.identifier.value + "' (using CGEventTap)");
}

// --- Monitoring ---

void HotkeyManager::startMonitoring() { startMonitoring(std::nullopt); }

void HotkeyManager::startMonitoring(const std::optional<HotkeyIdentifier>& boundByCaller) {
    // A second start is a no-op, so nothing is bound twice.
    if (isMonitoring_) return;
    std::weak_ptr<int> alive = lifetime_;
    try {
        eventMonitor_.start([this, alive](const Hotkey& hotkey, bool pressed) {
            if (alive.expired()) return;
            postGuarded([this, hotkey, pressed] { handleHotkeyEvent(hotkey, pressed); });
        });
    } catch (const EventMonitorError& error) {
        // The delegate hears the monitor's own error first; the caller then gets the generic
        // eventMonitoringUnavailable.
        tellDelegateOfFailure(error);
        throw HotkeyError::eventMonitoringUnavailable();
    }
    // Set only after the handler is installed, so a failed start leaves isMonitoring() false.
    isMonitoring_ = true;
    debugMode_.log(HotkeyLogLevel::info, HotkeyLogCategory::system, DebugRecordKind::lifecycle,
                   "Started Carbon hotkey monitoring");
    bindAgainAfterStart(boundByCaller);
}

void HotkeyManager::bindAgainAfterStart(const std::optional<HotkeyIdentifier>& boundByCaller) {
    // A stop unbound everything while the registrations stayed; without this they would
    // report themselves registered and never fire.
    for (const auto& hotkey : registry_.hotkeys()) {
        auto registration = registry_.registration(hotkey);
        // Skips entries whose registration is gone, and the one the caller binds itself; nullopt
        // matches no identifier, so a plain start binds all entries again.
        if (!registration || registration->identifier == boundByCaller) continue;
        try {
            bind(*registration);
        } catch (const EventMonitorError& error) {
            // A registration that cannot be bound is dropped rather than kept dead, and so is
            // the Fn slot's copy, or the next Fn report would run the dropped action.
            registry_.remove(registration->identifier);
            if (isFnHotkey(registration->hotkey)) fnKeyRegistration_.reset();
            debugMode_.log(HotkeyLogLevel::error, HotkeyLogCategory::error, DebugRecordKind::lifecycle,
                           "Failed to bind hotkey again after start",
                           {{"identifier", registration->identifier.value}, {"error", error.errorDescription()}});
            tellDelegateOfFailure(error);
        }
    }
}

void HotkeyManager::stopMonitoring() {
    if (!isMonitoring_) return;
    eventMonitor_.stop();
    // fnKeyRegistration_ survives the stop, and the next start's rebind restarts the Fn monitor
    // through registerFnKey.
    fnKeyMonitor_.stop();
    stopAllRepeatTimers();
    isMonitoring_ = false;
    debugMode_.log(HotkeyLogLevel::info, HotkeyLogCategory::system, DebugRecordKind::lifecycle,
                   "Stopped hotkey monitoring");
}

void HotkeyManager::tellDelegateOfFailure(const EventMonitorError& error) {
    if (auto delegate = delegate_.lock()) delegate->hotkeyManagerDidFailWithError(*this, error);
}

// --- Unregistration ---

void HotkeyManager::release(const Hotkey& hotkey) {
    // Done first so that a repeating action does not outlive its registration.
    stopRepeatTimer(hotkey);
    if (isFnHotkey(hotkey)) {
        // Clearing the slot and stopping the Fn monitor means no Fn report runs the old action.
        fnKeyRegistration_.reset();
        fnKeyMonitor_.stop();
    } else {
        eventMonitor_.unregisterHotkey(hotkey);
    }
}

void HotkeyManager::stopIfEmpty() {
    // Monitoring stays on while any registration remains.
    if (registry_.count() == 0) stopMonitoring();
}

void HotkeyManager::unregister(const HotkeyIdentifier& identifier) {
    // An identifier that is not in the registry returns before anything is released or logged.
    auto removed = registry_.remove(identifier);
    if (!removed) return;
    release(removed->hotkey);
    debugMode_.log(HotkeyLogLevel::info, HotkeyLogCategory::registration, DebugRecordKind::registration,
                   "Unregistered hotkey '" + identifier.value + "'");
    stopIfEmpty();
}

void HotkeyManager::unregisterHotkey(const Hotkey& hotkey) {
    // The hotkey is mapped to its identifier because the registry removes by identifier; unlike
    // unregister, this path logs nothing.
    auto registration = registry_.registration(hotkey);
    if (!registration) return;
    auto removed = registry_.remove(registration->identifier);
    if (!removed) return;
    release(removed->hotkey);
    stopIfEmpty();
}

void HotkeyManager::unregisterAll() {
    auto hotkeys = registry_.removeAll();
    for (const auto& hotkey : hotkeys) release(hotkey);
    // Also cancels any timer left for a hotkey that is no longer registered.
    stopAllRepeatTimers();
    // Stops only when something was removed, so with an already empty registry an explicitly
    // started monitor keeps running.
    if (!hotkeys.empty()) stopMonitoring();
}

std::optional<Hotkey> HotkeyManager::hotkey(const HotkeyIdentifier& identifier) const {
    auto registration = registry_.registration(identifier);
    if (!registration) return std::nullopt;
    return registration->hotkey;
}

}  // namespace hotkeykit
