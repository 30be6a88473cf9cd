#pragma once

// Profile files: a versioned document carrying one configuration, exported and imported
// through the application model.

#include "Orvane/Configuration/ConfigurationModel.h"
#include "Orvane/Configuration/RemapConfiguration.h"
#include "Platform/Clock.h"
#include "Platform/Date.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace orvane {

class OrvaneProfileTransferError : public std::exception {
public:
    enum class Kind {
        readFailed,
        writeFailed,
        unsupportedProfileVersion,
        encodingFailed,
        invalidProfileFormat,
        profileTooLarge,
    };

    // The screens raise the first two with the chosen file's path.
    static OrvaneProfileTransferError readFailed(std::string path);
    static OrvaneProfileTransferError writeFailed(std::string path);
    // `written` is the version as the file wrote it, for one that is not an integer (2.5,
    // 1e30); the description uses it when given.
    static OrvaneProfileTransferError unsupportedProfileVersion(std::int64_t version, std::string written = {});
    static OrvaneProfileTransferError encodingFailed();
    static OrvaneProfileTransferError invalidProfileFormat();
    // Bytes past OrvaneProfileDocument::kMaxBytes, refused before they are read.
    static OrvaneProfileTransferError profileTooLarge();

    Kind kind() const { return kind_; }
    // The path of readFailed and writeFailed; empty otherwise.
    const std::string& path() const { return path_; }
    // The version of unsupportedProfileVersion (rounded down, and held at the largest integer
    // for a larger number); 0 otherwise.
    std::int64_t version() const { return version_; }
    // The text the screens show.
    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    OrvaneProfileTransferError(Kind kind, std::string path, std::int64_t version, const std::string& written = {});

    Kind kind_;
    std::string path_;
    std::int64_t version_;
    std::string description_;
};

struct OrvaneProfileDocument {
    static constexpr std::int64_t kFormatVersion = 1;
    // Far above any real configuration; keeps a hostile file from costing time and memory.
    static constexpr std::size_t kMaxBytes = 4 * 1024 * 1024;

    std::int64_t formatVersion = kFormatVersion;
    platform::Date exportedAt;
    RemapConfiguration configuration;

    // Pretty-printed JSON with every object's keys sorted, "/" escaped and the date as
    // ISO-8601 text. Throws encodingFailed.
    std::string encodedText() const;

    // The normalised configuration of a profile document or of a bare configuration. Throws
    // profileTooLarge, unsupportedProfileVersion or invalidProfileFormat.
    static RemapConfiguration decodeConfiguration(std::string_view bytes);
};

// Numbers of behaviours, and of enabled behaviours, of the configuration now in force.
struct ProfileImportSummary {
    std::int64_t behaviorCount = 0;
    std::int64_t enabledBehaviorCount = 0;
    friend bool operator==(const ProfileImportSummary&, const ProfileImportSummary&) = default;
};

// Normalises the model's configuration and writes it back, then returns the profile file's
// bytes. Neither pushes to the engine nor persists. Throws encodingFailed.
std::string exportProfile(ConfigurationModel& model, const platform::Clock& clock);

// Replaces the model's configuration with the profile's, syncs the engine and persists. The
// current debugLoggingEnabled is kept. On an error nothing changes.
ProfileImportSummary importProfile(ConfigurationModel& model, std::string_view bytes);

}  // namespace orvane
