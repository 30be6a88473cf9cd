/*
 * Builds, decodes, encodes and hashes the root remap configuration. Decoding starts from a
 * default-constructed value and overwrites a field only when its key is present and not null.
 * Encoding writes all eight fields as held. Neither step repairs anything, so normalized must be
 * called separately.
 */
#include "Orvane/Configuration/RemapConfiguration.h"

#include "Orvane/Configuration/Coding.h"
#include "Orvane/Configuration/OnboardingPreset.h"

namespace orvane {

using platform::json::Json;
using platform::json::Path;

RemapConfiguration RemapConfiguration::defaultConfiguration() {
    RemapConfiguration configuration;
    // Preset orvaneHJKL: navigation group enabled, symbol holds and shift holds disabled.
    configuration.behaviors = presetBehaviors(OnboardingPreset::orvaneHJKL);
    return configuration;
}

RemapConfiguration RemapConfiguration::decode(const Json& value, const Path& path) {
    platform::json::requireObject(value, path);
    RemapConfiguration configuration;
    // Reads `key` into `field` when it is present and not null; otherwise the default stays.
    auto read = [&](std::string_view key, auto& field, auto reader) {
        // optionalMember gives null both for an absent key and for a JSON null, so either case
        // leaves the field's default; the reader gets the path extended by the key for its errors.
        if (const Json* member = platform::json::optionalMember(value, key)) field = reader(*member, path.key(key));
    };
    read("schemaVersion", configuration.schemaVersion, coding::readInt64);
    read("remapperEnabled", configuration.remapperEnabled, platform::json::readBool);
    read("dualRoleThresholdMs", configuration.dualRoleThresholdMs, coding::readInt64);
    read("holdMode", configuration.holdMode, decodeRawValue<OrvaneHoldMode>);
    read("triggerKeyName", configuration.triggerKeyName, platform::json::readString);
    read("debugLoggingEnabled", configuration.debugLoggingEnabled, platform::json::readBool);
    read("includeShiftInOrvaneModifiers", configuration.includeShiftInOrvaneModifiers, platform::json::readBool);
    // An absent or null behaviors key gets the preset list, while an explicit empty array decodes
    // to an empty list. An absent key therefore differs from a default-constructed value, whose
    // list is empty.
    if (const Json* behaviors = platform::json::optionalMember(value, "behaviors"))
        configuration.behaviors = coding::decodeList(*behaviors, path.key("behaviors"), RemapBehaviorConfiguration::decode);
    else
        configuration.behaviors = presetBehaviors(OnboardingPreset::orvaneHJKL);
    return configuration;
}

RemapConfiguration RemapConfiguration::fromJsonText(std::string_view jsonText) {
    return decode(platform::json::parse(jsonText));
}

Json RemapConfiguration::encode() const {
    Json object = Json::object();
    object["schemaVersion"] = schemaVersion;
    object["remapperEnabled"] = remapperEnabled;
    object["dualRoleThresholdMs"] = dualRoleThresholdMs;
    object["holdMode"] = encodeRawValue(holdMode);
    object["triggerKeyName"] = triggerKeyName;
    object["debugLoggingEnabled"] = debugLoggingEnabled;
    object["includeShiftInOrvaneModifiers"] = includeShiftInOrvaneModifiers;
    object["behaviors"] = coding::encodeList(behaviors, [](const RemapBehaviorConfiguration& b) { return b.encode(); });
    return object;
}

std::optional<std::string> RemapConfiguration::jsonText() const {
    try {
        // Compact dump with no indentation; a library exception, such as one for invalid UTF-8
        // text, becomes an empty optional.
        return encode().dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

void hashAppend(Hasher& hasher, const RemapConfiguration& configuration) {
    // Fields go in declaration order, with holdMode added by its case name.
    hasher.add(std::uint64_t(configuration.schemaVersion));
    hasher.add(configuration.remapperEnabled);
    hasher.add(std::uint64_t(configuration.dualRoleThresholdMs));
    hasher.add(rawValue(configuration.holdMode));
    hasher.add(configuration.triggerKeyName);
    hasher.add(configuration.debugLoggingEnabled);
    hasher.add(configuration.includeShiftInOrvaneModifiers);
    // The count goes in before the elements, so the list's length is part of the hash.
    hasher.add(std::uint64_t(configuration.behaviors.size()));
    for (const auto& behavior : configuration.behaviors) hashAppend(hasher, behavior);
}

}  // namespace orvane
