#pragma once

#include "Orvane/Application/Observable.h"
#include "Platform/AccessTrust.h"
#include "Platform/MainLoop.h"
#include "Platform/Workspace.h"

#include <functional>
#include <set>

namespace orvane {

// Whether the two input permissions are granted, re-read on request. It never polls: a grant
// made elsewhere shows at the next refresh.
class PermissionManager {
public:
    static constexpr const char* kAccessibilitySettingsAddress =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
    static constexpr const char* kInputMonitoringSettingsAddress =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent";
    static constexpr platform::Nanoseconds kDelayedRefresh = std::chrono::seconds(1);

    PermissionManager(platform::AccessTrust& trust, platform::Workspace& workspace, platform::MainLoop& loop);
    ~PermissionManager();
    PermissionManager(const PermissionManager&) = delete;
    PermissionManager& operator=(const PermissionManager&) = delete;

    // Both false until the first refresh().
    const Observable<bool>& hasAccessibility() const { return hasAccessibility_; }
    const Observable<bool>& hasInputMonitoring() const { return hasInputMonitoring_; }

    void refresh();
    // Asks the system for its prompt, or, where the application has put one in its place
    // (Linux has no such prompt), shows that while posting is not yet allowed; the flags are
    // re-read one second later, not now.
    void requestAccessibility();
    void setPromptStandIn(std::function<void()> prompt) { promptStandIn_ = std::move(prompt); }
    // Re-reads the flags after one second, then calls `done`.
    void refreshAfterDelay(std::function<void()> done = {});
    // Runs `then` after `delay` on the main loop, unless this manager is gone by then.
    void sleepFor(platform::Nanoseconds delay, std::function<void()> then);

    // Open the system's settings for each permission; where the application has put a help
    // page in their place (Linux has no such panes), that page instead.
    void openAccessibilitySettings();
    void openInputMonitoringSettings();
    void setSettingsStandIn(std::function<void()> open) { settingsStandIn_ = std::move(open); }

private:
    platform::AccessTrust& trust_;
    platform::Workspace& workspace_;
    platform::MainLoop& loop_;
    Observable<bool> hasAccessibility_{false};
    Observable<bool> hasInputMonitoring_{false};
    std::set<std::uint64_t> pending_;
    std::function<void()> settingsStandIn_;
    std::function<void()> promptStandIn_;
};

}  // namespace orvane
