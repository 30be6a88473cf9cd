#pragma once

// The back end that does the update work for a StandardUpdateCoordinator. Every requirement
// answers through its completion, later or at once, on the coordinator's thread; a
// requirement that can fail hands over the error it raised instead of a value.

#include "UpdateKit/UpdateTypes.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace updatekit {

// A value, or the error a step raised.
template <typename T>
class Result {
public:
    static Result success(T value) { return Result(std::move(value), nullptr); }
    static Result failure(std::exception_ptr error) { return Result(std::nullopt, std::move(error)); }

    bool succeeded() const { return !error_; }
    const T& value() const { return *value_; }
    const std::exception_ptr& error() const { return error_; }

private:
    Result(std::optional<T> value, std::exception_ptr error) : value_(std::move(value)), error_(std::move(error)) {}

    std::optional<T> value_;
    std::exception_ptr error_;
};

// Whether the back end checked the downloaded update's signature against the publisher's key.
enum class SignatureCheck { verified, notChecked };

class UpdateEngine {
public:
    using Done = std::function<void()>;
    using CheckCompletion = std::function<void(Result<std::optional<UpdateManifest>>)>;
    using ProgressHandler = std::function<void(const DownloadProgress&)>;
    // Ends the download stream: an error, or how the download's signature stands.
    using DownloadEnd = std::function<void(Result<SignatureCheck>)>;
    // The flag: the application was relaunched.
    using InstallCompletion = std::function<void(Result<bool>)>;

    virtual ~UpdateEngine() = default;

    virtual void checkForUpdates(bool silent, CheckCompletion completion) = 0;
    // Starts the download and returns at once; progress values follow, then exactly one end.
    virtual void downloadUpdate(const UpdateManifest& manifest, ProgressHandler onProgress, DownloadEnd onEnd) = 0;
    virtual void installUpdate(const UpdateManifest& manifest, InstallCompletion completion) = 0;
    virtual void skipVersion(const std::string& version, Done done) = 0;
    virtual void resetSkippedVersion(Done done) = 0;
    virtual void remindMeLater(Done done) = 0;
    virtual void cancelDownload(Done done) = 0;
    virtual void updateConfiguration(const UpdateConfiguration& configuration, Done done) = 0;
    virtual void cleanup(Done done) = 0;
};

}  // namespace updatekit
