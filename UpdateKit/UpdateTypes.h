#pragma once

// The value types of an update cycle: what is available, how far a download got, what went
// wrong, and where the cycle stands. They live in memory only.

#include <array>
#include <chrono>
#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace updatekit {

using Date = std::chrono::system_clock::time_point;

enum class UpdateChannel { stable, beta, alpha, nightly };

inline constexpr std::array<UpdateChannel, 4> kAllUpdateChannels = {
    UpdateChannel::stable, UpdateChannel::beta, UpdateChannel::alpha, UpdateChannel::nightly};

std::string_view rawValue(UpdateChannel channel);
// Exact match, letter case included.
std::optional<UpdateChannel> updateChannelFromRawValue(std::string_view raw);

struct UpdateConfiguration {
    bool automaticChecks = false;
    bool automaticDownload = false;
    bool automaticInstall = false;
    double checkInterval = 0;
    UpdateChannel updateChannel = UpdateChannel::stable;
    friend bool operator==(const UpdateConfiguration&, const UpdateConfiguration&) = default;
};

struct ReleaseNotes {
    std::string plainText;
    std::optional<std::string> markdown;
    std::optional<std::string> html;
    std::optional<std::string> sourceURL;
    friend bool operator==(const ReleaseNotes&, const ReleaseNotes&) = default;
};

struct UpdateManifest {
    std::string version;
    std::int64_t buildNumber = 0;
    std::optional<Date> releaseDate;
    std::optional<std::string> downloadURL;
    std::int64_t fileSize = 0;
    std::optional<std::string> minimumSystemVersion;
    bool critical = false;
    UpdateChannel channel = UpdateChannel::stable;
    ReleaseNotes releaseNotes;

    // "<version>-<build number>": two manifests with the same identity describe the same update.
    std::string id() const;
    // Every field counts, not only the identity.
    friend bool operator==(const UpdateManifest&, const UpdateManifest&) = default;
};

struct DownloadProgress {
    struct Downloading {
        friend bool operator==(const Downloading&, const Downloading&) = default;
    };
    struct Extracting {
        double progress = 0;
        friend bool operator==(const Extracting&, const Extracting&) = default;
    };
    using Phase = std::variant<Downloading, Extracting>;

    std::uint64_t bytesDownloaded = 0;
    std::optional<std::uint64_t> totalBytes;
    Phase phase = Downloading{};

    // A fraction from 0 to 1 (NaN extraction progress comes back as NaN).
    double percentComplete() const;
    friend bool operator==(const DownloadProgress&, const DownloadProgress&) = default;
};

// An error of the system beneath, as the update framework reports it.
struct SystemError {
    std::string domain;
    std::int64_t code = 0;
    std::string localizedDescription;
    std::map<std::string, std::string> userInfo;
};

class UpdateError : public std::exception {
public:
    explicit UpdateError(std::string message, std::optional<SystemError> underlyingError = std::nullopt)
        : message_(std::move(message)), underlyingError_(std::move(underlyingError)) {}

    const std::string& message() const { return message_; }
    const std::optional<SystemError>& underlyingError() const { return underlyingError_; }

    // The localized description is the message; no reason, suggestion or help anchor.
    const std::string& localizedDescription() const { return message_; }
    std::optional<std::string> errorDescription() const { return message_; }
    std::optional<std::string> failureReason() const { return std::nullopt; }
    std::optional<std::string> recoverySuggestion() const { return std::nullopt; }
    std::optional<std::string> helpAnchor() const { return std::nullopt; }
    const char* what() const noexcept override { return message_.c_str(); }

    // Same message and underlying errors of the same domain and code; user info is ignored.
    friend bool operator==(const UpdateError& a, const UpdateError& b);

private:
    std::string message_;
    std::optional<SystemError> underlyingError_;
};

// Turns whatever a failed step raised into an UpdateError: an UpdateError unchanged, any other
// error as its description without an underlying error.
UpdateError updateErrorFrom(std::exception_ptr error);

class UpdateState {
public:
    enum class Kind { idle, checking, updateAvailable, downloading, ready, installing, completed, error };

    static UpdateState idle() { return UpdateState(Kind::idle); }
    static UpdateState checking() { return UpdateState(Kind::checking); }
    static UpdateState updateAvailable(UpdateManifest manifest);
    static UpdateState downloading(DownloadProgress progress);
    static UpdateState ready(UpdateManifest manifest);
    static UpdateState installing(UpdateManifest manifest);
    static UpdateState completed(std::optional<UpdateManifest> manifest, bool relaunched);
    static UpdateState error(UpdateError error);

    UpdateState() = default;  // idle
    Kind kind() const { return kind_; }
    // The manifest of updateAvailable, ready, installing and completed (when known).
    const std::optional<UpdateManifest>& manifest() const { return manifest_; }
    const std::optional<DownloadProgress>& downloadProgress() const { return progress_; }
    const std::optional<UpdateError>& updateError() const { return error_; }
    bool relaunched() const { return relaunched_; }

    friend bool operator==(const UpdateState&, const UpdateState&) = default;

private:
    explicit UpdateState(Kind kind) : kind_(kind) {}

    Kind kind_ = Kind::idle;
    std::optional<UpdateManifest> manifest_;
    std::optional<DownloadProgress> progress_;
    std::optional<UpdateError> error_;
    bool relaunched_ = false;
};

}  // namespace updatekit
