/*
 * Finds the conflicts a candidate hotkey has in three sources: the registry's current
 * registrations, a fixed table of shortcuts the Linux desktops reserve, and a fixed table of
 * shortcuts common applications use. Both tables are function-local statics. Each is built on its
 * first call and returned by reference after that. Every lookup uses Hotkey's hash and equality,
 * which see only key and modifiers, so a candidate's behaviour never changes the result.
 * checkConflicts adds at most one entry per source and then orders the entries by severity.
 */
#include "HotkeyKit/ConflictDetection.h"

#include <algorithm>

namespace hotkeykit {

namespace {

// These modifier sets are shared by both tables; alt and controlAlt sit inside
// systemReservedShortcuts because only that table uses them.
const ModifierSet cmd = ModifierSet::command;
const ModifierSet cmdShift = ModifierSet::commandShift;
const ModifierSet ctrl = ModifierSet::control;
const ModifierSet ctrlShift{ModifierSet::control, ModifierSet::shift};

}  // namespace

// What the Linux desktops keep for themselves out of the box, GNOME's and KDE Plasma's default
// bindings together. Command stands for Super and Option for Alt, as the key grabs read them.
const std::unordered_map<Hotkey, std::string>& systemReservedShortcuts() {
    const ModifierSet alt = ModifierSet::option;
    const ModifierSet controlAlt{ModifierSet::control, ModifierSet::option};
    // Built once, on the first call, and kept for the life of the program, so the returned
    // reference stays valid. If two entries had the same key and modifiers, the map would keep
    // only the first. None of these do: Activities Overview and the workspace moves each appear
    // twice, but under different keys.
    static const std::unordered_map<Hotkey, std::string> table{
        {Hotkey(KeyCode::command, ModifierSet::empty), "Activities Overview"},
        {Hotkey(KeyCode::rightCommand, ModifierSet::empty), "Activities Overview"},
        {Hotkey(KeyCode::tab, alt), "Switch Applications"},
        {Hotkey(KeyCode::tab, cmd), "Switch Applications"},
        {Hotkey(KeyCode::grave, alt), "Switch Windows of an Application"},
        {Hotkey(KeyCode::f4, alt), "Close Window"},
        {Hotkey(KeyCode::f2, alt), "Run a Command"},
        {Hotkey(KeyCode::space, alt), "Window Menu"},
        {Hotkey(KeyCode::space, cmd), "Switch Input Source"},
        {Hotkey(KeyCode::forwardDelete, controlAlt), "Log Out"},
        {Hotkey(KeyCode::t, controlAlt), "Launch Terminal"},
        {Hotkey(KeyCode::l, cmd), "Lock Screen"},
        {Hotkey(KeyCode::d, cmd), "Show Desktop"},
        {Hotkey(KeyCode::leftArrow, controlAlt), "Switch to Workspace on the Left"},
        {Hotkey(KeyCode::rightArrow, controlAlt), "Switch to Workspace on the Right"},
        {Hotkey(KeyCode::upArrow, controlAlt), "Switch to Workspace Above"},
        {Hotkey(KeyCode::downArrow, controlAlt), "Switch to Workspace Below"},
        {Hotkey(KeyCode::pageUp, cmd), "Switch to Workspace Above"},
        {Hotkey(KeyCode::pageDown, cmd), "Switch to Workspace Below"},
        {Hotkey(KeyCode::pageUp, cmdShift), "Move Window One Workspace Up"},
        {Hotkey(KeyCode::pageDown, cmdShift), "Move Window One Workspace Down"},
        {Hotkey(KeyCode::upArrow, cmd), "Maximize Window"},
        {Hotkey(KeyCode::leftArrow, cmd), "View Split on Left"},
        {Hotkey(KeyCode::rightArrow, cmd), "View Split on Right"},
    };
    return table;
}

// Linux applications take these with Ctrl (Super belongs to the desktop).
const std::unordered_map<Hotkey, AppHotKeys::AppHotkey>& AppHotKeys::commonApplicationShortcuts() {
    using S = ConflictSeverity;
    // Each entry sets its own severity: editing shortcuts such as Ctrl+C are warnings, the rest
    // informational. None is blocking, so a common-application conflict never sorts ahead of a
    // registered or reserved one.
    static const std::unordered_map<Hotkey, AppHotkey> table{
        {Hotkey(KeyCode::z, ctrl), {"Most Apps", "Undo", S::warning}},
        {Hotkey(KeyCode::z, ctrlShift), {"Most Apps", "Redo", S::warning}},
        {Hotkey(KeyCode::x, ctrl), {"Most Apps", "Cut", S::warning}},
        {Hotkey(KeyCode::c, ctrl), {"Most Apps", "Copy", S::warning}},
        {Hotkey(KeyCode::v, ctrl), {"Most Apps", "Paste", S::warning}},
        {Hotkey(KeyCode::a, ctrl), {"Most Apps", "Select All", S::warning}},
        {Hotkey(KeyCode::s, ctrl), {"Most Apps", "Save", S::warning}},
        {Hotkey(KeyCode::s, ctrlShift), {"Most Apps", "Save As", S::informational}},
        {Hotkey(KeyCode::o, ctrl), {"Most Apps", "Open", S::warning}},
        {Hotkey(KeyCode::n, ctrl), {"Most Apps", "New", S::warning}},
        {Hotkey(KeyCode::p, ctrl), {"Most Apps", "Print", S::informational}},
        {Hotkey(KeyCode::f, ctrl), {"Most Apps", "Find", S::warning}},
        {Hotkey(KeyCode::g, ctrl), {"Most Apps", "Find Next", S::informational}},
        {Hotkey(KeyCode::g, ctrlShift), {"Most Apps", "Find Previous", S::informational}},
        {Hotkey(KeyCode::t, ctrl), {"Web Browsers", "New Tab", S::informational}},
        {Hotkey(KeyCode::r, ctrl), {"Web Browsers", "Reload", S::informational}},
        {Hotkey(KeyCode::l, ctrl), {"Web Browsers", "Location Bar", S::informational}},
        {Hotkey(KeyCode::b, ctrl), {"Xcode/IDEs", "Build", S::informational}},
        {Hotkey(KeyCode::slash, ctrl), {"Xcode/IDEs", "Comment", S::informational}},
        {Hotkey(KeyCode::k, ctrl), {"Slack/Teams", "Quick Switcher", S::informational}},
    };
    return table;
}

std::vector<HotkeyConflict> ConflictResolver::checkConflicts(const Hotkey& hotkey) const {
    std::vector<HotkeyConflict> conflicts;
    // A registration under any identifier is blocking and names that identifier, e.g. "Already
    // registered as 'app.action'".
    if (auto registration = registry_.registration(hotkey)) {
        const auto& identifier = registration->identifier.value;
        conflicts.emplace_back(hotkey, ConflictType::application(identifier), ConflictSeverity::blocking,
                               "Already registered as '" + identifier + "'");
    }
    const auto& system = systemReservedShortcuts();
    // Reserved shortcuts are always blocking, and the table's text is the message: Super+L gives
    // "Lock Screen".
    if (auto it = system.find(hotkey); it != system.end())
        conflicts.emplace_back(hotkey, ConflictType::system(), ConflictSeverity::blocking, it->second);
    const auto& common = AppHotKeys::commonApplicationShortcuts();
    // Takes severity and text from the entry and names the application group, such as "Web
    // Browsers" for Ctrl+T.
    if (auto it = common.find(hotkey); it != common.end())
        conflicts.emplace_back(hotkey, ConflictType::commonApplication(it->second.appName), it->second.severity,
                               it->second.description);
    // The sort is stable, so conflicts of equal severity keep the order they were added in; this
    // relies on blocking comparing lowest. A registered Super+L yields the registry entry and then
    // "Lock Screen", both blocking, in that order.
    std::stable_sort(conflicts.begin(), conflicts.end(),
                     [](const HotkeyConflict& a, const HotkeyConflict& b) { return a.severity < b.severity; });
    return conflicts;
}

}  // namespace hotkeykit
