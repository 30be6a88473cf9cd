#pragma once

// A storage inside the process. Each value is kept as its JSON text with its type, and read
// back by decoding that text as the type asked for: an integer read as text is nothing, bytes
// read as text are their Base64 text. Reads may run in parallel; a write runs alone, so a read
// that follows a write on the same thread sees it. Notices arrive later, on the main loop.

#include "SettingsKit/SettingsStorage.h"

#include <shared_mutex>
#include <unordered_map>

namespace platform {
class MainLoop;
}

namespace settingskit {

class InMemoryStorage final : public SettingsStorage {
public:
    // Notices are sent on `loop`, which must outlive the storage's pending notices.
    explicit InMemoryStorage(platform::MainLoop& loop) : loop_(loop) {}
    ~InMemoryStorage() override { retire(); }
    InMemoryStorage(const InMemoryStorage&) = delete;
    InMemoryStorage& operator=(const InMemoryStorage&) = delete;

    void remove(const std::string& key) override;
    bool contains(const std::string& key) const override;
    std::vector<std::string> allKeys() const override;
    void clear() override;

    std::optional<StoredValue> read(const std::string& key, ValueType type) const override;
    std::optional<StoredValue> readStored(const std::string& key) const override;
    bool write(const std::string& key, const StoredValue& value) override;

private:
    struct Entry {
        ValueType type;
        std::string json;
    };
    std::optional<Entry> entry(const std::string& key) const;

    platform::MainLoop& loop_;
    mutable std::shared_mutex mutex_;
    std::unordered_map<std::string, Entry> storage_;
};

}  // namespace settingskit
