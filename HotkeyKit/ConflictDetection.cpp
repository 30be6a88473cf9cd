#include "HotkeyKit/ConflictDetection.h"

#include <algorithm>

namespace hotkeykit {

namespace {

const ModifierSet cmd = ModifierSet::command;
const ModifierSet cmdShift = ModifierSet::commandShift;

}  // namespace

const std::unordered_map<Hotkey, std::string>& systemReservedShortcuts() {
    static const std::unordered_map<Hotkey, std::string> table{
        {Hotkey(KeyCode::upArrow, ModifierSet::control), "Mission Control"},
        {Hotkey(KeyCode::downArrow, ModifierSet::control), "Application Windows"},
        {Hotkey(KeyCode::f11, ModifierSet::empty), "Show Desktop"},
        {Hotkey(KeyCode::space, cmd), "Spotlight Search"},
        {Hotkey(KeyCode::three, cmdShift), "Screenshot"},
        {Hotkey(KeyCode::four, cmdShift), "Screenshot Selection"},
        {Hotkey(KeyCode::five, cmdShift), "Screenshot Controls"},
        {Hotkey(KeyCode::q, cmd), "Quit Application"},
        {Hotkey(KeyCode::w, cmd), "Close Window"},
        {Hotkey(KeyCode::m, cmd), "Minimize Window"},
        {Hotkey(KeyCode::tab, cmd), "Switch Applications"},
        {Hotkey(KeyCode::grave, cmd), "Switch Windows"},
        {Hotkey(KeyCode::d, ModifierSet::commandOption), "Show/Hide Dock"},
        {Hotkey(KeyCode::escape, ModifierSet::commandOption), "Force Quit Applications"},
    };
    return table;
}

const std::unordered_map<Hotkey, AppHotKeys::AppHotkey>& AppHotKeys::commonApplicationShortcuts() {
    using S = ConflictSeverity;
    static const std::unordered_map<Hotkey, AppHotkey> table{
        {Hotkey(KeyCode::z, cmd), {"Most Apps", "Undo", S::warning}},
        {Hotkey(KeyCode::z, cmdShift), {"Most Apps", "Redo", S::warning}},
        {Hotkey(KeyCode::x, cmd), {"Most Apps", "Cut", S::warning}},
        {Hotkey(KeyCode::c, cmd), {"Most Apps", "Copy", S::warning}},
        {Hotkey(KeyCode::v, cmd), {"Most Apps", "Paste", S::warning}},
        {Hotkey(KeyCode::a, cmd), {"Most Apps", "Select All", S::warning}},
        {Hotkey(KeyCode::s, cmd), {"Most Apps", "Save", S::warning}},
        {Hotkey(KeyCode::s, cmdShift), {"Most Apps", "Save As", S::informational}},
        {Hotkey(KeyCode::o, cmd), {"Most Apps", "Open", S::warning}},
        {Hotkey(KeyCode::n, cmd), {"Most Apps", "New", S::warning}},
        {Hotkey(KeyCode::p, cmd), {"Most Apps", "Print", S::informational}},
        {Hotkey(KeyCode::f, cmd), {"Most Apps", "Find", S::warning}},
        {Hotkey(KeyCode::g, cmd), {"Most Apps", "Find Next", S::informational}},
        {Hotkey(KeyCode::g, cmdShift), {"Most Apps", "Find Previous", S::informational}},
        {Hotkey(KeyCode::t, cmd), {"Web Browsers", "New Tab", S::informational}},
        {Hotkey(KeyCode::r, cmd), {"Web Browsers", "Reload", S::informational}},
        {Hotkey(KeyCode::l, cmd), {"Web Browsers", "Location Bar", S::informational}},
        {Hotkey(KeyCode::b, cmd), {"Xcode/IDEs", "Build", S::informational}},
        {Hotkey(KeyCode::slash, cmd), {"Xcode/IDEs", "Comment", S::informational}},
        {Hotkey(KeyCode::k, cmd), {"Slack/Teams", "Quick Switcher", S::informational}},
    };
    return table;
}

std::vector<HotkeyConflict> ConflictResolver::checkConflicts(const Hotkey& hotkey) const {
    std::vector<HotkeyConflict> conflicts;
    if (auto registration = registry_.registration(hotkey)) {
        const auto& identifier = registration->identifier.value;
        conflicts.emplace_back(hotkey, ConflictType::application(identifier), ConflictSeverity::blocking,
                               "Already registered as '" + identifier + "'");
    }
    const auto& system = systemReservedShortcuts();
    if (auto it = system.find(hotkey); it != system.end())
        conflicts.emplace_back(hotkey, ConflictType::system(), ConflictSeverity::blocking, it->second);
    const auto& common = AppHotKeys::commonApplicationShortcuts();
    if (auto it = common.find(hotkey); it != common.end())
        conflicts.emplace_back(hotkey, ConflictType::commonApplication(it->second.appName), it->second.severity,
                               it->second.description);
    std::stable_sort(conflicts.begin(), conflicts.end(),
                     [](const HotkeyConflict& a, const HotkeyConflict& b) { return a.severity < b.severity; });
    return conflicts;
}

}  // namespace hotkeykit
