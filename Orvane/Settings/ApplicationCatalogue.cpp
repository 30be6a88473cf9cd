/*
 * Builds the application list the exclusion sheet offers, filters it by search text and sets the
 * order Save returns. loadInstalledApps merges the workspace's installed and running applications
 * by identifier and sorts them with a case-insensitive locale collation. filteredApps and
 * savedSelection then work on that list alone, without touching any widget.
 */
#include "Orvane/Settings/ApplicationCatalogue.h"

#include <QCollator>
#include <QString>

#include <algorithm>
#include <unordered_set>

namespace orvane::settings {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

bool nameOrderedBefore(const std::string& a, const std::string& b) {
    // A new collator is made on each call, so it follows the current locale. Being
    // case-insensitive, it finds "Mail" and "mail" equal, and neither orders before the other.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator.compare(q(a), q(b)) < 0;
}

std::vector<InstalledAppItem> loadInstalledApps(const platform::Workspace& workspace) {
    std::vector<InstalledAppItem> items;
    std::unordered_set<std::string> found;
    for (const auto& app : workspace.installedApplications()) {
        // The set drops entries without an identifier and keeps only the first of a duplicate,
        // because insert's second is false for an identifier already seen.
        if (app.bundleIdentifier.empty() || !found.insert(app.bundleIdentifier).second) continue;
        items.push_back({app.bundleIdentifier, app.name});
    }
    for (const auto& app : workspace.runningApplications()) {
        // This shares the set with the installed pass, so a running application that was already
        // found installed is skipped.
        if (app.bundleIdentifier.empty() || !found.insert(app.bundleIdentifier).second) continue;
        items.push_back({app.bundleIdentifier, app.localizedName.empty() ? app.bundleIdentifier : app.localizedName});
    }
    // One collator for the whole sort: making one per comparison costs more than the sort.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The sort is stable, so names the collator finds equal keep their merge order, with installed
    // before running.
    std::stable_sort(items.begin(), items.end(), [&](const InstalledAppItem& a, const InstalledAppItem& b) {
        return collator.compare(q(a.name), q(b.name)) < 0;
    });
    return items;
}

std::vector<InstalledAppItem> filteredApps(const std::vector<InstalledAppItem>& apps, const std::string& searchText) {
    // This returns a copy of the whole list. A single space is not empty, so it matches only names
    // or identifiers that contain a space.
    if (searchText.empty()) return apps;
    QString needle = q(searchText);
    std::vector<InstalledAppItem> result;
    for (const auto& app : apps) {
        if (q(app.name).contains(needle, Qt::CaseInsensitive) || q(app.bundleID).contains(needle, Qt::CaseInsensitive)) {
            result.push_back(app);
        }
    }
    return result;
}

std::vector<std::string> savedSelection(const std::vector<InstalledAppItem>& apps, const std::set<std::string>& selected) {
    std::vector<std::string> result;
    std::unordered_set<std::string> listed;
    for (const auto& app : apps) {
        // Example: with apps A, B, C and selected {C, X}, this pass yields C and the next adds X.
        // Here listed keeps a repeated identifier in apps from being returned twice.
        if (selected.count(app.bundleID) && listed.insert(app.bundleID).second) result.push_back(app.bundleID);
    }
    for (const auto& id : selected) {
        if (!listed.count(id)) result.push_back(id);
    }
    return result;
}

}  // namespace orvane::settings
