#pragma once

// A snapshot of the hotkey manager's registrations, coded as JSON for diagnostics.

#include "HotkeyKit/Hotkey.h"
#include "HotkeyKit/HotkeyManager.h"
#include "Platform/Json.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace hotkeykit {

struct HotkeyManager::DebugInfo {
    std::int64_t registeredShortcutsCount = 0;
    // Identifier to hotkey.
    std::map<std::string, Hotkey> registeredShortcuts;
    // Derived from the count; the manager's own flag is not read.
    bool isMonitoring = false;
    // The snapshot does not ask the system.
    bool hasAccessibilityPermissions = true;
    std::optional<std::string> lastError;

    friend bool operator==(const DebugInfo& a, const DebugInfo& b);
};

// {"registeredShortcutsCount":1,"registeredShortcuts":{"id":{hotkey}},"isMonitoring":true,
//  "hasAccessibilityPermissions":true} with "lastError" only when present.
platform::json::Json encodeDebugInfo(const HotkeyManager::DebugInfo& info);
// The first four keys are required; "lastError" may be absent or null.
HotkeyManager::DebugInfo decodeDebugInfo(const platform::json::Json& value,
                                         const platform::json::Path& path = {});

}  // namespace hotkeykit
