#pragma once

#include "UpdateKit/UpdateTypes.h"

#include <cstdint>
#include <string>

// A manifest with just a version and a build number, for tests.
inline updatekit::UpdateManifest manifest(std::string version, std::int64_t build) {
    updatekit::UpdateManifest m;
    m.version = std::move(version);
    m.buildNumber = build;
    return m;
}
