/*
 * Declares the observer the coordinator reports to, and a no-op implementation for callers that
 * want no reports. In StandardUpdateCoordinator, updateFailed receives the same error that is
 * stored as the last error and carried by the error state.
 */
#pragma once

#include "UpdateKit/UpdateTypes.h"

namespace updatekit {

// Observer of a coordinator's update cycle. Called on the coordinator's thread, synchronously.
class UpdateHooks {
public:
    virtual ~UpdateHooks() = default;
    // In the coordinator, manual is the negation of the silent flag given to checkForUpdates.
    virtual void updateCheckStarted(bool manual) = 0;
    virtual void updateAvailable(const UpdateManifest& manifest) = 0;
    virtual void updateDownloadStarted(const UpdateManifest& manifest) = 0;
    virtual void updateDownloadProgress(const DownloadProgress& progress) = 0;
    virtual void updateReadyToInstall(const UpdateManifest& manifest) = 0;
    // relaunched is the engine's install result, also kept in the completed state.
    virtual void updateInstalled(const UpdateManifest& manifest, bool relaunched) = 0;
    // Sent on each finished skip, whether or not the skipped version was the one in hand.
    virtual void updateSkipped(const std::string& version) = 0;
    virtual void updateFailed(const UpdateError& error) = 0;
    virtual void updateNoUpdateAvailable() = 0;
};

// For a caller that wants no reports.
struct NoopUpdateHooks final : UpdateHooks {
    void updateCheckStarted(bool) override {}
    void updateAvailable(const UpdateManifest&) override {}
    void updateDownloadStarted(const UpdateManifest&) override {}
    void updateDownloadProgress(const DownloadProgress&) override {}
    void updateReadyToInstall(const UpdateManifest&) override {}
    void updateInstalled(const UpdateManifest&, bool) override {}
    void updateSkipped(const std::string&) override {}
    void updateFailed(const UpdateError&) override {}
    void updateNoUpdateAvailable() override {}
};

}  // namespace updatekit
