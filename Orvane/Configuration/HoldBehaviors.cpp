/*
 * Codes the symbol-hold and shift-hold behaviours to and from JSON, hashes them, and keeps
 * symbol-hold bindings on distinct keys. Symbol-hold decode is lenient: each missing or null
 * member takes a default through readOr, and the bindings are then normalised against the decoded
 * preset. Shift-hold decode requires every member and fails on the first missing one. Both hashes
 * follow field order so equal values hash alike.
 */
#include "Orvane/Configuration/HoldBehaviors.h"

#include "Orvane/Configuration/Coding.h"

#include <algorithm>
#include <bitset>

namespace orvane {

using platform::json::Json;
using platform::json::Path;

namespace {

// Set of key codes as one bit per raw value, so lookups and inserts allocate nothing.
class KeySet {
public:
    bool contains(hotkeykit::KeyCode key) const { return keys_.test(hotkeykit::rawValue(key)); }
    // True when the key was not yet in the set.
    bool insert(hotkeykit::KeyCode key) {
        if (contains(key)) return false;
        keys_.set(hotkeykit::rawValue(key));
        return true;
    }

private:
    // Sized for raw key values below 65536.
    std::bitset<65536> keys_;
};

// Member `key` read with `read`, or `fallback()` when it is missing or null.
template <typename Read, typename Fallback>
auto readOr(const Json& object, std::string_view key, const Path& path, Read read, Fallback fallback) {
    if (const Json* member = platform::json::optionalMember(object, key)) return read(*member, path.key(key));
    // The fallback result is converted to the reader's return type, so a lambda returning false or
    // a std::string fits any reader.
    return decltype(read(object, path))(fallback());
}

}  // namespace

std::vector<SymbolHoldBinding> SymbolHoldBehaviorConfiguration::normalizedBindings(
    const std::vector<SymbolHoldBinding>& bindings, SymbolHoldPreset preset) {
    std::vector<SymbolHoldBinding> result;
    KeySet seen;
    // Walking backwards keeps the last binding of each source key; for sources F, J, F the second
    // F wins, and after the reverse below the result is J then F.
    for (auto it = bindings.rbegin(); it != bindings.rend(); ++it)
        if (seen.insert(it->source)) result.push_back(*it);
    std::reverse(result.begin(), result.end());

    // Preset entries fill in only keys not yet bound, in table order, and stop once the count is
    // reached.
    for (const auto& binding : defaultBindings(preset)) {
        if (result.size() >= kSymbolHoldBindingCount) break;
        if (seen.insert(binding.source)) result.push_back(binding);
    }
    // Trims input that already had more distinct keys than the count, keeping the earliest ones in
    // order.
    if (result.size() > kSymbolHoldBindingCount) result.resize(kSymbolHoldBindingCount);
    return result;
}

Json SymbolHoldBehaviorConfiguration::encode() const {
    Json object = Json::object();
    object["id"] = coding::encodeUuid(id);
    object["name"] = name;
    object["isEnabled"] = isEnabled;
    object["preset"] = encodeRawValue(preset);
    object["bindings"] = coding::encodeList(bindings, [](const SymbolHoldBinding& binding) { return binding.encode(); });
    object["appScope"] = appScope.encode();
    object["priority"] = priority;
    return object;
}

SymbolHoldBehaviorConfiguration SymbolHoldBehaviorConfiguration::decode(const Json& value, const Path& path) {
    platform::json::requireObject(value, path);
    SymbolHoldBehaviorConfiguration behavior;
    // A missing id gets a fresh random UUID, so decoding the same id-less text twice gives unequal
    // behaviours.
    behavior.id = readOr(value, "id", path, coding::decodeUuid, platform::Uuid::random);
    behavior.name = readOr(value, "name", path, platform::json::readString, [] { return std::string(kSymbolHoldsName); });
    behavior.isEnabled = readOr(value, "isEnabled", path, platform::json::readBool, [] { return false; });
    // The preset must be read before the bindings: their fallback lambda captures behavior by
    // reference and builds its table from behavior.preset.
    behavior.preset = readOr(value, "preset", path, decodeRawValue<SymbolHoldPreset>,
                             [] { return SymbolHoldPreset::homeRowBrackets; });
    auto bindings = readOr(
        value, "bindings", path,
        [](const Json& list, const Path& at) { return coding::decodeList(list, at, SymbolHoldBinding::decode); },
        [&] {
            auto table = defaultBindings(behavior.preset);
            return std::vector<SymbolHoldBinding>(table.begin(), table.end());
        });
    behavior.appScope = readOr(value, "appScope", path, AppScope::decode, [] { return AppScope{}; });
    behavior.priority = readOr(value, "priority", path, coding::readInt64, [] { return kSymbolHoldsPriority; });
    // Runs on explicit lists too, not only on the fallback table, so decoded bindings always come
    // back deduplicated and filled.
    behavior.bindings = normalizedBindings(bindings, behavior.preset);
    return behavior;
}

Json ShiftHoldBehaviorConfiguration::encode() const {
    Json object = Json::object();
    object["id"] = coding::encodeUuid(id);
    object["name"] = name;
    object["isEnabled"] = isEnabled;
    object["appScope"] = appScope.encode();
    object["priority"] = priority;
    return object;
}

ShiftHoldBehaviorConfiguration ShiftHoldBehaviorConfiguration::decode(const Json& value, const Path& path) {
    platform::json::requireObject(value, path);
    ShiftHoldBehaviorConfiguration behavior;
    behavior.id = coding::required(value, "id", path, coding::decodeUuid);
    behavior.name = coding::required(value, "name", path, platform::json::readString);
    behavior.isEnabled = coding::required(value, "isEnabled", path, platform::json::readBool);
    behavior.appScope = coding::required(value, "appScope", path, AppScope::decode);
    behavior.priority = coding::required(value, "priority", path, coding::readInt64);
    return behavior;
}

void hashAppend(Hasher& hasher, const SymbolHoldBehaviorConfiguration& behavior) {
    hashAppend(hasher, behavior.id);
    hasher.add(behavior.name);
    hasher.add(behavior.isEnabled);
    hasher.add(rawValue(behavior.preset));
    hasher.add(std::uint64_t(behavior.bindings.size()));
    for (const auto& binding : behavior.bindings) hashAppend(hasher, binding);
    hashAppend(hasher, behavior.appScope);
    hasher.add(std::uint64_t(behavior.priority));
}

void hashAppend(Hasher& hasher, const ShiftHoldBehaviorConfiguration& behavior) {
    hashAppend(hasher, behavior.id);
    hasher.add(behavior.name);
    hasher.add(behavior.isEnabled);
    hashAppend(hasher, behavior.appScope);
    hasher.add(std::uint64_t(behavior.priority));
}

}  // namespace orvane
