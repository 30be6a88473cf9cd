/*
 * Keeps one registration per identifier plus a reverse map from hotkey to identifier, each guarded
 * by its own mutex. Every write to either map happens while registrationsMutex_ is held, so under
 * that lock the two maps agree. An insert checks both maps before writing either, and remove and
 * removeAll clear both together. Lookups by hotkey take two separately locked steps: hotkey to
 * identifier, then identifier to registration. recordTrigger stamps the wall-clock time and counts
 * a trigger on an existing entry.
 */
#include "HotkeyKit/HotkeyRegistry.h"

#include "HotkeyKit/HotkeyError.h"

namespace hotkeykit {

// registrationsMutex_ is held for the whole insert, so two concurrent inserts cannot both pass the
// checks below.
void HotkeyRegistry::insert(HotkeyRegistration registration) {
    std::lock_guard registrationsLock(registrationsMutex_);
    if (registrations_.count(registration.identifier))
        throw HotkeyError::hotkeyAlreadyRegistered(registration.identifier.value);
    std::optional<HotkeyIdentifier> existing;
    {
        std::lock_guard lock(hotkeyToIdentifierMutex_);
        // Only the identifier is copied out, so the inner lock is released before the error is
        // built and thrown.
        if (auto it = hotkeyToIdentifier_.find(registration.hotkey); it != hotkeyToIdentifier_.end()) existing = it->second;
    }
    if (existing)
        throw HotkeyError::conflictDetected(
            HotkeyConflict(registration.hotkey, ConflictType::application(existing->value), ConflictSeverity::blocking,
                           "Already registered as '" + existing->value + "'"));
    // Copies are taken before the registration is moved into the map; the reverse map still needs
    // both values afterwards.
    auto identifier = registration.identifier;
    auto hotkey = registration.hotkey;
    registrations_.emplace(identifier, std::move(registration));
    std::lock_guard lock(hotkeyToIdentifierMutex_);
    // The check above found no entry, and every other writer also holds registrationsMutex_, so
    // this adds a new entry here.
    hotkeyToIdentifier_.insert_or_assign(hotkey, std::move(identifier));
}

std::optional<HotkeyRegistration> HotkeyRegistry::remove(const HotkeyIdentifier& identifier) {
    std::optional<HotkeyRegistration> removed;
    {
        std::lock_guard registrationsLock(registrationsMutex_);
        auto it = registrations_.find(identifier);
        // An unknown identifier gives nothing and changes nothing.
        if (it == registrations_.end()) return std::nullopt;
        // Moved out before the erase, which would otherwise destroy it; its hotkey keys the
        // reverse-map erase below.
        removed = std::move(it->second);
        registrations_.erase(it);
        std::lock_guard lock(hotkeyToIdentifierMutex_);
        hotkeyToIdentifier_.erase(removed->hotkey);
    }
    // The removed registration, and its action's captures, are destroyed at the caller, after both
    // locks are released.
    return removed;
}

std::optional<HotkeyRegistration> HotkeyRegistry::registration(const HotkeyIdentifier& identifier) const {
    std::lock_guard lock(registrationsMutex_);
    auto it = registrations_.find(identifier);
    if (it == registrations_.end()) return std::nullopt;
    return it->second;
}

std::optional<HotkeyIdentifier> HotkeyRegistry::identifier(const Hotkey& hotkey) const {
    std::lock_guard lock(hotkeyToIdentifierMutex_);
    auto it = hotkeyToIdentifier_.find(hotkey);
    if (it == hotkeyToIdentifier_.end()) return std::nullopt;
    return it->second;
}

// Each step locks on its own, so an entry removed in between reads as nothing.
std::optional<HotkeyRegistration> HotkeyRegistry::registration(const Hotkey& hotkey) const {
    auto found = identifier(hotkey);
    if (!found) return std::nullopt;
    return registration(*found);
}

void HotkeyRegistry::recordTrigger(const Hotkey& hotkey) {
    auto found = identifier(hotkey);
    if (!found) return;
    // The clock is read before the lock is taken, so the clock call never runs under the mutex.
    platform::Date now{clock_.wallNanos()};
    std::lock_guard lock(registrationsMutex_);
    auto it = registrations_.find(*found);
    // The registration may have been removed after identifier() returned; then nothing is
    // recorded.
    if (it == registrations_.end()) return;
    it->second.metadata.lastTriggered = now;
    it->second.metadata.triggerCount += 1;
}

std::vector<Hotkey> HotkeyRegistry::removeAll() {
    std::vector<Hotkey> hotkeys;
    // Destroyed after both locks are released: an action's captures may run code on
    // destruction.
    std::unordered_map<HotkeyIdentifier, HotkeyRegistration> dropped;
    {
        std::lock_guard registrationsLock(registrationsMutex_);
        {
            std::lock_guard lock(hotkeyToIdentifierMutex_);
            hotkeys.reserve(hotkeyToIdentifier_.size());
            // The keys are collected before the maps are emptied; they are the return value.
            for (const auto& entry : hotkeyToIdentifier_) hotkeys.push_back(entry.first);
        }
        // The swap leaves registrations_ empty and moves every registration into `dropped`, which
        // is destroyed only when the function returns.
        dropped.swap(registrations_);
        std::lock_guard lock(hotkeyToIdentifierMutex_);
        hotkeyToIdentifier_.clear();
    }
    return hotkeys;
}

std::size_t HotkeyRegistry::count() const {
    std::lock_guard lock(registrationsMutex_);
    return registrations_.size();
}

std::vector<Hotkey> HotkeyRegistry::hotkeys() const {
    std::lock_guard lock(hotkeyToIdentifierMutex_);
    std::vector<Hotkey> result;
    result.reserve(hotkeyToIdentifier_.size());
    for (const auto& entry : hotkeyToIdentifier_) result.push_back(entry.first);
    return result;
}

}  // namespace hotkeykit
