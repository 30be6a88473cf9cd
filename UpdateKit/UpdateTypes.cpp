/*
 * Implements the out-of-line parts of the update value types: channel names both ways, a
 * manifest's identity string, a download's completion fraction, error equality and conversion from
 * a raised exception, and the UpdateState factories, each of which sets its kind and only its own
 * payload.
 */
#include "UpdateKit/UpdateTypes.h"

#include <algorithm>
#include <cmath>

namespace updatekit {

std::string_view rawValue(UpdateChannel channel) {
    switch (channel) {
        case UpdateChannel::stable: return "stable";
        case UpdateChannel::beta: return "beta";
        case UpdateChannel::alpha: return "alpha";
        case UpdateChannel::nightly: return "nightly";
    }
    // Reached only for a value outside the four channels.
    return "stable";
}

// A linear search of kAllUpdateChannels; an unknown name such as "Beta" gives nullopt.
std::optional<UpdateChannel> updateChannelFromRawValue(std::string_view raw) {
    for (UpdateChannel channel : kAllUpdateChannels) {
        if (rawValue(channel) == raw) return channel;
    }
    return std::nullopt;
}

// Example: version "2.1" with build 7 gives "2.1-7".
std::string UpdateManifest::id() const { return version + "-" + std::to_string(buildNumber); }

// During extraction the byte counts are ignored and the phase's own progress is clamped to 0
// through 1, with NaN passing through. Otherwise an unknown or zero total gives 0, 50 of 200 bytes
// gives 0.25, and 300 of 200 is capped at 1.
double DownloadProgress::percentComplete() const {
    if (const auto* extracting = std::get_if<Extracting>(&phase)) {
        if (std::isnan(extracting->progress)) return extracting->progress;
        return std::clamp(extracting->progress, 0.0, 1.0);
    }
    if (!totalBytes || *totalBytes == 0) return 0;
    return std::min(double(bytesDownloaded) / double(*totalBytes), 1.0);
}

// Messages first, then whether both have an underlying error; of those, only domain and code are
// compared.
bool operator==(const UpdateError& a, const UpdateError& b) {
    if (a.message_ != b.message_) return false;
    if (a.underlyingError_.has_value() != b.underlyingError_.has_value()) return false;
    if (!a.underlyingError_) return true;
    return a.underlyingError_->domain == b.underlyingError_->domain &&
           a.underlyingError_->code == b.underlyingError_->code;
}

// A null pointer skips the rethrow; it and any exception not derived from std::exception get the
// generic message.
UpdateError updateErrorFrom(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const UpdateError& updateError) {
        return updateError;
    } catch (const std::exception& other) {
        return UpdateError(other.what());
    } catch (...) {
    }
    return UpdateError("The operation couldn’t be completed.");
}

UpdateState UpdateState::updateAvailable(UpdateManifest manifest) {
    UpdateState state(Kind::updateAvailable);
    state.manifest_ = std::move(manifest);
    return state;
}

UpdateState UpdateState::downloading(DownloadProgress progress) {
    UpdateState state(Kind::downloading);
    state.progress_ = std::move(progress);
    return state;
}

UpdateState UpdateState::ready(UpdateManifest manifest) {
    UpdateState state(Kind::ready);
    state.manifest_ = std::move(manifest);
    return state;
}

UpdateState UpdateState::installing(UpdateManifest manifest) {
    UpdateState state(Kind::installing);
    state.manifest_ = std::move(manifest);
    return state;
}

UpdateState UpdateState::completed(std::optional<UpdateManifest> manifest, bool relaunched) {
    UpdateState state(Kind::completed);
    state.manifest_ = std::move(manifest);
    state.relaunched_ = relaunched;
    return state;
}

UpdateState UpdateState::error(UpdateError error) {
    UpdateState state(Kind::error);
    state.error_ = std::move(error);
    return state;
}

}  // namespace updatekit
