#pragma once

// Hotkeys kept under string keys, so that a set of named shortcuts survives a restart. The
// persistent hotkey manager works against the interface and accepts any implementation.

#include "HotkeyKit/Hotkey.h"

#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace hotkeykit {

class HotkeyStorageError : public std::exception {
public:
    enum class Kind { failedToSave, failedToLoad, failedToRemove, keyNotFound, failedToClear, invalidData };

    static HotkeyStorageError failedToSave(std::string key) { return {Kind::failedToSave, std::move(key)}; }
    static HotkeyStorageError failedToLoad(std::string key) { return {Kind::failedToLoad, std::move(key)}; }
    static HotkeyStorageError failedToRemove(std::string key) { return {Kind::failedToRemove, std::move(key)}; }
    static HotkeyStorageError keyNotFound(std::string key) { return {Kind::keyNotFound, std::move(key)}; }
    static HotkeyStorageError failedToClear() { return {Kind::failedToClear, {}}; }
    static HotkeyStorageError invalidData() { return {Kind::invalidData, {}}; }

    Kind kind() const { return kind_; }
    // The caller's key, without any prefix; empty for the two cases without one.
    const std::string& key() const { return key_; }
    // "Failed to save hotkey for key: " + key, ...
    const std::string& errorDescription() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    friend bool operator==(const HotkeyStorageError& a, const HotkeyStorageError& b) {
        return a.kind_ == b.kind_ && a.key_ == b.key_;
    }

private:
    HotkeyStorageError(Kind kind, std::string key);

    Kind kind_;
    std::string key_;
    std::string description_;
};

// Every operation may throw HotkeyStorageError. A missing key is never an error.
class HotkeyStorage {
public:
    virtual ~HotkeyStorage() = default;
    virtual void save(const Hotkey& hotkey, const std::string& key) = 0;
    virtual std::optional<Hotkey> load(const std::string& key) const = 0;
    virtual void remove(const std::string& key) = 0;
    virtual std::map<std::string, Hotkey> loadAll() const = 0;
    virtual void clear() = 0;
};

// Kept only while the object lives; safe to share between threads.
class InMemoryHotkeyStorage final : public HotkeyStorage {
public:
    void save(const Hotkey& hotkey, const std::string& key) override;
    std::optional<Hotkey> load(const std::string& key) const override;
    void remove(const std::string& key) override;
    std::map<std::string, Hotkey> loadAll() const override;
    void clear() override;

private:
    mutable std::mutex mutex_;
    std::map<std::string, Hotkey> shortcuts_;
};

}  // namespace hotkeykit
