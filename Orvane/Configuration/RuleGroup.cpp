/*
 * Serialises a RuleGroup to a JSON object and back, and feeds it into the shared Hasher. encode
 * writes each field under its own key and nests appScope and every rule through their own encode.
 * decode reads the same keys through coding::required with a matching reader, so the two functions
 * must change together when a field is added. hashAppend visits the same six fields that the
 * defaulted operator== compares, so equal groups hash alike.
 */
#include "Orvane/Configuration/RuleGroup.h"

#include "Orvane/Configuration/Coding.h"

namespace orvane {

using platform::json::Json;
using platform::json::Path;

Json RuleGroup::encode() const {
    Json object = Json::object();
    object["id"] = coding::encodeUuid(id);
    object["name"] = name;
    object["isEnabled"] = isEnabled;
    object["priority"] = priority;
    object["appScope"] = appScope.encode();
    object["rules"] = coding::encodeList(rules, [](const KeyRemapRule& rule) { return rule.encode(); });
    return object;
}

RuleGroup RuleGroup::decode(const Json& value, const Path& path) {
    platform::json::requireObject(value, path);
    RuleGroup group;
    group.id = coding::required(value, "id", path, coding::decodeUuid);
    group.name = coding::required(value, "name", path, platform::json::readString);
    group.isEnabled = coding::required(value, "isEnabled", path, platform::json::readBool);
    group.priority = coding::required(value, "priority", path, coding::readInt64);
    group.appScope = coding::required(value, "appScope", path, AppScope::decode);
    // decodeList takes the element decoder as an extra argument, so it is wrapped to fit the
    // (value, path) shape that required calls with.
    group.rules = coding::required(value, "rules", path, [](const Json& list, const Path& at) {
        return coding::decodeList(list, at, KeyRemapRule::decode);
    });
    return group;
}

void hashAppend(Hasher& hasher, const RuleGroup& group) {
    hashAppend(hasher, group.id);
    hasher.add(group.name);
    hasher.add(group.isEnabled);
    // The signed priority enters as its unsigned bit pattern, e.g. -1 becomes 0xFFFFFFFFFFFFFFFF.
    hasher.add(std::uint64_t(group.priority));
    hashAppend(hasher, group.appScope);
    // The count goes in before the rules, so where the list ends is part of the hash input.
    hasher.add(std::uint64_t(group.rules.size()));
    for (const auto& rule : group.rules) hashAppend(hasher, rule);
}

}  // namespace orvane
