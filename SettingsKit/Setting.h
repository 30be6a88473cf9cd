#pragma once

// One stored setting: reads its key once, when made, then holds the value in memory, writes
// every change through to the storage and publishes it. Validation only warns, with a line on
// standard output; an invalid value is still held, stored and published. Copies share the
// value, the publisher and the storage.
//
//   Setting<std::int64_t, RangeValidator<std::int64_t>> volume(
//       "volume", 5, storage, RangeValidator<std::int64_t>::range(1, 10), output);
//   volume.set(7);
//   auto subscription = volume.subscribe([](std::int64_t v) { ... });

#include "Platform/StandardOutput.h"
#include "SettingsKit/SettingsStorage.h"
#include "SettingsKit/Validators.h"

#include <memory>
#include <optional>
#include <string>

namespace settingskit {

namespace detail {

// What the two wrappers share: the key, the storage, the validator, the current value and
// the warning lines.
template <typename Held, typename V>
class StoredSetting {
public:
    Held value() const { return current_->value(); }
    [[nodiscard]] Subscription subscribe(typename CurrentValueSubject<Held>::Receiver receiver) const {
        return current_->subscribe(std::move(receiver));
    }
    // The current value checked again, at every call.
    ValidationResult validationError() const { return validator_.validate(value()); }

protected:
    StoredSetting(std::string key, std::shared_ptr<SettingsStorage> storage, V validator, platform::StandardOutput& output,
                  Held initial)
        : key_(std::move(key)),
          storage_(std::move(storage)),
          validator_(std::move(validator)),
          output_(&output),
          current_(std::make_shared<CurrentValueSubject<Held>>(std::move(initial))) {
        if (auto error = validationError()) warn("Initial value", *error);
    }

    template <typename Store>
    void write(Held value, Store&& store) {
        if (auto error = validator_.validate(value)) warn("Value", *error);
        store(*storage_, key_, value);
        current_->send(std::move(value));
    }

private:
    void warn(const char* what, const SettingsValidationError& error) const {
        output_->printLine(std::string("Warning: ") + what + " for key '" + key_ + "' failed validation: " +
                           error.errorDescription());
    }

    std::string key_;
    std::shared_ptr<SettingsStorage> storage_;
    V validator_;
    platform::StandardOutput* output_;
    std::shared_ptr<CurrentValueSubject<Held>> current_;
};

}  // namespace detail

template <typename Value, typename V = NoValidation<Value>>
    requires SettingsValidator<V, Value>
class Setting : public detail::StoredSetting<Value, V> {
    using Base = detail::StoredSetting<Value, V>;

public:
    Setting(std::string key, Value defaultValue, std::shared_ptr<SettingsStorage> storage, V validator,
            platform::StandardOutput& output)
        : Base(key, storage, std::move(validator), output, storage->template get<Value>(key).value_or(defaultValue)),
          defaultValue_(std::move(defaultValue)) {}
    Setting(std::string key, Value defaultValue, std::shared_ptr<SettingsStorage> storage, platform::StandardOutput& output)
        requires std::same_as<V, NoValidation<Value>>
        : Setting(std::move(key), std::move(defaultValue), std::move(storage), V{}, output) {}

    void set(Value value) {
        this->write(std::move(value), [](SettingsStorage& storage, const std::string& key, const Value& v) { storage.set(key, v); });
    }
    // Lets `edit` change the current value, then writes the result once.
    template <typename Edit>
    void modify(Edit&& edit) {
        Value value = this->value();
        std::forward<Edit>(edit)(value);
        set(std::move(value));
    }
    // Writes the default (the key stays, holding it).
    void reset() { set(defaultValue_); }

private:
    Value defaultValue_;
};

template <typename Value, typename V = NoValidation<std::optional<Value>>>
    requires SettingsValidator<V, std::optional<Value>>
class OptionalSetting : public detail::StoredSetting<std::optional<Value>, V> {
    using Base = detail::StoredSetting<std::optional<Value>, V>;

public:
    OptionalSetting(std::string key, std::shared_ptr<SettingsStorage> storage, V validator, platform::StandardOutput& output)
        : Base(key, storage, std::move(validator), output, storage->template get<Value>(key)) {}
    OptionalSetting(std::string key, std::shared_ptr<SettingsStorage> storage, platform::StandardOutput& output)
        requires std::same_as<V, NoValidation<std::optional<Value>>>
        : OptionalSetting(std::move(key), std::move(storage), V{}, output) {}

    // An absent value removes the key.
    void set(std::optional<Value> value) {
        this->write(std::move(value), [](SettingsStorage& storage, const std::string& key, const std::optional<Value>& v) {
            if (v) storage.set(key, *v);
            else storage.remove(key);
        });
    }
    template <typename Edit>
    void modify(Edit&& edit) {
        std::optional<Value> value = this->value();
        std::forward<Edit>(edit)(value);
        set(std::move(value));
    }
    void reset() { set(std::nullopt); }
};

}  // namespace settingskit
