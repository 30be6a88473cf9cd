#pragma once

// A value bound to one key of the user defaults, with a default used while the key holds
// nothing. Reads see the stored value; a write replaces it whole; observers hear of changes
// made through any writer of the same defaults.

#include "Orvane/Application/Observable.h"
#include "Platform/Defaults.h"

#include <string>
#include <type_traits>

namespace orvane {

template <typename T>
class StoredSetting {
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, std::string>, "stored settings are texts or flags");

public:
    StoredSetting(platform::Defaults& defaults, std::string key, T defaultValue)
        : defaults_(defaults), key_(std::move(key)), default_(std::move(defaultValue)), mirror_(read()) {
        observer_ = defaults_.addObserver([this] { mirror_.set(read()); });
    }
    ~StoredSetting() { defaults_.removeObserver(observer_); }
    StoredSetting(const StoredSetting&) = delete;
    StoredSetting& operator=(const StoredSetting&) = delete;

    T get() const { return read(); }
    void set(const T& value) { defaults_.set(key_, platform::DefaultsValue(value)); }
    const std::string& key() const { return key_; }

    [[nodiscard]] Subscription observe(typename Observable<T>::Observer observer) const {
        return mirror_.observe(std::move(observer));
    }

private:
    T read() const {
        if constexpr (std::is_same_v<T, bool>) {
            return defaults_.object(key_) ? defaults_.boolean(key_) : default_;
        } else {
            return defaults_.string(key_).value_or(default_);
        }
    }

    platform::Defaults& defaults_;
    std::string key_;
    T default_;
    Observable<T> mirror_;
    platform::Defaults::ObserverId observer_ = 0;
};

}  // namespace orvane
