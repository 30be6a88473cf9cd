#pragma once

// Hotkey storages over the user defaults: one entry per key, under the defaults key made of
// the prefix immediately followed by the caller's key.

#include "HotkeyKit/HotkeyStorage.h"
#include "Platform/Defaults.h"

#include <string>
#include <vector>

namespace hotkeykit {

// What the two defaults storages share: the key scheme, removal, listing and clearing.
class PrefixedDefaultsHotkeyStorage : public HotkeyStorage {
public:
    void remove(const std::string& key) override;
    // Every key under the prefix whose entry reads back, by short key (prefix removed).
    std::map<std::string, Hotkey> loadAll() const override;
    // Removes every defaults key under the prefix, whatever it holds. With an empty prefix
    // that would be every key of the defaults, so it is refused with failedToClear.
    void clear() override;

    const std::string& keyPrefix() const { return keyPrefix_; }
    std::string defaultsKey(const std::string& key) const { return keyPrefix_ + key; }

protected:
    // The defaults must outlive the storage.
    PrefixedDefaultsHotkeyStorage(platform::Defaults& defaults, std::string keyPrefix)
        : defaults_(defaults), keyPrefix_(std::move(keyPrefix)) {}

    std::vector<std::string> defaultsKeysUnderPrefix() const;

    platform::Defaults& defaults_;
    std::string keyPrefix_;
};

// The whole hotkey as JSON data ({"key":40,"modifiers":1,"behavior":{"tap":{}}}).
class UserDefaultsHotkeyStorage final : public PrefixedDefaultsHotkeyStorage {
public:
    UserDefaultsHotkeyStorage(platform::Defaults& defaults, std::string keyPrefix)
        : PrefixedDefaultsHotkeyStorage(defaults, std::move(keyPrefix)) {}

    void save(const Hotkey& hotkey, const std::string& key) override;
    // Data that is not a hotkey throws failedToLoad; a non-data entry reads as nothing.
    std::optional<Hotkey> load(const std::string& key) const override;
};

// The glyph text ("⌘ K"); the behaviour is not kept and reads back as tap.
class StringBasedUserDefaultsHotkeyStorage final : public PrefixedDefaultsHotkeyStorage {
public:
    StringBasedUserDefaultsHotkeyStorage(platform::Defaults& defaults, std::string keyPrefix)
        : PrefixedDefaultsHotkeyStorage(defaults, std::move(keyPrefix)) {}

    void save(const Hotkey& hotkey, const std::string& key) override;
    // Text the parser rejects reads as nothing; never throws.
    std::optional<Hotkey> load(const std::string& key) const override;
};

}  // namespace hotkeykit
