/*
 * Decides whether a behaviour is active in a given application, and codes an app scope to and from
 * JSON and into a hash. The mode picks the test in applies and the identifier list is its only
 * data. normalizedBundleIdentifiers cleans a list before it is stored, while decode keeps the list
 * exactly as read.
 */
#include "Orvane/Configuration/AppScope.h"

#include "Orvane/Configuration/Coding.h"
#include "Platform/Text.h"

#include <algorithm>
#include <unordered_set>

namespace orvane {

using platform::json::Json;
using platform::json::Path;

namespace {
// Linear scan with exact, case-sensitive comparison; an empty list contains nothing.
bool listContains(const std::vector<std::string>& list, std::string_view identifier) {
    return std::find(list.begin(), list.end(), identifier) != list.end();
}
}  // namespace

bool AppScope::applies(std::optional<std::string_view> bundleIdentifier) const noexcept {
    switch (mode) {
        case AppScopeMode::allApps: return true;
        case AppScopeMode::excludeListedApps:
            // An application without identifier cannot be on the list, so an excluding scope
            // admits it.
            return !bundleIdentifier || !listContains(bundleIdentifiers, *bundleIdentifier);
        case AppScopeMode::includeOnlyListedApps:
            // An including scope, by contrast, rejects an application without identifier.
            return bundleIdentifier && listContains(bundleIdentifiers, *bundleIdentifier);
    }
    // Reached only for a mode value outside the three cases, which then applies nowhere.
    return false;
}

std::vector<std::string> AppScope::normalizedBundleIdentifiers(const std::vector<std::string>& identifiers) {
    std::vector<std::string> result;
    std::unordered_set<std::string> seen;
    for (const auto& identifier : identifiers) {
        auto trimmed = platform::text::trimmingWhitespaceAndNewlines(identifier);
        // Duplicates are judged on the trimmed text, so " com.a" and "com.a" leave one entry.
        if (trimmed.empty() || !seen.insert(trimmed).second) continue;
        result.push_back(std::move(trimmed));
    }
    return result;
}

Json AppScope::encode() const {
    Json object = Json::object();
    object["mode"] = encodeRawValue(mode);
    object["bundleIdentifiers"] = coding::encodeList(bundleIdentifiers, [](const std::string& id) { return Json(id); });
    return object;
}

AppScope AppScope::decode(const Json& value, const Path& path) {
    platform::json::requireObject(value, path);
    AppScope scope;
    scope.mode = coding::required(value, "mode", path, decodeRawValue<AppScopeMode>);
    scope.bundleIdentifiers = coding::required(value, "bundleIdentifiers", path, [](const Json& list, const Path& at) {
        return coding::decodeList(list, at, platform::json::readString);
    });
    return scope;
}

void hashAppend(Hasher& hasher, const AppScope& scope) {
    hasher.add(rawValue(scope.mode));
    // The count goes in before the entries so that list boundaries are part of the hash.
    hasher.add(std::uint64_t(scope.bundleIdentifiers.size()));
    for (const auto& identifier : scope.bundleIdentifiers) hasher.add(identifier);
}

}  // namespace orvane
