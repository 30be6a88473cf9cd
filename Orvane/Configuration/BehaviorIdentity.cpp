/*
 * Codes a behaviour identifier as an object holding its UUID text under "rawValue", and hashes
 * identifiers and descriptors by feeding every field in declared order, so equal values hash
 * alike.
 */
#include "Orvane/Configuration/BehaviorIdentity.h"

#include "Orvane/Configuration/Coding.h"

namespace orvane {

using platform::json::Json;
using platform::json::Path;

Json RemapBehaviorID::encode() const {
    Json object = Json::object();
    object["rawValue"] = coding::encodeUuid(rawValue);
    return object;
}

RemapBehaviorID RemapBehaviorID::decode(const Json& value, const Path& path) {
    platform::json::requireObject(value, path);
    return RemapBehaviorID{coding::required(value, "rawValue", path, coding::decodeUuid)};
}

void hashAppend(Hasher& hasher, const RemapBehaviorID& id) { hashAppend(hasher, id.rawValue); }

void hashAppend(Hasher& hasher, const RemapBehaviorDescriptor& descriptor) {
    hashAppend(hasher, descriptor.id);
    hasher.add(rawValue(descriptor.kind));
    hasher.add(descriptor.title);
    hasher.add(descriptor.description);
    hasher.add(descriptor.iconSystemName);
    hasher.add(descriptor.isEnabled);
    // The list length precedes its entries, keeping list boundaries part of the hash.
    hasher.add(std::uint64_t(descriptor.excludedBundleIdentifiers.size()));
    for (const auto& identifier : descriptor.excludedBundleIdentifiers) hasher.add(identifier);
    // A negative order wraps to a large unsigned value and still hashes consistently.
    hasher.add(std::uint64_t(descriptor.displayOrder));
}

}  // namespace orvane
