#pragma once

#include "Platform/LoginItems.h"

#include <optional>

namespace orvane {

enum class LaunchAtLoginStatus { enabled, disabled, requiresApproval, notFound };

// Launch at login of the main application. Keeps no status of its own: every read asks the
// login-item service.
class LaunchAtLoginManager {
public:
    explicit LaunchAtLoginManager(platform::LoginItems& service) : service_(service) {}

    LaunchAtLoginStatus status() const;
    // Asking for the state that already holds makes no call and cannot fail. Otherwise the
    // service's error, if it reports one.
    [[nodiscard]] std::optional<platform::LoginItemError> setEnabled(bool enabled);

private:
    platform::LoginItems& service_;
};

LaunchAtLoginStatus launchAtLoginStatus(platform::LoginItemStatus status);

}  // namespace orvane
