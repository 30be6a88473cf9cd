#pragma once

// A ready-made state machine for a whole update cycle. It does no update work itself: every
// step goes to the back end and every outcome to the hooks. Failures never reach the caller;
// they become the error state and the last error.
//
// Nothing is installed unless the back end reported that it checked the download's signature.

#include "UpdateKit/UpdateEngine.h"
#include "UpdateKit/UpdateHooks.h"
#include "UpdateKit/UpdateTypes.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace updatekit {

class StandardUpdateCoordinator {
public:
    using Done = std::function<void()>;
    using Now = std::function<Date()>;

    StandardUpdateCoordinator(std::shared_ptr<UpdateEngine> engine, std::shared_ptr<UpdateHooks> hooks,
                              Now now = [] { return std::chrono::system_clock::now(); });

    const UpdateState& state() const;
    const std::optional<UpdateError>& lastError() const;
    const std::optional<Date>& lastCheckDate() const;
    // The manifest in hand: the state's own, else the one the last successful check found.
    std::optional<UpdateManifest> availableUpdate() const;

    // Each operation calls `done` once it has finished, whether it went on or was ignored.
    void checkForUpdates(bool silent, Done done = {});
    void downloadUpdate(const UpdateManifest& manifest, Done done = {});
    void installUpdate(const UpdateManifest& manifest, Done done = {});
    void skipVersion(const std::string& version, Done done = {});
    void resetSkippedVersion(Done done = {});
    void remindMeLater(Done done = {});
    void cancelDownload(Done done = {});
    void updateConfiguration(const UpdateConfiguration& configuration, Done done = {});
    void cleanup(Done done = {});

    static constexpr const char* kUnverifiedDownloadMessage =
        "The downloaded update was discarded because its signature was not checked.";
    static constexpr const char* kUnverifiedInstallMessage =
        "The update cannot be installed because its signature has not been checked.";

private:
    struct Core;
    // The back end's pending completions hold it weakly: one that arrives after the
    // coordinator is gone only ends its operation.
    std::shared_ptr<Core> core_;
};

}  // namespace updatekit
