#pragma once

// The low-level half of global hotkeys: binds hotkeys with the system's hot-key service under
// numeric ids and turns the service's reports back into (hotkey, pressed) calls. Identifiers,
// validation, conflicts and actions belong to the hotkey manager. Each monitor is its own
// client of the service, so its ids never meet another monitor's.

#include "HotkeyKit/Hotkey.h"
#include "HotkeyKit/HotkeyLogger.h"
#include "Platform/HotkeyBinder.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace hotkeykit {

// The error of both event monitors.
class EventMonitorError : public std::exception {
public:
    enum class Kind { failedToCreateEventHandler, failedToRegisterHotkey };

    static EventMonitorError failedToCreateEventHandler(std::int32_t status) {
        return {Kind::failedToCreateEventHandler, status};
    }
    static EventMonitorError failedToRegisterHotkey(std::int32_t status) {
        return {Kind::failedToRegisterHotkey, status};
    }

    Kind kind() const { return kind_; }
    std::int32_t status() const { return status_; }
    // "Failed to create Carbon event handler. Status: -1".
    const std::string& errorDescription() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    friend bool operator==(const EventMonitorError& a, const EventMonitorError& b) {
        return a.kind_ == b.kind_ && a.status_ == b.status_;
    }

private:
    EventMonitorError(Kind kind, std::int32_t status);

    Kind kind_;
    std::int32_t status_;
    std::string description_;
};

// The hot-key service's modifier bits of a set; the function modifier has none and is dropped.
std::uint32_t carbonModifiers(ModifierSet modifiers);

// Whether the hot-key service watches a combination (its key code and modifier bits): only one
// that cannot spell text, so that what it reports says nothing of what is typed. Ctrl, Alt or
// Super must be held (Shift alone types capitals), or the key is a function key.
bool watchableHotkey(std::uint16_t keyCode, std::uint32_t modifiers);
// The same for a hotkey; Fn alone is heard through the modifier watch, so it is watchable too.
bool watchableHotkey(const Hotkey& hotkey);
// Why a combination is not watched, in the service's words and the settings'.
inline constexpr std::string_view kUnwatchableHotkeyReason =
    "A hot key without Ctrl, Alt or Super could spell text; only a function key may stand alone.";

class CarbonEventMonitor {
public:
    using Handler = std::function<void(const Hotkey& hotkey, bool pressed)>;

    // Both must outlive the monitor; the monitor takes a client of `binder` for its life.
    CarbonEventMonitor(platform::HotkeyBinder& binder, const HotkeyLogger& logger);
    // Stops first, undoing every binding.
    ~CarbonEventMonitor();
    CarbonEventMonitor(const CarbonEventMonitor&) = delete;
    CarbonEventMonitor& operator=(const CarbonEventMonitor&) = delete;

    // Installs the service handler and keeps `handler`. Throws failedToCreateEventHandler;
    // the handler is kept even then, and a later start tries the install again. A start
    // while monitoring keeps the earlier handler.
    void start(Handler handler);
    // Unbinds and forgets every hotkey, removes the service handler, drops the handler.
    // The id counter keeps counting. Idempotent.
    void stop();
    // Binds the hotkey under the next id. Already bound (same keys and modifiers, whatever
    // the behaviour): nothing happens. Throws failedToRegisterHotkey; the id is spent.
    void registerHotkey(const Hotkey& hotkey);
    // Unbinds the hotkey; an unbound one is only logged. A service failure is logged and
    // the binding is forgotten all the same.
    void unregisterHotkey(const Hotkey& hotkey);

    bool isMonitoring() const { return handlerInstalled_; }
    bool isBound(const Hotkey& hotkey) const;

    // A report of the service, for this monitor's binding with this id.
    void handleEvent(std::uint32_t id, bool pressed);

private:
    struct Registration {
        std::uint32_t id = 0;
        Hotkey hotkey;
    };
    struct State {
        std::unordered_map<Hotkey, Registration> registrations;
        std::unordered_map<std::uint32_t, Hotkey> idMap;
        std::uint32_t nextID = 1;
    };

    void log(HotkeyLogLevel level, HotkeyLogCategory category, std::string_view message,
             const LogMetadata& metadata = {}) const;

    std::unique_ptr<platform::HotkeyClient> client_;
    const HotkeyLogger& logger_;
    bool handlerInstalled_ = false;
    Handler handler_;
    // The tables: held only to read or change them, never across a call out.
    mutable std::mutex mutex_;
    State state_;
};

}  // namespace hotkeykit
