#pragma once

// Named actions whose shortcuts the user can change: each key's action and current hotkey
// are kept here, the hotkey is registered with the hotkey manager under the key and saved in
// a hotkey storage, so that it can be registered again after a restart. Main loop only.

#include "HotkeyKit/Hotkey.h"
#include "HotkeyKit/HotkeyManager.h"
#include "HotkeyKit/HotkeyStorage.h"
#include "Platform/Defaults.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hotkeykit {

// Errors pass through unchanged (HotkeyError, HotkeyStorageError); nothing is rolled back.
class PersistentHotkeyManager {
public:
    using Action = HotkeyManager::Action;

    // The manager must outlive this object; the storage is owned.
    PersistentHotkeyManager(std::unique_ptr<HotkeyStorage> storage, HotkeyManager& manager);
    // Over the JSON storage of the given defaults (which must outlive this object).
    PersistentHotkeyManager(platform::Defaults& defaults, std::string keyPrefix, HotkeyManager& manager);

    // Registers every stored hotkey whose key has a known action, as a tap of that action.
    // Stored hotkeys without an action are left alone; the first refused registration stops
    // the walk.
    void loadAndRegisterShortcuts();
    // Keeps the action and hotkey, registers, then saves. The entry stays when registering or
    // saving fails.
    void setShortcut(const std::string& key, const Hotkey& hotkey, Action action);
    // Text the parser rejects throws invalidHotkey and changes nothing.
    void setShortcut(const std::string& key, std::string_view shortcut, Action action);
    // A key never set throws hotkeyNotRegistered. Otherwise unregisters, keeps the new hotkey,
    // registers it with the same action and saves it.
    void updateShortcut(const std::string& key, const Hotkey& hotkey);
    // Unregisters the key (whoever registered it), forgets it and removes it from the storage.
    void removeShortcut(const std::string& key);
    // Unregisters every hotkey of the manager, also those made elsewhere, and clears the storage.
    void clearAllShortcuts();

    // The hotkey last given for the key; the storage is not read.
    std::optional<Hotkey> shortcut(const std::string& key) const;
    std::vector<std::string> registeredKeys() const;

    HotkeyStorage& storage() { return *storage_; }

private:
    struct ActionInfo {
        Action action;
        Hotkey hotkey;
    };

    HotkeyManager& shortcutManager_;
    std::unique_ptr<HotkeyStorage> storage_;
    std::map<std::string, ActionInfo> actionRegistry_;
};

}  // namespace hotkeykit
