/*
 * Adapts the platform defaults to the storage's raw layer. Numbers are kept as double, JSON
 * structures as the bytes of their dumped text, and file addresses as their decoded path. Reads
 * convert to the requested type and yield nothing when a value does not convert. This storage's
 * own writes and removals announce their key at once; a change the defaults' observer reports is
 * announced as "" on a later loop turn.
 */
#include "SettingsKit/UserDefaultsStorage.h"

#include "Platform/Defaults.h"
#include "Platform/MainLoop.h"

#include <algorithm>
#include <cmath>

namespace settingskit {

UserDefaultsStorage::UserDefaultsStorage(platform::Defaults& defaults, platform::MainLoop& loop)
    : defaults_(defaults), observer_(defaults.addObserver([this, &loop] { announceOn(loop, ""); })) {}

UserDefaultsStorage::~UserDefaultsStorage() {
    // Retired first, so a per-key publisher reading during teardown sees the storage as gone.
    retire();
    defaults_.removeObserver(observer_);
}

std::optional<Json> UserDefaultsStorage::jsonAt(const std::string& key) const {
    auto bytes = defaults_.data(key);
    if (!bytes) return std::nullopt;
    // Parses without exceptions; malformed bytes give a discarded value, which reads as nothing.
    Json json = Json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    return json;
}

std::optional<StoredValue> UserDefaultsStorage::read(const std::string& key, ValueType type) const {
    auto wrap = [](const auto& value) -> std::optional<StoredValue> {
        if (!value) return std::nullopt;
        return StoredValue(*value);
    };
    switch (type) {
        case ValueType::text:
            if (auto text = defaults_.string(key)) return *text;
            // Falls back to the data form, so a structure that was written as a single JSON string
            // also reads as text.
            if (auto json = jsonAt(key); json && json->is_string()) return json->get<std::string>();
            return std::nullopt;
        case ValueType::bytes:
            return wrap(defaults_.data(key));
        case ValueType::structure:
            return wrap(jsonAt(key));
        case ValueType::integer:
        case ValueType::real:
        case ValueType::real32:
        case ValueType::boolean:
            break;
    }
    // A present value that does not convert reads as nothing, never as 0 or false.
    auto object = defaults_.object(key);
    if (!object) return std::nullopt;
    switch (type) {
        case ValueType::integer:
            return wrap(platform::convertedInteger(*object));
        case ValueType::real:
            return wrap(platform::convertedNumber(*object));
        case ValueType::real32:
            if (auto number = platform::convertedNumber(*object)) return float(*number);
            return std::nullopt;
        case ValueType::boolean:
            return wrap(platform::convertedBoolean(*object));
        case ValueType::text:
        case ValueType::bytes:
        case ValueType::structure:
            break;
    }
    return std::nullopt;
}

std::optional<StoredValue> UserDefaultsStorage::readStored(const std::string& key) const {
    auto object = defaults_.object(key);
    if (!object) return std::nullopt;
    // A structure written by this storage is held as bytes, so it exports as Bytes, not Json, and
    // an import writes those bytes back unchanged.
    return std::visit([](const auto& value) { return StoredValue(value); }, *object);
}

bool UserDefaultsStorage::write(const std::string& key, const StoredValue& value) {
    std::optional<platform::DefaultsValue> native = std::visit(
        [](const auto& v) -> std::optional<platform::DefaultsValue> {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
                // The settings file is JSON, which has no NaN or infinity.
                if (!std::isfinite(v)) return std::nullopt;
                return double(v);
            } else if constexpr (std::is_same_v<T, Json>) {
                // Checked before dumping, since the dump would write a non-finite number as null.
                if (!isEncodable(v)) return std::nullopt;
                try {
                    std::string text = v.dump();
                    // dump throws on text that is not valid UTF-8; the catch refuses the write.
                    return Bytes(text.begin(), text.end());
                } catch (const Json::exception&) {
                    return std::nullopt;
                }
            } else {
                return v;
            }
        },
        value);
    if (!native) return false;
    defaults_.set(key, std::move(*native));
    announce(key);
    return true;
}

bool UserDefaultsStorage::writeUrl(const std::string& key, const Url& url) {
    return write(key, StoredValue(url.isFileUrl() ? url.path() : url.absoluteString()));
}

void UserDefaultsStorage::remove(const std::string& key) {
    defaults_.remove(key);
    announce(key);
}

// Counts any value the defaults return, registered defaults included, while holds looks only at
// the domain's own keys.
bool UserDefaultsStorage::contains(const std::string& key) const { return defaults_.object(key).has_value(); }

bool UserDefaultsStorage::holds(const std::string& key) const {
    auto keys = defaults_.domainKeys();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::vector<std::string> UserDefaultsStorage::allKeys() const { return defaults_.allKeys(); }

void UserDefaultsStorage::clear() {
    // Removes only the domain's own keys, so registered defaults stay visible, then announces ""
    // once for all of them.
    for (const auto& key : defaults_.domainKeys()) defaults_.remove(key);
    announce("");
}

}  // namespace settingskit
