#pragma once

// The configuration the engine runs with, built by the application model from the stored
// remap configuration.

#include "Orvane/Configuration/RemapConfiguration.h"
#include "Orvane/Engine/PhysicalTriggerKey.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

struct RemapEngineConfiguration {
    bool isEnabled = false;  // while false every event passes untouched
    std::int64_t dualRoleThresholdMs = 200;
    OrvaneHoldMode holdMode = OrvaneHoldMode::injectAndLayer;
    bool debugLoggingEnabled = false;
    bool includeShiftInOrvaneModifiers = true;
    PhysicalTriggerKey trigger = PhysicalTriggerKey::capsLock();
    std::vector<RemapBehaviorConfiguration> behaviors;

    // What a new engine holds until the first push: disabled, with the orvaneHJKL behaviours.
    static RemapEngineConfiguration initial();
    // isEnabled from remapperEnabled, the trigger looked up by name (Caps Lock when the name is
    // no supported trigger), the rest copied.
    static RemapEngineConfiguration from(const RemapConfiguration& configuration);

    friend bool operator==(const RemapEngineConfiguration&, const RemapEngineConfiguration&) = default;
};

// "config updated enabled=true holdMode=injectAndLayer thresholdMs=200 groups=1 trigger=capslock includeShift=true"
std::string configurationLine(const RemapEngineConfiguration& configuration);

}  // namespace orvane
