/*
 * Codes a key remap rule and its output to and from JSON and feeds both into a hash. The output is
 * an object of its own, {"key": ...}, nested under "output". Decoding requires every member and
 * fails on the first one that is missing or null.
 */
#include "Orvane/Configuration/KeyRemapRule.h"

#include "Orvane/Configuration/Coding.h"

namespace orvane {

using platform::json::Json;
using platform::json::Path;

Json KeyRemapOutput::encode() const {
    Json object = Json::object();
    object["key"] = hotkeykit::encodeKeyCode(key);
    return object;
}

KeyRemapOutput KeyRemapOutput::decode(const Json& value, const Path& path) {
    platform::json::requireObject(value, path);
    return KeyRemapOutput{coding::required(value, "key", path, hotkeykit::decodeKeyCode)};
}

Json KeyRemapRule::encode() const {
    Json object = Json::object();
    object["id"] = coding::encodeUuid(id);
    object["name"] = name;
    object["isEnabled"] = isEnabled;
    object["source"] = hotkeykit::encodeKeyCode(source);
    object["output"] = output.encode();
    // Written as its case name, "always" or "whileOrvaneHeld", which decode reads back through
    // decodeRawValue.
    object["activation"] = encodeRawValue(activation);
    return object;
}

KeyRemapRule KeyRemapRule::decode(const Json& value, const Path& path) {
    platform::json::requireObject(value, path);
    KeyRemapRule rule;
    rule.id = coding::required(value, "id", path, coding::decodeUuid);
    rule.name = coding::required(value, "name", path, platform::json::readString);
    rule.isEnabled = coding::required(value, "isEnabled", path, platform::json::readBool);
    rule.source = coding::required(value, "source", path, hotkeykit::decodeKeyCode);
    rule.output = coding::required(value, "output", path, KeyRemapOutput::decode);
    rule.activation = coding::required(value, "activation", path, decodeRawValue<RuleActivationMode>);
    return rule;
}

void hashAppend(Hasher& hasher, const KeyRemapOutput& output) { hasher.add(hotkeykit::rawValue(output.key)); }

// Hashes every field that operator== compares, in declared order, so equal rules hash alike; key
// codes enter through their raw value.
void hashAppend(Hasher& hasher, const KeyRemapRule& rule) {
    hashAppend(hasher, rule.id);
    hasher.add(rule.name);
    hasher.add(rule.isEnabled);
    hasher.add(hotkeykit::rawValue(rule.source));
    hashAppend(hasher, rule.output);
    hasher.add(rawValue(rule.activation));
}

}  // namespace orvane
