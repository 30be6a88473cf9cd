/*
 * Maps the platform's login-item status onto the app's launch-at-login status and changes
 * registration only when the requested state differs from what the service reports. Neither
 * function keeps state, so each call reads the service again.
 */
#include "Orvane/Application/LaunchAtLoginManager.h"

namespace orvane {

LaunchAtLoginStatus launchAtLoginStatus(platform::LoginItemStatus status) {
    switch (status) {
        case platform::LoginItemStatus::notRegistered: return LaunchAtLoginStatus::disabled;
        case platform::LoginItemStatus::enabled: return LaunchAtLoginStatus::enabled;
        case platform::LoginItemStatus::requiresApproval: return LaunchAtLoginStatus::requiresApproval;
        case platform::LoginItemStatus::notFound: return LaunchAtLoginStatus::notFound;
    }
    return LaunchAtLoginStatus::disabled;  // a value the system added later
}

LaunchAtLoginStatus LaunchAtLoginManager::status() const { return launchAtLoginStatus(service_.status()); }

std::optional<platform::LoginItemError> LaunchAtLoginManager::setEnabled(bool enabled) {
    auto current = service_.status();
    if (enabled) {
        if (current == platform::LoginItemStatus::enabled) return std::nullopt;
        return service_.registerItem();
    }
    // Turning off unregisters from every state except notRegistered, so a pending approval or an
    // item the service cannot find is also withdrawn. Turning on while approval is pending calls
    // registerItem again.
    switch (current) {
        case platform::LoginItemStatus::enabled:
        case platform::LoginItemStatus::requiresApproval:
        case platform::LoginItemStatus::notFound:
            return service_.unregisterItem();
        case platform::LoginItemStatus::notRegistered:
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace orvane
