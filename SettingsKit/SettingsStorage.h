#pragma once

// Typed values under string keys. Every storage implements a small raw layer that carries a
// type tag; the template get/set on top dispatch on the exact C++ type. The native kinds are
// text (std::string), integers (only std::int64_t counts), double, float, bool and bytes;
// any other type that nlohmann-json can encode and decode travels as a JSON structure. An
// address (Url) travels as text, and text that is an absolute path reads as a file address.
//
// No operation throws or reports a failure: a read that cannot produce a value yields
// nothing, and a write that cannot be carried out does nothing and announces nothing.

#include "Platform/Defaults.h"
#include "SettingsKit/Subject.h"
#include "SettingsKit/Url.h"

#include <nlohmann/json.hpp>

#include <concepts>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace platform {
class MainLoop;
}

namespace settingskit {

using Bytes = platform::Bytes;
using Json = nlohmann::json;

// In the order of StoredValue's alternatives.
enum class ValueType { text, integer, real, real32, boolean, bytes, structure };

// One value with its own type, as a storage keeps it and as exports carry it.
using StoredValue = std::variant<std::string, std::int64_t, double, float, bool, Bytes, Json>;

template <typename T>
inline constexpr ValueType valueTypeOf = std::is_same_v<T, std::string>    ? ValueType::text
                                         : std::is_same_v<T, std::int64_t> ? ValueType::integer
                                         : std::is_same_v<T, double>       ? ValueType::real
                                         : std::is_same_v<T, float>        ? ValueType::real32
                                         : std::is_same_v<T, bool>         ? ValueType::boolean
                                         : std::is_same_v<T, Bytes>        ? ValueType::bytes
                                                                           : ValueType::structure;

// False for a structure holding a number that JSON cannot carry (NaN, infinities).
bool isEncodable(const Json& value);

// The type, or its JSON encoding, compared: what decides that a re-read brings nothing new.
template <typename T>
bool sameValue(const std::optional<T>& a, const std::optional<T>& b) {
    if (!a || !b) return !a && !b;
    if constexpr (std::equality_comparable<T>) {
        return *a == *b;
    } else {
        return Json(*a) == Json(*b);
    }
}

// Offered to other storages and to callers; the library's own storages never raise it.
class SettingsStorageError : public std::runtime_error {
public:
    enum class Kind { encodingFailed, decodingFailed, keyNotFound, invalidType };
    SettingsStorageError(Kind kind, const std::string& detail) : std::runtime_error(detail), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

template <typename T>
class KeyPublisher;

// A storage is best owned by a std::shared_ptr: a change it announces at once then keeps it
// alive until every subscriber has heard of it, even one that drops the last owner. Per-key
// publishers follow a storage however it is owned, and only while it exists.
class SettingsStorage : public std::enable_shared_from_this<SettingsStorage> {
public:
    virtual ~SettingsStorage() { retire(); }

    template <typename T>
    std::optional<T> get(const std::string& key) const {
        if constexpr (std::is_same_v<T, Url>) {
            // An address is kept as text: a stored path reads as that file's address.
            auto value = read(key, ValueType::text);
            if (!value) return std::nullopt;
            return Url::fromStored(std::get<std::string>(*value));
        } else {
            return getValue<T>(key);
        }
    }

    template <typename T>
    void set(const std::string& key, const T& value) {
        if constexpr (std::is_same_v<T, Url>) {
            writeUrl(key, value);
        } else if constexpr (valueTypeOf<T> == ValueType::structure) {
            Json json;
            try {
                json = value;
            } catch (const std::exception&) {
                return;
            }
            write(key, StoredValue(std::move(json)));
        } else {
            write(key, StoredValue(value));
        }
    }

    virtual void remove(const std::string& key) = 0;
    // Whether a value is visible under `key`.
    virtual bool contains(const std::string& key) const = 0;
    virtual std::vector<std::string> allKeys() const = 0;
    virtual void clear() = 0;

    // The key of every write and removal; "" for a change that may touch any key. Only
    // notices sent after subscribing arrive.
    const PassthroughSubject<std::string>& didChange() const { return *changes_; }

    // The value read now, then every later value of `key` that differs from the one before.
    template <typename T>
    KeyPublisher<T> publisher(const std::string& key) const;

    // The raw layer.
    // `key`'s value read as `type`, converted as this storage converts; nothing when it cannot.
    virtual std::optional<StoredValue> read(const std::string& key, ValueType type) const = 0;
    // `key`'s value as it was written, with its own type.
    virtual std::optional<StoredValue> readStored(const std::string& key) const = 0;
    // Writes `value` and announces `key`; false, with nothing changed or announced, when the
    // value cannot be kept.
    virtual bool write(const std::string& key, const StoredValue& value) = 0;
    // Whether the storage's own values hold `key`; values visible from elsewhere (registered
    // defaults) do not count.
    virtual bool holds(const std::string& key) const { return contains(key); }
    // Writes an address as text: its full text here, as storages that keep a file address
    // as its path may choose instead.
    virtual bool writeUrl(const std::string& key, const Url& url) { return write(key, StoredValue(url.absoluteString())); }

    // What per-key publishers hold instead of the storage: it tells whether the storage is
    // still there, and lets them read it meanwhile.
    class Presence {
    public:
        explicit Presence(const SettingsStorage* storage) : storage_(storage) {}
        // `read` with the storage, while it exists; false once it is gone.
        template <typename Read>
        bool with(Read&& read) const {
            std::lock_guard lock(mutex_);
            if (!storage_) return false;
            std::forward<Read>(read)(*storage_);
            return true;
        }
        void retire() {
            std::lock_guard lock(mutex_);
            storage_ = nullptr;
        }

    private:
        mutable std::mutex mutex_;
        const SettingsStorage* storage_;
    };
    std::weak_ptr<const Presence> presence() const { return presence_; }

protected:
    // Sends `key` now. The subject, and the storage when a shared_ptr owns it, outlive the
    // notice, so a subscriber may drop the storage while hearing of it; the caller must then
    // touch nothing of its own once this returns.
    void announce(const std::string& key) const {
        auto keepAlive = weak_from_this().lock();
        auto changes = changes_;
        changes->send(key);
    }
    // Announces `key` on a later turn of `loop`, unless the storage is gone by then.
    void announceOn(platform::MainLoop& loop, std::string key) const;
    // Ends the per-key publishers' reads; a storage calls it first thing in its destructor, so
    // none reads a half-destroyed storage.
    void retire() { presence_->retire(); }

private:
    template <typename T>
    std::optional<T> getValue(const std::string& key) const {
        auto value = read(key, valueTypeOf<T>);
        if (!value) return std::nullopt;
        if constexpr (valueTypeOf<T> == ValueType::structure) {
            try {
                return std::get<Json>(*value).template get<T>();
            } catch (const std::exception&) {
                return std::nullopt;
            }
        } else {
            return std::get<T>(*value);
        }
    }

    std::shared_ptr<PassthroughSubject<std::string>> changes_ = std::make_shared<PassthroughSubject<std::string>>();
    std::shared_ptr<Presence> presence_ = std::make_shared<Presence>(this);
};

template <typename T>
class KeyPublisher {
public:
    using Receiver = std::function<void(const std::optional<T>&)>;

    // Holds the storage weakly: once it is gone, subscribers get the first value and nothing
    // more, since only the storage sends notices.
    KeyPublisher(const SettingsStorage& storage, std::string key)
        : presence_(storage.presence()),
          changes_(storage.didChange()),
          key_(std::move(key)),
          initial_(storage.get<T>(key_)) {}

    [[nodiscard]] Subscription subscribe(Receiver receiver) const {
        auto last = std::make_shared<std::optional<T>>(initial_);
        receiver(*last);
        auto presence = presence_.lock();
        if (!presence || !presence->with([](const SettingsStorage&) {})) return {};
        return changes_.subscribe(
            [presence = presence_, key = key_, last, receiver = std::move(receiver)](const std::string& notice) {
                if (!notice.empty() && notice != key) return;
                auto alive = presence.lock();
                std::optional<T> value;
                if (!alive || !alive->with([&](const SettingsStorage& storage) { value = storage.get<T>(key); })) return;
                if (sameValue(value, *last)) return;
                *last = value;
                receiver(value);
            });
    }

private:
    std::weak_ptr<const SettingsStorage::Presence> presence_;
    // A copy of the storage's subject (the copy shares its subscribers), so subscribing never
    // reaches into the storage itself.
    PassthroughSubject<std::string> changes_;
    std::string key_;
    std::optional<T> initial_;
};

template <typename T>
KeyPublisher<T> SettingsStorage::publisher(const std::string& key) const {
    return KeyPublisher<T>(*this, key);
}

}  // namespace settingskit
