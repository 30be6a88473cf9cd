/*
 * Wraps one behaviour payload of three kinds in a variant and exposes the fields all three share
 * through std::visit, so callers need not know the kind. Encoding writes the kind's name under
 * "kind" and the payload under a key of that same name. Decoding reads "kind" first, then decodes
 * only the matching key, so any other keys are not read. The free functions scan a behaviour list
 * in order, and hashing mixes in the alternative index before the payload.
 */
#include "Orvane/Configuration/RemapBehavior.h"

#include "Orvane/Configuration/Coding.h"

namespace orvane {

using platform::json::Json;
using platform::json::Path;

const platform::Uuid& RemapBehaviorConfiguration::id() const noexcept {
    // Every alternative has a field `id`, so one generic lambda serves all three; the returned
    // reference points into the stored payload.
    return std::visit([](const auto& payload) -> const platform::Uuid& { return payload.id; }, payload_);
}

const std::string& RemapBehaviorConfiguration::name() const noexcept {
    return std::visit([](const auto& payload) -> const std::string& { return payload.name; }, payload_);
}

bool RemapBehaviorConfiguration::isEnabled() const noexcept {
    return std::visit([](const auto& payload) { return payload.isEnabled; }, payload_);
}

void RemapBehaviorConfiguration::setEnabled(bool enabled) noexcept {
    std::visit([enabled](auto& payload) { payload.isEnabled = enabled; }, payload_);
}

const AppScope& RemapBehaviorConfiguration::appScope() const noexcept {
    return std::visit([](const auto& payload) -> const AppScope& { return payload.appScope; }, payload_);
}

void RemapBehaviorConfiguration::setAppScope(AppScope scope) {
    // The scope is moved into whichever payload is held.
    std::visit([&scope](auto& payload) { payload.appScope = std::move(scope); }, payload_);
}

std::int64_t RemapBehaviorConfiguration::priority() const noexcept {
    return std::visit([](const auto& payload) { return payload.priority; }, payload_);
}

Json RemapBehaviorConfiguration::encode() const {
    // The kind comes from the variant index, whose order matches RemapBehaviorKind.
    auto kindText = std::string(rawValue(kind()));
    Json object = Json::object();
    object["kind"] = kindText;
    object[kindText] = std::visit([](const auto& payload) { return payload.encode(); }, payload_);
    return object;
}

RemapBehaviorConfiguration RemapBehaviorConfiguration::decode(const Json& value, const Path& path) {
    platform::json::requireObject(value, path);
    auto kind = coding::required(value, "kind", path, decodeRawValue<RemapBehaviorKind>);
    auto key = rawValue(kind);
    switch (kind) {
        case RemapBehaviorKind::ruleGroup: return coding::required(value, key, path, RuleGroup::decode);
        case RemapBehaviorKind::symbolHolds:
            return coding::required(value, key, path, SymbolHoldBehaviorConfiguration::decode);
        case RemapBehaviorKind::shiftHolds:
            return coding::required(value, key, path, ShiftHoldBehaviorConfiguration::decode);
    }
    // Reached only if the decoded kind is none of the three cases.
    platform::json::fail(platform::json::DecodingError::Kind::dataCorrupted, path, "unknown behaviour kind");
}

std::vector<RuleGroup> ruleGroupBehaviors(std::span<const RemapBehaviorConfiguration> behaviors) {
    std::vector<RuleGroup> groups;
    for (const auto& behavior : behaviors)
        if (const auto* group = behavior.ruleGroup()) groups.push_back(*group);
    return groups;
}

const SymbolHoldBehaviorConfiguration* symbolHoldBehavior(std::span<const RemapBehaviorConfiguration> behaviors) {
    for (const auto& behavior : behaviors)
        if (const auto* symbolHolds = behavior.symbolHolds()) return symbolHolds;
    return nullptr;
}

const ShiftHoldBehaviorConfiguration* shiftHoldBehavior(std::span<const RemapBehaviorConfiguration> behaviors) {
    for (const auto& behavior : behaviors)
        if (const auto* shiftHolds = behavior.shiftHolds()) return shiftHolds;
    return nullptr;
}

void hashAppend(Hasher& hasher, const RemapBehaviorConfiguration& behavior) {
    // The index goes in first, so the kind itself takes part in the hash and not only the
    // payload's fields.
    hasher.add(std::uint64_t(behavior.payload().index()));
    std::visit([&hasher](const auto& payload) { hashAppend(hasher, payload); }, behavior.payload());
}

}  // namespace orvane
