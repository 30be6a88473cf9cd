/*
 * Derives the About tab's version and name texts from a BundleInfo, using fixed words for missing
 * fields. SystemInfo::host() reads the host's distribution and kernel release from QSysInfo.
 */
#include "Orvane/Settings/BundleInfo.h"

#include <QLatin1String>
#include <QString>
#include <QSysInfo>

namespace orvane::settings {

SystemInfo SystemInfo::host() {
    // Without a readable os-release Qt makes a name of the kernel itself; the kernel release
    // is reported on its own then.
    bool known = QSysInfo::productType() != QLatin1String("unknown");
    // An unknown product type leaves the distribution empty, so systemVersionText shows the kernel
    // release alone.
    return SystemInfo{known ? QSysInfo::prettyProductName().toStdString() : std::string(),
                      QSysInfo::kernelVersion().toStdString()};
}

std::string shortVersion(const BundleInfo& bundle) { return bundle.shortVersion.value_or(kUnknownVersion); }

std::string buildNumber(const BundleInfo& bundle) { return bundle.buildNumber.value_or(kUnknownVersion); }

std::string appVersionText(const BundleInfo& bundle) {
    std::string build = buildNumber(bundle);
    // A missing build number gives the short version alone, such as "1.2". A build number that
    // literally reads "Unknown" is treated the same way.
    if (build == kUnknownVersion) return shortVersion(bundle);
    return shortVersion(bundle) + " (Build " + build + ")";
}

std::string appDisplayName(const BundleInfo& bundle) {
    if (bundle.displayName) return *bundle.displayName;
    if (bundle.name) return *bundle.name;
    return kDefaultAppName;
}

std::string systemVersionText(const SystemInfo& system) {
    if (system.distributionName.empty()) return system.kernelRelease;
    if (system.kernelRelease.empty()) return system.distributionName;
    return system.distributionName + " " + system.kernelRelease;
}

}  // namespace orvane::settings
