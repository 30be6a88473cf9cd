/*
 * Two user-defaults storages share one key scheme: the prefix immediately followed by the caller's
 * key. The JSON variant stores the dumped bytes of the encoded hotkey and throws on data it cannot
 * encode or decode. The text variant stores the glyph string, and load parses it back as a tap
 * hotkey. Listing and clearing scan every defaults key for the prefix; loadAll then reads each
 * match back through the subclass's load.
 */
#include "HotkeyKit/HotkeyStorageUserDefaults.h"

#include "HotkeyKit/ShortcutParser.h"
#include "Platform/Json.h"

#include <cmath>
#include <exception>

namespace hotkeykit {

// --- Shared ---

std::vector<std::string> PrefixedDefaultsHotkeyStorage::defaultsKeysUnderPrefix() const {
    std::vector<std::string> keys;
    // Scans the whole defaults dictionary, so the cost grows with every stored default. An empty
    // prefix matches every key.
    for (const auto& [key, value] : defaults_.dictionaryRepresentation()) {
        if (key.starts_with(keyPrefix_)) keys.push_back(key);
    }
    return keys;
}

void PrefixedDefaultsHotkeyStorage::remove(const std::string& key) { defaults_.remove(defaultsKey(key)); }

std::map<std::string, Hotkey> PrefixedDefaultsHotkeyStorage::loadAll() const {
    std::map<std::string, Hotkey> result;
    for (const auto& defaultsKey : defaultsKeysUnderPrefix()) {
        // Cut exactly the prefix's bytes, so the short key always forms the same entry again.
        auto shortKey = defaultsKey.substr(keyPrefix_.size());
        // Entries that read as nothing are skipped. A failedToLoad thrown by the JSON load leaves
        // loadAll, so no map is returned.
        if (auto hotkey = load(shortKey)) result.insert_or_assign(shortKey, *hotkey);
    }
    return result;
}

void PrefixedDefaultsHotkeyStorage::clear() {
    if (keyPrefix_.empty()) throw HotkeyStorageError::failedToClear();
    // Removes every match, including entries that do not read back as a hotkey.
    for (const auto& key : defaultsKeysUnderPrefix()) defaults_.remove(key);
}

// --- JSON ---

void UserDefaultsHotkeyStorage::save(const Hotkey& hotkey, const std::string& key) {
    // JSON has no number for these: the writer would put null there, and the entry would
    // later fail the whole listing.
    if (hotkey.behavior.kind == HotkeyBehavior::Kind::repeat && !std::isfinite(hotkey.behavior.interval))
        throw HotkeyStorageError::failedToSave(key);
    platform::Bytes data;
    // Any exception from encoding or dumping becomes failedToSave, and then nothing is written.
    try {
        auto text = platform::json::dump(encodeHotkey(hotkey));
        data.assign(text.begin(), text.end());
    } catch (const std::exception&) {
        throw HotkeyStorageError::failedToSave(key);
    }
    // Reached only after encoding has succeeded, so a failed save leaves the old entry in place.
    defaults_.set(defaultsKey(key), std::move(data));
}

std::optional<Hotkey> UserDefaultsHotkeyStorage::load(const std::string& key) const {
    auto data = defaults_.data(defaultsKey(key));
    if (!data) return std::nullopt;
    try {
        auto value = platform::json::parse(std::string(data->begin(), data->end()));
        return decodeHotkey(value, {});
    } catch (const std::exception&) {
        // Parse and decode failures both report the caller's short key, not the prefixed defaults
        // key.
        throw HotkeyStorageError::failedToLoad(key);
    }
}

// --- Text ---

void StringBasedUserDefaultsHotkeyStorage::save(const Hotkey& hotkey, const std::string& key) {
    // Only the key and modifiers survive as text; the behaviour is dropped.
    defaults_.set(defaultsKey(key), hotkey.symbolString());
}

std::optional<Hotkey> StringBasedUserDefaultsHotkeyStorage::load(const std::string& key) const {
    auto text = defaults_.string(defaultsKey(key));
    if (!text) return std::nullopt;
    auto parsed = HotkeyParser::parse(*text);
    if (!parsed) return std::nullopt;
    // The behaviour is always tap, whatever was saved.
    return Hotkey(parsed->key, parsed->modifiers, HotkeyBehavior::tap());
}

}  // namespace hotkeykit
