#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Unicode text helpers over ICU. Every function takes and returns UTF-8; invalid UTF-8 is
// read with U+FFFD in place of each bad sequence and never fails.
namespace platform::text {

// Full Unicode lower-casing, locale independent ("İ" becomes "i̇", "ẞ" becomes "ß").
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);

// Trims Unicode spaces (general category Zs) and tab from both ends.
std::string trimmingWhitespace(std::string_view text);
// Trims those and the line and paragraph separators (U+000A-U+000D, U+0085, U+2028, U+2029).
std::string trimmingWhitespaceAndNewlines(std::string_view text);

// Compares as a person reading the current locale would, ignoring case: <0, 0 or >0.
int localizedCaseInsensitiveCompare(std::string_view a, std::string_view b);
// Case-insensitive containment in the current locale's sense of case.
bool localizedCaseInsensitiveContains(std::string_view text, std::string_view part);

// User-perceived characters (extended grapheme clusters).
std::size_t graphemeCount(std::string_view text);
// The first user-perceived character; empty for empty text.
std::string firstGrapheme(std::string_view text);

bool isValidUtf8(std::string_view text);

}  // namespace platform::text
