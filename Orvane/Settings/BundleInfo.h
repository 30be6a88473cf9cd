#pragma once

// What the About tab reports about the application and the system it runs on, behind a seam
// so that tests fix both.

#include <optional>
#include <string>

namespace orvane::settings {

// The application's own description; a field the build does not set is none.
struct BundleInfo {
    std::optional<std::string> displayName;
    std::optional<std::string> name;
    std::optional<std::string> shortVersion;
    std::optional<std::string> buildNumber;
};

// The running system, as the support report names it.
struct SystemInfo {
    std::string distributionName;
    std::string kernelRelease;

    // The host's: the distribution's pretty name and the kernel release.
    static SystemInfo host();
};

inline constexpr const char* kUnknownVersion = "Unknown";
inline constexpr const char* kDefaultAppName = "Orvane";

// The short version, or "Unknown".
std::string shortVersion(const BundleInfo& bundle);
// The build number, or "Unknown".
std::string buildNumber(const BundleInfo& bundle);
// "1.2 (Build 45)", or the short version alone without a build number.
std::string appVersionText(const BundleInfo& bundle);
// The display name, else the name, else "Orvane".
std::string appDisplayName(const BundleInfo& bundle);
// "Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64"; either part alone when the other is empty.
std::string systemVersionText(const SystemInfo& system);

}  // namespace orvane::settings
