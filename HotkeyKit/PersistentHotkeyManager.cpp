/*
 * Keeps, per key, the action and the hotkey last given in a sorted map, and drives the hotkey
 * manager and the owned storage from that map. Each changing call works on the map, the manager
 * and the storage in turn and rolls nothing back, so an exception from one step leaves the later
 * steps undone. Stored hotkeys are registered again through loadAndRegisterShortcuts, which can
 * only match keys that a setShortcut call has put into the map.
 */
#include "HotkeyKit/PersistentHotkeyManager.h"

#include "HotkeyKit/HotkeyError.h"
#include "HotkeyKit/HotkeyStorageUserDefaults.h"
#include "HotkeyKit/ShortcutParser.h"

#include <utility>

namespace hotkeykit {

PersistentHotkeyManager::PersistentHotkeyManager(std::unique_ptr<HotkeyStorage> storage, HotkeyManager& manager)
    : shortcutManager_(manager), storage_(std::move(storage)) {}

PersistentHotkeyManager::PersistentHotkeyManager(platform::Defaults& defaults, std::string keyPrefix,
                                                 HotkeyManager& manager)
    : PersistentHotkeyManager(std::make_unique<UserDefaultsHotkeyStorage>(defaults, std::move(keyPrefix)), manager) {}

void PersistentHotkeyManager::loadAndRegisterShortcuts() {
    auto stored = storage_->loadAll();
    for (const auto& [key, hotkey] : stored) {
        auto entry = actionRegistry_.find(key);
        if (entry == actionRegistry_.end()) continue;
        // Each registration is stamped with the main loop clock's current wall time, read again
        // for every entry.
        platform::Date now{shortcutManager_.loop().clock().wallNanos()};
        shortcutManager_.registerHotkey(
            HotkeyRegistration{key, hotkey, HotkeyAction::tap(entry->second.action), {now, {}, 0}});
    }
}

void PersistentHotkeyManager::setShortcut(const std::string& key, const Hotkey& hotkey, Action action) {
    // The map is written first, so the key keeps its action and hotkey even when registering or
    // saving throws below.
    actionRegistry_.insert_or_assign(key, ActionInfo{action, hotkey});
    // Registering comes before saving, so a hotkey the manager refuses is not written to the
    // storage.
    shortcutManager_.registerHotkey(key, hotkey, std::move(action));
    storage_->save(hotkey, key);
}

void PersistentHotkeyManager::setShortcut(const std::string& key, std::string_view shortcut, Action action) {
    auto parsed = HotkeyParser::parse(shortcut);
    if (!parsed) {
        throw HotkeyError::invalidHotkey(
            ValidationIssue::invalidCombination("Invalid hotkey string: " + std::string(shortcut)));
    }
    // The hotkey is rebuilt from the parsed key and modifiers with tap behaviour before the other
    // overload takes over.
    setShortcut(key, Hotkey(parsed->key, parsed->modifiers, HotkeyBehavior::tap()), std::move(action));
}

void PersistentHotkeyManager::updateShortcut(const std::string& key, const Hotkey& hotkey) {
    auto entry = actionRegistry_.find(key);
    if (entry == actionRegistry_.end()) throw HotkeyError::hotkeyNotRegistered(key);
    // The old registration under the key is dropped before the new hotkey is registered under the
    // same key.
    shortcutManager_.unregister(key);
    entry->second.hotkey = hotkey;
    shortcutManager_.registerHotkey(key, hotkey, entry->second.action);
    storage_->save(hotkey, key);
}

void PersistentHotkeyManager::removeShortcut(const std::string& key) {
    shortcutManager_.unregister(key);
    actionRegistry_.erase(key);
    storage_->remove(key);
}

void PersistentHotkeyManager::clearAllShortcuts() {
    shortcutManager_.unregisterAll();
    actionRegistry_.clear();
    storage_->clear();
}

std::optional<Hotkey> PersistentHotkeyManager::shortcut(const std::string& key) const {
    auto entry = actionRegistry_.find(key);
    if (entry == actionRegistry_.end()) return std::nullopt;
    return entry->second.hotkey;
}

std::vector<std::string> PersistentHotkeyManager::registeredKeys() const {
    std::vector<std::string> keys;
    keys.reserve(actionRegistry_.size());
    // std::map iterates in key order, so the keys come back sorted.
    for (const auto& [key, info] : actionRegistry_) keys.push_back(key);
    return keys;
}

}  // namespace hotkeykit
