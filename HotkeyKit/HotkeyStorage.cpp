/*
 * Builds each storage error's message once, at construction, from its kind and key. The in-memory
 * storage keeps hotkeys in an ordered map behind one mutex, and each operation takes that lock
 * once for its whole body.
 */
#include "HotkeyKit/HotkeyStorage.h"

namespace hotkeykit {

namespace {

// The failedToClear and invalidData messages ignore the key.
std::string describe(HotkeyStorageError::Kind kind, const std::string& key) {
    using Kind = HotkeyStorageError::Kind;
    switch (kind) {
        case Kind::failedToSave: return "Failed to save hotkey for key: " + key;
        case Kind::failedToLoad: return "Failed to load hotkey for key: " + key;
        case Kind::failedToRemove: return "Failed to remove hotkey for key: " + key;
        case Kind::keyNotFound: return "Hotkey not found for key: " + key;
        case Kind::failedToClear: return "Failed to clear all shortcuts";
        case Kind::invalidData: return "Invalid hotkey data";
    }
    return {};
}

}  // namespace

// description_ is declared after kind_ and key_, so both are already set when describe reads them.
HotkeyStorageError::HotkeyStorageError(Kind kind, std::string key)
    : kind_(kind), key_(std::move(key)), description_(describe(kind_, key_)) {}

void InMemoryHotkeyStorage::save(const Hotkey& hotkey, const std::string& key) {
    std::lock_guard lock(mutex_);
    // Saving under an existing key replaces its hotkey.
    shortcuts_.insert_or_assign(key, hotkey);
}

std::optional<Hotkey> InMemoryHotkeyStorage::load(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = shortcuts_.find(key);
    if (it == shortcuts_.end()) return std::nullopt;
    return it->second;
}

void InMemoryHotkeyStorage::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    // Erasing a missing key does nothing.
    shortcuts_.erase(key);
}

std::map<std::string, Hotkey> InMemoryHotkeyStorage::loadAll() const {
    std::lock_guard lock(mutex_);
    // Returns a copy of the whole map taken under the lock, so later changes do not reach the
    // caller.
    return shortcuts_;
}

void InMemoryHotkeyStorage::clear() {
    std::lock_guard lock(mutex_);
    shortcuts_.clear();
}

}  // namespace hotkeykit
