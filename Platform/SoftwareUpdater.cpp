/*
 * Keeps the automatic-check setting in the user defaults under one key, reading an unset key as
 * enabled.
 */
#include "Platform/SoftwareUpdater.h"

namespace platform {

bool UnconfiguredSoftwareUpdater::automaticallyChecksForUpdates() const {
    if (!defaults_.object(kAutomaticChecksKey)) return true;
    return defaults_.boolean(kAutomaticChecksKey);
}

void UnconfiguredSoftwareUpdater::setAutomaticallyChecksForUpdates(bool enabled) {
    defaults_.set(kAutomaticChecksKey, enabled);
}

}  // namespace platform
