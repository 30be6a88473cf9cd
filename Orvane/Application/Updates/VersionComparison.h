#pragma once

#include <string_view>

namespace orvane {

// Orders two version texts: negative when `a` is older than `b`, zero when they name the same
// version, positive when `a` is newer. Runs of digits compare as numbers (any length), runs of
// letters compare case-insensitively and mark a pre-release ("1.0b2" is older than "1.0");
// every other character only separates. Missing trailing numbers count as zero, so "1.2"
// and "1.2.0" are the same version.
int compareVersions(std::string_view a, std::string_view b);

}  // namespace orvane
