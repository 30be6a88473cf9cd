#pragma once

#include "Platform/UnifiedLog.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

using Bytes = std::vector<std::uint8_t>;

// One stored value: the property-list kinds the settings code uses.
using DefaultsValue = std::variant<bool, std::int64_t, double, std::string, Bytes>;

// The platform's conversions of one stored value, as the typed reads below make them; nothing
// where the value does not convert.
std::optional<std::string> convertedText(const DefaultsValue& value);
std::optional<double> convertedNumber(const DefaultsValue& value);
std::optional<std::int64_t> convertedInteger(const DefaultsValue& value);
std::optional<bool> convertedBoolean(const DefaultsValue& value);

// Typed user defaults of one domain. Values written here shadow registered defaults; the
// typed readers convert the way the platform's defaults database does.
class Defaults {
public:
    using Observer = std::function<void()>;
    using ObserverId = std::uint64_t;

    virtual ~Defaults() = default;

    // The value visible under `key`: the domain's own, else the registered default.
    std::optional<DefaultsValue> object(const std::string& key) const;
    void set(const std::string& key, DefaultsValue value);
    void remove(const std::string& key);
    // Registered defaults are visible but never stored and never removed by remove().
    void registerDefaults(const std::map<std::string, DefaultsValue>& values);
    // Every key visible: the domain's own and the registered ones.
    std::vector<std::string> allKeys() const;
    std::map<std::string, DefaultsValue> dictionaryRepresentation() const;
    // The keys of the domain's own values, without the registered ones.
    std::vector<std::string> domainKeys() const { return storedKeys(); }

    // Typed reads. Numbers read as text give their decimal text; numeric text reads as a
    // number; anything that does not convert reads as nothing, 0 or false.
    std::optional<std::string> string(const std::string& key) const;
    std::int64_t integer(const std::string& key) const;
    double number(const std::string& key) const;
    bool boolean(const std::string& key) const;
    std::optional<Bytes> data(const std::string& key) const;

    // Called after every change made through this object, on the caller's thread.
    ObserverId addObserver(Observer observer);
    void removeObserver(ObserverId id);

    // False once a change could not be stored, true again once one is; the values in memory
    // stay either way. Observers read it when they hear of the change.
    bool lastWriteSucceeded() const { return lastWriteOk_; }
    // Why the last change could not be stored; empty while writes succeed.
    const std::string& lastWriteError() const { return lastWriteError_; }

protected:
    // Storage of the domain's own values.
    virtual std::optional<DefaultsValue> storedValue(const std::string& key) const = 0;
    virtual void storeValue(const std::string& key, std::optional<DefaultsValue> value) = 0;
    virtual std::vector<std::string> storedKeys() const = 0;

    void setLastWriteResult(bool ok, std::string error = {}) {
        lastWriteOk_ = ok;
        lastWriteError_ = ok ? std::string() : std::move(error);
    }

private:
    void notify();

    bool lastWriteOk_ = true;
    std::string lastWriteError_;
    std::map<std::string, DefaultsValue> registered_;
    std::map<ObserverId, Observer> observers_;
    ObserverId nextObserver_ = 1;
};

// The simulator: values live in memory only.
class MemoryDefaults final : public Defaults {
public:
    // Every later change then counts as a failed write, as a full disk would make it.
    void setWritesFail(bool fail) { writesFail_ = fail; }

protected:
    std::optional<DefaultsValue> storedValue(const std::string& key) const override;
    void storeValue(const std::string& key, std::optional<DefaultsValue> value) override;
    std::vector<std::string> storedKeys() const override;

private:
    std::map<std::string, DefaultsValue> values_;
    bool writesFail_ = false;
};

// The host: one JSON object per domain in a file of its own. Every change rewrites a
// temporary file and renames it over the old one, so a crash leaves either the old or the new
// file, never a torn one.
//
// The file is the user's: it is never lost. A file that cannot be read as a JSON object is
// moved aside as <name>.damaged-<UTC time> and the domain starts empty; members the typed
// values cannot hold (arrays, objects, null, integers past 64 bits) are written back as they
// were read; a link at the path is written through. Anything but a regular file at the path is
// left alone and nothing is saved. Each of these, and the first of a run of failed writes, is
// one line in the log.
class FileDefaults final : public Defaults {
public:
    // Far above any real settings file, which holds one configuration of at most a profile's
    // size; a larger file is treated as damaged.
    static constexpr std::size_t kMaxFileBytes = 32 * 1024 * 1024;
    static constexpr const char* kLogSubsystem = "com.plexwyn.Orvane";
    static constexpr const char* kLogCategory = "Settings";

    FileDefaults(std::string path, UnifiedLog& log);
    // $XDG_CONFIG_HOME/Orvane/<domain>.json, or ~/.config/Orvane/<domain>.json.
    static std::string pathForDomain(const std::string& domain);

    const std::string& path() const { return path_; }

protected:
    std::optional<DefaultsValue> storedValue(const std::string& key) const override;
    void storeValue(const std::string& key, std::optional<DefaultsValue> value) override;
    std::vector<std::string> storedKeys() const override;

private:
    void load();
    void setAside(const std::string& file, const std::string& reason);
    bool write(std::string& error) const;
    void log(const std::string& message);

    std::string path_;
    UnifiedLog& log_;
    std::map<std::string, DefaultsValue> values_;
    // Members the typed values cannot hold, by key, as their JSON text.
    std::map<std::string, std::string> keptText_;
    // Why the file at the path must not be replaced, when it must not.
    std::optional<std::string> refusal_;
};

}  // namespace platform
