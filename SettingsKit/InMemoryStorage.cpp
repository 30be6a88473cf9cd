/*
 * Keeps settings in a map from key to an Entry of the value's type and its JSON text, guarded by a
 * shared_mutex. write() encodes a StoredValue, with bytes as Base64 text, and refuses values JSON
 * cannot carry. read() parses the text and decodes it strictly as the type asked for, while
 * readStored() uses the type recorded at write time. write(), remove() and clear() each announce
 * the key on the main loop while still holding the exclusive lock.
 */
#include "SettingsKit/InMemoryStorage.h"

#include "Platform/Base64.h"
#include "Platform/MainLoop.h"

#include <cmath>
#include <limits>
#include <mutex>

namespace settingskit {

namespace {

// The JSON text of `value`, or nothing where JSON cannot carry it (a number that is not
// finite, text that is not UTF-8).
std::optional<std::string> encode(const StoredValue& value) {
    Json json = std::visit(
        [](const auto& v) -> Json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Bytes>) return platform::base64Encode(v);
            else return Json(v);
        },
        value);
    if (!isEncodable(json)) return std::nullopt;
    try {
        // An exception from dump() yields nothing, the same result as a failed isEncodable check.
        return json.dump();
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

// `json` decoded as `type`, as a strict decoder would: no text from a number, no integer from
// 1.5, no Boolean from 1.
std::optional<StoredValue> decode(const Json& json, ValueType type) {
    switch (type) {
        case ValueType::text:
            if (json.is_string()) return json.get<std::string>();
            return std::nullopt;
        case ValueType::integer:
            if (json.is_number_integer()) {
                // An unsigned number above INT64_MAX, such as 9223372036854775808, gives nothing
                // instead of wrapping to a negative value.
                if (json.is_number_unsigned() && json.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
                    return std::nullopt;
                return json.get<std::int64_t>();
            }
            if (json.is_number_float()) {
                double real = json.get<double>();
                // 3.0 gives 3, 1.5 fails the trunc test and 1e19 fails the bound; ±9.2e18 lies
                // inside the int64 range, so the conversion is defined.
                if (real == std::trunc(real) && real >= -9.2e18 && real <= 9.2e18) return std::int64_t(real);
            }
            return std::nullopt;
        case ValueType::real:
            if (json.is_number()) return json.get<double>();
            return std::nullopt;
        case ValueType::real32:
            // The double is narrowed to float with no range check.
            if (json.is_number()) return float(json.get<double>());
            return std::nullopt;
        case ValueType::boolean:
            if (json.is_boolean()) return json.get<bool>();
            return std::nullopt;
        case ValueType::bytes:
            if (json.is_string()) {
                if (auto bytes = platform::base64Decode(json.get<std::string>())) return *bytes;
            }
            return std::nullopt;
        case ValueType::structure:
            // A structure is the parsed JSON as it is, with no check of its shape.
            return json;
    }
    // Reached only for a ValueType outside the listed enumerators.
    return std::nullopt;
}

}  // namespace

// Returns a copy, so the caller keeps a usable entry after the shared lock is released.
std::optional<InMemoryStorage::Entry> InMemoryStorage::entry(const std::string& key) const {
    std::shared_lock lock(mutex_);
    auto it = storage_.find(key);
    if (it == storage_.end()) return std::nullopt;
    return it->second;
}

std::optional<StoredValue> InMemoryStorage::read(const std::string& key, ValueType type) const {
    auto found = entry(key);
    if (!found) return std::nullopt;
    // With no callback and exceptions off, unreadable text becomes a discarded value instead of
    // throwing; parsing and decoding run outside the lock.
    Json json = Json::parse(found->json, nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    return decode(json, type);
}

std::optional<StoredValue> InMemoryStorage::readStored(const std::string& key) const {
    auto found = entry(key);
    if (!found) return std::nullopt;
    // Decodes with the type recorded at write time, so an integer written comes back as an
    // integer.
    return read(key, found->type);
}

bool InMemoryStorage::write(const std::string& key, const StoredValue& value) {
    auto json = encode(value);
    // A refused value leaves any existing entry untouched and sends no notice.
    if (!json) return false;
    {
        std::unique_lock lock(mutex_);
        // The variant's alternative index is cast to ValueType, so ValueType's enumerators must
        // follow StoredValue's alternatives in order.
        storage_.insert_or_assign(key, Entry{ValueType(value.index()), std::move(*json)});
        announceOn(loop_, key);  // under the lock, so notices keep the order of the changes
    }
    return true;
}

void InMemoryStorage::remove(const std::string& key) {
    {
        std::unique_lock lock(mutex_);
        storage_.erase(key);
        // The key is announced even when it was absent.
        announceOn(loop_, key);
    }
}

bool InMemoryStorage::contains(const std::string& key) const {
    std::shared_lock lock(mutex_);
    return storage_.count(key) > 0;
}

std::vector<std::string> InMemoryStorage::allKeys() const {
    std::shared_lock lock(mutex_);
    std::vector<std::string> keys;
    keys.reserve(storage_.size());
    for (const auto& [key, value] : storage_) keys.push_back(key);
    return keys;
}

void InMemoryStorage::clear() {
    {
        std::unique_lock lock(mutex_);
        storage_.clear();
        // An empty key announces that every key changed.
        announceOn(loop_, "");
    }
}

}  // namespace settingskit
