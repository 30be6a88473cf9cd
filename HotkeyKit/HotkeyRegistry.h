#pragma once

// The hotkey manager's book of registrations: one per identifier, with a reverse map from
// hotkey to identifier. Two locks, always taken registrations first, hotkeyToIdentifier
// second; none is held while user code (an action, or its destruction) runs.

#include "HotkeyKit/Hotkey.h"
#include "Platform/Clock.h"
#include "Platform/Date.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace hotkeykit {

// What a registration runs; every closure may be called from any thread.
struct HotkeyAction {
    enum class Kind { tap, holdRelease, repeat };
    using Closure = std::function<void()>;

    Kind kind = Kind::tap;
    // tap and repeat: the action; holdRelease: the press action.
    Closure action;
    // holdRelease only.
    Closure onRelease;
    // repeat only: seconds between runs.
    double interval = 0.0;

    static HotkeyAction tap(Closure action) { return {Kind::tap, std::move(action), {}, 0.0}; }
    static HotkeyAction holdRelease(Closure onPress, Closure onRelease) {
        return {Kind::holdRelease, std::move(onPress), std::move(onRelease), 0.0};
    }
    static HotkeyAction repeat(Closure action, double interval) { return {Kind::repeat, std::move(action), {}, interval}; }

    const Closure& onPress() const { return action; }
};

struct RegistrationMetadata {
    platform::Date registeredAt;
    std::optional<platform::Date> lastTriggered;
    std::int64_t triggerCount = 0;

    friend bool operator==(const RegistrationMetadata&, const RegistrationMetadata&) = default;
};

struct HotkeyRegistration {
    HotkeyIdentifier identifier;
    Hotkey hotkey;
    HotkeyAction action;
    RegistrationMetadata metadata;
};

class HotkeyRegistry {
public:
    // The clock stamps triggers; it must outlive the registry.
    explicit HotkeyRegistry(const platform::Clock& clock) : clock_(clock) {}

    HotkeyRegistry(const HotkeyRegistry&) = delete;
    HotkeyRegistry& operator=(const HotkeyRegistry&) = delete;

    // Throws HotkeyError: hotkeyAlreadyRegistered for a used identifier, conflictDetected
    // (blocking application conflict) for a hotkey registered under another identifier.
    // Nothing changes on failure.
    void insert(HotkeyRegistration registration);
    // The removed registration; nothing (and no error) for an unknown identifier.
    std::optional<HotkeyRegistration> remove(const HotkeyIdentifier& identifier);
    std::optional<HotkeyRegistration> registration(const HotkeyIdentifier& identifier) const;
    // Never holds both locks: a registration removed between the two steps gives nothing.
    std::optional<HotkeyRegistration> registration(const Hotkey& hotkey) const;
    std::optional<HotkeyIdentifier> identifier(const Hotkey& hotkey) const;
    // Stamps lastTriggered with now and counts one; an unregistered hotkey is ignored.
    void recordTrigger(const Hotkey& hotkey);
    // The hotkeys that were registered, in the map's order.
    std::vector<Hotkey> removeAll();

    std::size_t count() const;
    // The registered hotkeys, in the reverse map's order.
    std::vector<Hotkey> hotkeys() const;

private:
    const platform::Clock& clock_;
    mutable std::mutex registrationsMutex_;
    std::unordered_map<HotkeyIdentifier, HotkeyRegistration> registrations_;
    mutable std::mutex hotkeyToIdentifierMutex_;
    std::unordered_map<Hotkey, HotkeyIdentifier> hotkeyToIdentifier_;
};

}  // namespace hotkeykit
