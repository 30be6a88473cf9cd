#pragma once

// Which conflicts a candidate hotkey has: with a hotkey registered in this process, with a
// shortcut the system reserves, or with one that common applications use.

#include "HotkeyKit/HotkeyConflict.h"
#include "HotkeyKit/HotkeyRegistry.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace hotkeykit {

namespace AppHotKeys {

struct AppHotkey {
    std::string appName;
    std::string description;
    ConflictSeverity severity = ConflictSeverity::warning;
};

// Shortcuts that common applications use, keyed by key and modifiers.
const std::unordered_map<Hotkey, AppHotkey>& commonApplicationShortcuts();

}  // namespace AppHotKeys

// Shortcuts the system keeps for itself, keyed by key and modifiers, with their text.
const std::unordered_map<Hotkey, std::string>& systemReservedShortcuts();

class ConflictResolver {
public:
    // Holds the registry for its lifetime; it must outlive the resolver.
    explicit ConflictResolver(const HotkeyRegistry& registry) : registry_(registry) {}

    // Registered elsewhere, then system, then common applications, stably sorted by
    // severity (blocking first). The hotkey's behaviour plays no part.
    std::vector<HotkeyConflict> checkConflicts(const Hotkey& hotkey) const;

private:
    const HotkeyRegistry& registry_;
};

}  // namespace hotkeykit
