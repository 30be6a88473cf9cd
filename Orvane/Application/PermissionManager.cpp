/*
 * Mirrors two permission flags from the access-trust service into observables and runs delayed
 * work on the main loop. Each delayed item is tracked by its token in pending_: sleepFor adds it
 * and the item removes it when it runs. The destructor cancels whatever is still pending, so no
 * item runs after the manager is gone.
 */
#include "Orvane/Application/PermissionManager.h"

namespace orvane {

PermissionManager::PermissionManager(platform::AccessTrust& trust, platform::Workspace& workspace,
                                     platform::MainLoop& loop)
    : trust_(trust), workspace_(workspace), loop_(loop) {}

PermissionManager::~PermissionManager() {
    // Only items that have not run yet are still in the set, since each one erases its own token
    // first.
    for (auto token : pending_) loop_.cancel(platform::MainLoop::Token{token});
}

void PermissionManager::refresh() {
    hasAccessibility_.set(trust_.isTrustedToPostEvents());
    hasInputMonitoring_.set(trust_.canReadKeyboardDevices());
}

void PermissionManager::requestAccessibility() {
    trust_.promptForPostingTrust();
    if (promptStandIn_ && !trust_.isTrustedToPostEvents()) promptStandIn_();
    refreshAfterDelay();
}

void PermissionManager::refreshAfterDelay(std::function<void()> done) {
    sleepFor(kDelayedRefresh, [this, done = std::move(done)] {
        refresh();
        if (done) done();
    });
}

void PermissionManager::sleepFor(platform::Nanoseconds delay, std::function<void()> then) {
    // The token is known only after scheduling; the item removes its own entry when it runs.
    auto slot = std::make_shared<std::uint64_t>(0);
    auto token = loop_.postAfter(delay, [this, slot, then = std::move(then)] {
        pending_.erase(*slot);
        then();
    });
    *slot = token.value;
    pending_.insert(token.value);
}

void PermissionManager::openAccessibilitySettings() {
    if (settingsStandIn_) return settingsStandIn_();
    workspace_.openAddress(kAccessibilitySettingsAddress);
}

void PermissionManager::openInputMonitoringSettings() {
    if (settingsStandIn_) return settingsStandIn_();
    workspace_.openAddress(kInputMonitoringSettingsAddress);
}

}  // namespace orvane
