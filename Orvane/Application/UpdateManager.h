#pragma once

#include "Orvane/Application/Observable.h"
#include "Platform/Clock.h"
#include "Platform/Date.h"
#include "Platform/MainLoop.h"
#include "Platform/SoftwareUpdater.h"
#include "UpdateKit/UpdateTypes.h"

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The application's update service over the software-update framework. It never downloads or
// installs anything itself: a check the user asked for hands the cycle to the framework's own
// interface. While automatic checks are on it probes in the background at once and then every
// six hours. One instance lives for the whole process; it starts the updater when made.
class OrvaneUpdateManager final : public platform::SoftwareUpdaterDelegate {
public:
    static constexpr platform::Nanoseconds kProactiveCheckInterval = std::chrono::hours(6);
    static constexpr const char* kUnavailableMessage = "Update check is currently unavailable.";

    // `feedAddress` is the build's update feed (https, ending in "/appcast.xml"), empty when the
    // build has none; the updater asks for it at every check.
    OrvaneUpdateManager(platform::SoftwareUpdater& updater, platform::MainLoop& loop, std::string feedAddress = {});
    ~OrvaneUpdateManager() override;
    OrvaneUpdateManager(const OrvaneUpdateManager&) = delete;
    OrvaneUpdateManager& operator=(const OrvaneUpdateManager&) = delete;

    const Observable<updatekit::UpdateState>& state() const { return state_; }
    const Observable<std::optional<updatekit::UpdateError>>& lastError() const { return lastError_; }
    const Observable<std::optional<platform::Date>>& lastCheckDate() const { return lastCheckDate_; }
    const Observable<bool>& isInitialized() const { return isInitialized_; }
    // Its can-check flag and automatic-check setting; change the setting only through
    // setAutomaticChecksEnabled().
    const platform::SoftwareUpdater& updater() const { return updater_; }
    bool hasProactiveCheckTimer() const { return bool(timer_); }

    // Starts the updater once; a failed start is tried again by the next call.
    void start();
    void checkForUpdates();
    void setAutomaticChecksEnabled(bool enabled);
    // "Never", or the last check's date in the medium date and short time style.
    std::string lastCheckDescription() const;

    std::string feedAddress() override;
    void foundValidUpdate(const platform::UpdateFeedItem& item) override;
    void finishedUpdateCycle(const std::optional<platform::UpdaterError>& error) override;

    static updatekit::UpdateManifest makeManifest(const platform::UpdateFeedItem& item);
    // A whole decimal integer with an optional sign, fitting 64 bits; anything else is 0.
    static std::int64_t buildNumberFromInternalVersion(std::string_view text);

private:
    void scheduleProactiveChecks();
    void probeForUpdates();
    void cancelTimer();
    platform::Date now() const;

    platform::SoftwareUpdater& updater_;
    platform::MainLoop& loop_;
    std::string feedAddress_;
    Observable<updatekit::UpdateState> state_;
    Observable<std::optional<updatekit::UpdateError>> lastError_;
    Observable<std::optional<platform::Date>> lastCheckDate_;
    Observable<bool> isInitialized_{false};
    platform::MainLoop::Token timer_;
};

// Medium date style and short time style in the user's locale and time zone.
std::string mediumDateShortTimeText(platform::Date date);

}  // namespace orvane
