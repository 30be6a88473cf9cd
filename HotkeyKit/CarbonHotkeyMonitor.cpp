/*
 * Watches global hotkeys through a client created from a platform HotkeyBinder. start installs one
 * callback. registerHotkey binds each Hotkey under a fresh numeric id, and the callback maps the
 * id back to its Hotkey and passes it, with a pressed flag, to the handler given to start. The
 * mutex guards only the registration state: the hotkey-to-registration map, the id-to-hotkey map
 * and the next id. Client calls run outside the lock, with state read before a call and written
 * after it. stop unbinds everything, clears both maps and removes the callback, and the destructor
 * calls stop.
 */
#include "HotkeyKit/CarbonHotkeyMonitor.h"

#include "HotkeyKit/KeyCode.h"

#include <utility>
#include <variant>
#include <vector>

namespace hotkeykit {

namespace {

// Yields an empty string for a kind outside the two cases handled.
std::string describe(EventMonitorError::Kind kind, std::int32_t status) {
    switch (kind) {
        case EventMonitorError::Kind::failedToCreateEventHandler:
            return "Failed to create Carbon event handler. Status: " + std::to_string(status);
        case EventMonitorError::Kind::failedToRegisterHotkey:
            return "Failed to register hotkey. Status: " + std::to_string(status);
    }
    return {};
}

}  // namespace

// The description is built once here, so later reads of it do no string formatting.
EventMonitorError::EventMonitorError(Kind kind, std::int32_t status)
    : kind_(kind), status_(status), description_(describe(kind, status)) {}

// Each of the four modifiers checked sets its own platform bit, so an empty set gives 0.
std::uint32_t carbonModifiers(ModifierSet modifiers) {
    namespace bits = platform::hotkeymods;
    std::uint32_t result = 0;
    if (modifiers.contains(ModifierSet::command)) result |= bits::command;
    if (modifiers.contains(ModifierSet::option)) result |= bits::option;
    if (modifiers.contains(ModifierSet::shift)) result |= bits::shift;
    if (modifiers.contains(ModifierSet::control)) result |= bits::control;
    return result;
}

bool watchableHotkey(std::uint16_t keyCode, std::uint32_t modifiers) {
    namespace bits = platform::hotkeymods;
    // Any of control, option or command makes a hotkey watchable. With only shift or no modifiers,
    // the key must fall in the function-key category, and an unknown raw code fails.
    if (modifiers & (bits::control | bits::option | bits::command)) return true;
    auto key = keyCodeFromRaw(keyCode);
    return key && std::holds_alternative<FunctionKey>(category(*key));
}

bool watchableHotkey(const Hotkey& hotkey) {
    // A bare function key is accepted before conversion, without needing a carbon key code.
    if (hotkey.key == KeyCode::function && hotkey.modifiers.isEmpty()) return true;
    auto keyCode = carbonKeyCode(hotkey.key);
    // Codes above 0xFFFF are rejected before narrowing to 16 bits, so truncation cannot turn them
    // into a different key.
    return keyCode <= 0xFFFF && watchableHotkey(std::uint16_t(keyCode), carbonModifiers(hotkey.modifiers));
}

CarbonEventMonitor::CarbonEventMonitor(platform::HotkeyBinder& binder, const HotkeyLogger& logger)
    : client_(binder.createClient()), logger_(logger) {}

CarbonEventMonitor::~CarbonEventMonitor() { stop(); }

void CarbonEventMonitor::log(HotkeyLogLevel level, HotkeyLogCategory category, std::string_view message,
                             const LogMetadata& metadata) const {
    logger_.log(level, category, message, metadata);
}

void CarbonEventMonitor::start(Handler handler) {
    // A second start only warns, and keeps the first handler and callback.
    if (handlerInstalled_) {
        log(HotkeyLogLevel::warning, HotkeyLogCategory::monitor, "CarbonEventMonitor already monitoring");
        return;
    }
    log(HotkeyLogLevel::info, HotkeyLogCategory::monitor, "CarbonEventMonitor starting monitoring");
    handler_ = std::move(handler);
    // The callback captures this, so it must be removed before the monitor goes away, which stop
    // does and the destructor calls.
    auto status = client_->installHandler([this](std::uint32_t id, bool pressed) { handleEvent(id, pressed); });
    // handler_ is already replaced when this throws, but handlerInstalled_ stays false, so a later
    // start can try to install again.
    if (status != platform::kHotkeyNoError) throw EventMonitorError::failedToCreateEventHandler(status);
    handlerInstalled_ = true;
    log(HotkeyLogLevel::info, HotkeyLogCategory::monitor, "CarbonEventMonitor installed event handler");
}

void CarbonEventMonitor::stop() {
    // Registrations are copied under the lock and unbound outside it. The unbind results are not
    // checked.
    std::vector<Registration> bound;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [hotkey, registration] : state_.registrations) bound.push_back(registration);
    }
    for (const auto& registration : bound) client_->unbind(registration.id);
    {
        std::lock_guard lock(mutex_);
        // Both maps are cleared even when an unbind failed.
        state_.registrations.clear();
        state_.idMap.clear();
    }
    if (handlerInstalled_) {
        client_->removeHandler();
        handlerInstalled_ = false;
    }
    handler_ = nullptr;
    log(HotkeyLogLevel::info, HotkeyLogCategory::monitor, "CarbonEventMonitor stopped monitoring");
}

void CarbonEventMonitor::registerHotkey(const Hotkey& hotkey) {
    std::uint32_t id = 0;
    bool alreadyBound = false;
    {
        std::lock_guard lock(mutex_);
        alreadyBound = state_.registrations.contains(hotkey);
        // The id is reserved under the lock, so concurrent registrations get distinct ids. An id
        // whose bind fails is not reused.
        if (!alreadyBound) id = state_.nextID++;
    }
    if (alreadyBound) {
        log(HotkeyLogLevel::warning, HotkeyLogCategory::registration, "Carbon hotkey already registered",
            {{"hotkey", hotkey.description()}});
        return;
    }
    auto status = client_->bind(id, carbonKeyCode(hotkey.key), carbonModifiers(hotkey.modifiers));
    // On failure nothing is recorded in the maps before the throw.
    if (status != platform::kHotkeyNoError) throw EventMonitorError::failedToRegisterHotkey(status);
    {
        std::lock_guard lock(mutex_);
        // Both maps are written together so that handleEvent can resolve the id as soon as the
        // lock is released.
        state_.registrations[hotkey] = {id, hotkey};
        state_.idMap[id] = hotkey;
    }
    log(HotkeyLogLevel::info, HotkeyLogCategory::registration, "Carbon hotkey registered",
        {{"hotkey", hotkey.description()}, {"hotkeyID", std::to_string(id)}});
}

void CarbonEventMonitor::unregisterHotkey(const Hotkey& hotkey) {
    std::optional<std::uint32_t> id;
    {
        std::lock_guard lock(mutex_);
        if (auto it = state_.registrations.find(hotkey); it != state_.registrations.end()) id = it->second.id;
    }
    if (!id) {
        log(HotkeyLogLevel::warning, HotkeyLogCategory::registration, "Carbon hotkey not registered",
            {{"hotkey", hotkey.description()}});
        return;
    }
    auto status = client_->unbind(*id);
    // A failed unbind is only logged, and the hotkey is still removed from both maps below.
    if (status != platform::kHotkeyNoError) {
        log(HotkeyLogLevel::error, HotkeyLogCategory::error, "Carbon hotkey unregister failed",
            {{"status", std::to_string(status)}});
    }
    {
        std::lock_guard lock(mutex_);
        state_.registrations.erase(hotkey);
        state_.idMap.erase(*id);
    }
    log(HotkeyLogLevel::info, HotkeyLogCategory::registration, "Carbon hotkey unregistered",
        {{"hotkey", hotkey.description()}});
}

bool CarbonEventMonitor::isBound(const Hotkey& hotkey) const {
    std::lock_guard lock(mutex_);
    return state_.registrations.contains(hotkey);
}

// Runs from the client's callback. The Hotkey is copied out under the lock, and logging and
// dispatch happen without holding it.
void CarbonEventMonitor::handleEvent(std::uint32_t id, bool pressed) {
    std::optional<Hotkey> hotkey;
    {
        std::lock_guard lock(mutex_);
        if (auto it = state_.idMap.find(id); it != state_.idMap.end()) hotkey = it->second;
    }
    if (!hotkey) {
        log(HotkeyLogLevel::warning, HotkeyLogCategory::monitor, "Carbon received unknown hotkey ID",
            {{"hotkeyID", std::to_string(id)}});
        return;
    }
    log(HotkeyLogLevel::trace, HotkeyLogCategory::keyEvent, "Carbon hotkey event",
        {{"event", pressed ? "pressed" : "released"}, {"hotkey", hotkey->description()}});
    if (!handler_) {
        log(HotkeyLogLevel::warning, HotkeyLogCategory::monitor, "Carbon has no handler registered");
        return;
    }
    log(HotkeyLogLevel::trace, HotkeyLogCategory::monitor, "Carbon dispatching unified handler");
    // A copy: the handler may stop this monitor while it runs.
    auto handler = handler_;
    handler(*hotkey, pressed);
}

}  // namespace hotkeykit
