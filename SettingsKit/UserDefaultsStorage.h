#pragma once

// A persistent storage over the platform's user defaults. Text, integers, doubles, floats
// (kept as doubles), Booleans and bytes are stored natively, and so are addresses: a file
// address as its path, any other as its text. Any other value is stored as the bytes of its
// JSON text. Keys are the caller's, unchanged. Every read goes to the defaults object.
//
// A write or removal announces its key on the caller's thread before it returns; every change
// of the defaults object (by anyone in this process) also brings a "" notice on the main loop.

#include "SettingsKit/SettingsStorage.h"

namespace platform {
class Defaults;
class MainLoop;
}

namespace settingskit {

class UserDefaultsStorage final : public SettingsStorage {
public:
    // Both must outlive the storage.
    UserDefaultsStorage(platform::Defaults& defaults, platform::MainLoop& loop);
    ~UserDefaultsStorage() override;
    UserDefaultsStorage(const UserDefaultsStorage&) = delete;
    UserDefaultsStorage& operator=(const UserDefaultsStorage&) = delete;

    void remove(const std::string& key) override;
    bool contains(const std::string& key) const override;
    // Every key visible, registered defaults included.
    std::vector<std::string> allKeys() const override;
    // Removes the keys of the domain's own values; registered defaults stay visible.
    void clear() override;

    std::optional<StoredValue> read(const std::string& key, ValueType type) const override;
    std::optional<StoredValue> readStored(const std::string& key) const override;
    bool write(const std::string& key, const StoredValue& value) override;
    bool holds(const std::string& key) const override;
    bool writeUrl(const std::string& key, const Url& url) override;

private:
    std::optional<Json> jsonAt(const std::string& key) const;

    platform::Defaults& defaults_;
    platform::Defaults::ObserverId observer_;
};

}  // namespace settingskit
