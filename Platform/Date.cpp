/*
 * Converts Date values, which count nanoseconds since the Unix epoch, to and from ISO-8601 text,
 * and to a local calendar day. Parsing reads the fixed-width yyyy-MM-ddTHH:mm:ss core in one
 * place, parseDateTime. It then applies a Z or a ±hh:mm offset and scales the result to
 * nanoseconds with an overflow check.
 */
#include "Platform/Date.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace platform {

std::int64_t Date::wholeSeconds() const {
    // Division truncates toward zero, so a negative time with a remainder is pulled down by one:
    // -1,500,000,000 ns gives -1, then -2.
    auto seconds = nanosSinceEpoch / 1'000'000'000LL;
    if (nanosSinceEpoch % 1'000'000'000LL < 0) --seconds;
    return seconds;
}

std::string iso8601String(Date date) {
    using namespace std::chrono;
    sys_seconds point{seconds{date.wholeSeconds()}};
    // Flooring to whole days and subtracting keeps the time of day between 0 and 24 hours, even
    // for moments before 1970.
    auto day = floor<days>(point);
    year_month_day ymd{day};
    hh_mm_ss time{point - day};
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()), int(time.hours().count()), int(time.minutes().count()),
                  int(time.seconds().count()));
    return buffer;
}

namespace {

// Nothing when the moment lies outside what a nanosecond count holds (1677 to 2262).
std::optional<Date> dateFromSeconds(std::int64_t seconds) {
    std::int64_t nanos = 0;
    // An overflow of the int64 product is detected instead of wrapping around.
    if (__builtin_mul_overflow(seconds, 1'000'000'000LL, &nanos)) return std::nullopt;
    return Date{nanos};
}

// yyyy-MM-ddTHH:mm:ss, read as UTC, in seconds since the epoch.
std::optional<std::int64_t> parseDateTime(std::string_view text) {
    // Every separator must sit at its fixed place in the 19-character form.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':')
        return std::nullopt;
    auto number = [&](std::size_t at, std::size_t length) -> int {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) {
            // Any non-digit gives -1, which the range check below rejects.
            if (text[i] < '0' || text[i] > '9') return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    int y = number(0, 4), mo = number(5, 2), d = number(8, 2), h = number(11, 2), mi = number(14, 2),
        s = number(17, 2);
    // Upper bounds for month and day are left to ymd.ok(), which also rejects dates like February
    // 30; a seconds value of 60 is refused.
    if (y < 0 || mo < 1 || d < 1 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return std::nullopt;
    using namespace std::chrono;
    year_month_day ymd{year{y}, month{unsigned(mo)}, day{unsigned(d)}};
    if (!ymd.ok()) return std::nullopt;
    // The seconds at midnight of that day, plus the time of day.
    auto seconds = sys_days{ymd}.time_since_epoch() / std::chrono::seconds(1) + h * 3600LL + mi * 60LL + s;
    return seconds;
}

}  // namespace

std::optional<Date> parseIso8601(std::string_view text) {
    // The Z form is read as UTC with no adjustment.
    if (text.size() == 20 && text[19] == 'Z') {
        auto seconds = parseDateTime(text.substr(0, 19));
        return seconds ? dateFromSeconds(*seconds) : std::nullopt;
    }
    // An internet date-time may give its zone as a numeric offset instead of Z.
    if (text.size() != 25 || (text[19] != '+' && text[19] != '-') || text[22] != ':') return std::nullopt;
    auto twoDigits = [&](std::size_t at) -> int {
        if (text[at] < '0' || text[at] > '9' || text[at + 1] < '0' || text[at + 1] > '9') return -1;
        return (text[at] - '0') * 10 + (text[at + 1] - '0');
    };
    int hours = twoDigits(20);
    int minutes = twoDigits(23);
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59) return std::nullopt;
    auto local = parseDateTime(text.substr(0, 19));
    if (!local) return std::nullopt;
    // The offset is subtracted to reach UTC: 12:00:00+01:00 becomes 11:00:00Z, and with a minus
    // sign 12:00:00-02:00 becomes 14:00:00Z.
    std::int64_t offset = (hours * 3600LL + minutes * 60LL) * (text[19] == '+' ? 1 : -1);
    return dateFromSeconds(*local - offset);
}

std::string localDayString(Date date) {
    // Uses the process's time-zone setting, so the same Date can give different days on different
    // machines.
    std::time_t seconds = std::time_t(date.wholeSeconds());
    std::tm local{};
    localtime_r(&seconds, &local);
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &local);
    return buffer;
}

}  // namespace platform
