/*
 * Takes a diagnostic snapshot of the manager's registry and moves it to and from JSON. debugInfo
 * walks the registry's hotkeys back to their registrations. encodeDebugInfo writes the snapshot as
 * an object keyed by identifier, and decodeDebugInfo reads that object back member by member.
 * Equality compares every field, including each hotkey's behaviour.
 */
#include "HotkeyKit/HotkeyDebugSnapshot.h"

#include <cstdint>

namespace hotkeykit {

namespace json = platform::json;

bool operator==(const HotkeyManager::DebugInfo& a, const HotkeyManager::DebugInfo& b) {
    // Hotkey equality ignores the behaviour; a snapshot compares the whole stored value.
    auto sameShortcuts = [&] {
        // Both maps are std::map and so sorted by key. Once the sizes match, a lockstep walk
        // compares entries pairwise.
        if (a.registeredShortcuts.size() != b.registeredShortcuts.size()) return false;
        for (auto i = a.registeredShortcuts.begin(), j = b.registeredShortcuts.begin(); i != a.registeredShortcuts.end();
             ++i, ++j) {
            if (i->first != j->first || !(i->second == j->second) || !(i->second.behavior == j->second.behavior))
                return false;
        }
        return true;
    };
    return a.registeredShortcutsCount == b.registeredShortcutsCount && sameShortcuts() &&
           a.isMonitoring == b.isMonitoring && a.hasAccessibilityPermissions == b.hasAccessibilityPermissions &&
           a.lastError == b.lastError;
}

HotkeyManager::DebugInfo HotkeyManager::debugInfo() const {
    DebugInfo info;
    // The count comes from all hotkeys, but the map only gets those whose identifier and
    // registration are both found, so the count can exceed the map's size.
    auto hotkeys = registry_.hotkeys();
    info.registeredShortcutsCount = std::int64_t(hotkeys.size());
    for (const auto& hotkey : hotkeys) {
        auto identifier = registry_.identifier(hotkey);
        if (!identifier) continue;
        auto registration = registry_.registration(*identifier);
        if (!registration) continue;
        // Entries are keyed by the registration identifier's description; if two hotkeys share
        // one, insert_or_assign keeps the later.
        info.registeredShortcuts.insert_or_assign(registration->identifier.description(), hotkey);
    }
    // Monitoring is inferred: it is on whenever at least one hotkey is counted.
    info.isMonitoring = info.registeredShortcutsCount != 0;
    // These are fixed values: the snapshot neither asks the system for permissions nor records an
    // error.
    info.hasAccessibilityPermissions = true;
    info.lastError = std::nullopt;
    return info;
}

json::Json encodeDebugInfo(const HotkeyManager::DebugInfo& info) {
    json::Json shortcuts = json::Json::object();
    for (const auto& [identifier, hotkey] : info.registeredShortcuts) shortcuts[identifier] = encodeHotkey(hotkey);
    json::Json result = json::Json::object();
    result["registeredShortcutsCount"] = info.registeredShortcutsCount;
    result["registeredShortcuts"] = std::move(shortcuts);
    result["isMonitoring"] = info.isMonitoring;
    result["hasAccessibilityPermissions"] = info.hasAccessibilityPermissions;
    // An absent lastError leaves the key out entirely rather than writing null.
    if (info.lastError) result["lastError"] = *info.lastError;
    return result;
}

HotkeyManager::DebugInfo decodeDebugInfo(const json::Json& value, const json::Path& path) {
    json::requireObject(value, path);
    HotkeyManager::DebugInfo info;
    // Each read is handed the path of the member being read, built with path.key from the parent
    // path.
    info.registeredShortcutsCount = json::readInteger<std::int64_t>(
        json::requireMember(value, "registeredShortcutsCount", path), path.key("registeredShortcutsCount"));

    auto shortcutsPath = path.key("registeredShortcuts");
    const auto& shortcuts = json::requireObject(json::requireMember(value, "registeredShortcuts", path), shortcutsPath);
    for (const auto& [identifier, hotkey] : shortcuts.items())
        info.registeredShortcuts.insert_or_assign(identifier, decodeHotkey(hotkey, shortcutsPath.key(identifier)));

    info.isMonitoring = json::readBool(json::requireMember(value, "isMonitoring", path), path.key("isMonitoring"));
    info.hasAccessibilityPermissions = json::readBool(json::requireMember(value, "hasAccessibilityPermissions", path),
                                                      path.key("hasAccessibilityPermissions"));
    // lastError stays nullopt when optionalMember finds nothing.
    if (const auto* lastError = json::optionalMember(value, "lastError"))
        info.lastError = json::readString(*lastError, path.key("lastError"));
    return info;
}

}  // namespace hotkeykit
