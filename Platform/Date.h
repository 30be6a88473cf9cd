#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A moment in wall time, nanoseconds since 1970-01-01T00:00:00Z.
struct Date {
    std::int64_t nanosSinceEpoch = 0;

    static Date fromSeconds(std::int64_t seconds) { return Date{seconds * 1'000'000'000LL}; }
    std::int64_t wholeSeconds() const;  // rounded down
    friend auto operator<=>(const Date&, const Date&) = default;
};

// ISO-8601 in whole seconds with a trailing Z: 2026-03-01T12:00:00Z.
std::string iso8601String(Date date);
// Reads that form, or the same with a numeric zone offset (+01:00); nothing for anything
// else, fractions of a second included.
std::optional<Date> parseIso8601(std::string_view text);
// The local calendar day as yyyy-MM-dd.
std::string localDayString(Date date);

}  // namespace platform
