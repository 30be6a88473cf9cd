/*
 * Builds the configuration the remap engine runs with and renders one as a debug log line.
 * initial() changes only the behaviours from the member defaults; from() maps the stored remap
 * configuration field by field. configurationLine reports the settings and a count of rule groups.
 */
#include "Orvane/Engine/RemapEngineConfiguration.h"

#include "Orvane/Configuration/OnboardingPreset.h"
#include "Orvane/Configuration/RawValueEnum.h"

#include <algorithm>

namespace orvane {

RemapEngineConfiguration RemapEngineConfiguration::initial() {
    RemapEngineConfiguration configuration;
    configuration.behaviors = presetBehaviors(OnboardingPreset::orvaneHJKL);
    return configuration;
}

RemapEngineConfiguration RemapEngineConfiguration::from(const RemapConfiguration& configuration) {
    RemapEngineConfiguration result;
    result.isEnabled = configuration.remapperEnabled;
    result.dualRoleThresholdMs = configuration.dualRoleThresholdMs;
    result.holdMode = configuration.holdMode;
    result.debugLoggingEnabled = configuration.debugLoggingEnabled;
    result.includeShiftInOrvaneModifiers = configuration.includeShiftInOrvaneModifiers;
    result.trigger = PhysicalTriggerKey::fromTriggerKeyName(configuration.triggerKeyName)
                         .value_or(PhysicalTriggerKey::capsLock());
    // Behaviours are taken as stored, in order; an empty stored list stays empty, with no preset
    // filled in as initial() does.
    result.behaviors = configuration.behaviors;
    return result;
}

std::string configurationLine(const RemapEngineConfiguration& configuration) {
    // Only ruleGroup behaviours count: two rule groups plus one behaviour of another kind give
    // groups=2.
    auto groups = std::count_if(configuration.behaviors.begin(), configuration.behaviors.end(),
                                [](const auto& behavior) { return behavior.kind() == RemapBehaviorKind::ruleGroup; });
    std::string line = "config updated enabled=";
    line += configuration.isEnabled ? "true" : "false";
    line += " holdMode=";
    // holdMode and trigger appear by their name tokens, not as numbers.
    line += rawValue(configuration.holdMode);
    line += " thresholdMs=" + std::to_string(configuration.dualRoleThresholdMs);
    line += " groups=" + std::to_string(groups);
    line += " trigger=";
    line += hotkeykit::name(configuration.trigger.key);
    line += " includeShift=";
    line += configuration.includeShiftInOrvaneModifiers ? "true" : "false";
    return line;
}

}  // namespace orvane
