#pragma once

// In which applications a behaviour is active, by bundle identifier.

#include "Orvane/Configuration/Hashing.h"
#include "Orvane/Configuration/RawValueEnum.h"
#include "Platform/Json.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

enum class AppScopeMode : std::uint8_t { allApps, excludeListedApps, includeOnlyListedApps };

template <>
struct RawValueCases<AppScopeMode> {
    static constexpr std::array<std::string_view, 3> names{"allApps", "excludeListedApps", "includeOnlyListedApps"};
};

struct AppScope {
    AppScopeMode mode = AppScopeMode::allApps;
    std::vector<std::string> bundleIdentifiers;

    // Whether the behaviour is active in the application `bundleIdentifier` (absent when the
    // frontmost process has none). Exact, case-sensitive comparison; allocates nothing.
    bool applies(std::optional<std::string_view> bundleIdentifier) const noexcept;
    bool matches(std::optional<std::string_view> bundleIdentifier) const noexcept {
        return applies(bundleIdentifier);
    }

    // Trimmed of white space and newlines, empty entries dropped, first occurrence of each
    // identifier kept, in input order.
    static std::vector<std::string> normalizedBundleIdentifiers(const std::vector<std::string>& identifiers);

    platform::json::Json encode() const;
    static AppScope decode(const platform::json::Json& value, const platform::json::Path& path = {});

    friend bool operator==(const AppScope&, const AppScope&) = default;
};

void hashAppend(Hasher& hasher, const AppScope& scope);

}  // namespace orvane

ORVANE_STD_HASH(orvane::AppScope);
