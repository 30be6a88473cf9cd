#pragma once

// The applications a behaviour can be switched off in: every installed application the
// workspace lists, plus the running ones it could not find installed, sorted by name. The
// search and the save order of the exclusion sheet live here too, apart from any widget.

#include "Platform/Workspace.h"

#include <set>
#include <string>
#include <vector>

namespace orvane::settings {

struct InstalledAppItem {
    std::string bundleID;  // the identity: the desktop-file id on Linux
    std::string name;
    // Equal by identifier alone, whatever the names.
    friend bool operator==(const InstalledAppItem& a, const InstalledAppItem& b) { return a.bundleID == b.bundleID; }
};

// One scan of the workspace.
// - Installed applications come first, in the workspace's order; the first entry of an
//   identifier wins. The workspace lists the user's own folders before the system's, so a
//   user copy hides the system one.
// - A running application is taken only when it has an identifier that no installed one has;
//   it is named by its running name, or by its identifier when it has none.
// - The result is sorted by name, case-insensitively in the current locale; the sort is stable.
std::vector<InstalledAppItem> loadInstalledApps(const platform::Workspace& workspace);

// Less when `a` sorts before `b`: the locale's case-insensitive order, so an empty name comes
// before every other.
bool nameOrderedBefore(const std::string& a, const std::string& b);

// The rows a search shows: all of them for an empty text (a blank is text, and is searched
// for), else those whose name or identifier contains the text, case ignored.
std::vector<InstalledAppItem> filteredApps(const std::vector<InstalledAppItem>& apps, const std::string& searchText);

// What Save hands back: the selected applications in the list's order (the whole list, not the
// filtered one), then the selected identifiers the list does not hold, each once.
std::vector<std::string> savedSelection(const std::vector<InstalledAppItem>& apps, const std::set<std::string>& selected);

}  // namespace orvane::settings
