#pragma once

// One switchable behaviour of the remap setup: a rule group, the symbol holds or the shift
// holds. Coded as {"kind": "<kind>", "<kind>": {payload}}.

#include "Orvane/Configuration/BehaviorIdentity.h"
#include "Orvane/Configuration/Hashing.h"
#include "Orvane/Configuration/HoldBehaviors.h"
#include "Orvane/Configuration/RuleGroup.h"
#include "Platform/Json.h"
#include "Platform/Uuid.h"

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace orvane {

class RemapBehaviorConfiguration {
public:
    // Alternatives in the order of RemapBehaviorKind.
    using Payload = std::variant<RuleGroup, SymbolHoldBehaviorConfiguration, ShiftHoldBehaviorConfiguration>;

    RemapBehaviorConfiguration(RuleGroup group) : payload_(std::move(group)) {}
    RemapBehaviorConfiguration(SymbolHoldBehaviorConfiguration behavior) : payload_(std::move(behavior)) {}
    RemapBehaviorConfiguration(ShiftHoldBehaviorConfiguration behavior) : payload_(std::move(behavior)) {}

    RemapBehaviorKind kind() const noexcept { return static_cast<RemapBehaviorKind>(payload_.index()); }

    // The payload's fields of the same name, whatever the kind.
    const platform::Uuid& id() const noexcept;
    RemapBehaviorID behaviorID() const noexcept { return RemapBehaviorID{id()}; }
    const std::string& name() const noexcept;
    bool isEnabled() const noexcept;
    void setEnabled(bool enabled) noexcept;
    const AppScope& appScope() const noexcept;
    // Stored as given; the list is not cleaned here.
    void setAppScope(AppScope scope);
    std::int64_t priority() const noexcept;

    // The payload when the behaviour is of that kind, else null.
    const RuleGroup* ruleGroup() const noexcept { return std::get_if<RuleGroup>(&payload_); }
    RuleGroup* ruleGroup() noexcept { return std::get_if<RuleGroup>(&payload_); }
    const SymbolHoldBehaviorConfiguration* symbolHolds() const noexcept {
        return std::get_if<SymbolHoldBehaviorConfiguration>(&payload_);
    }
    SymbolHoldBehaviorConfiguration* symbolHolds() noexcept {
        return std::get_if<SymbolHoldBehaviorConfiguration>(&payload_);
    }
    const ShiftHoldBehaviorConfiguration* shiftHolds() const noexcept {
        return std::get_if<ShiftHoldBehaviorConfiguration>(&payload_);
    }
    ShiftHoldBehaviorConfiguration* shiftHolds() noexcept {
        return std::get_if<ShiftHoldBehaviorConfiguration>(&payload_);
    }

    const Payload& payload() const noexcept { return payload_; }
    Payload& payload() noexcept { return payload_; }

    platform::json::Json encode() const;
    static RemapBehaviorConfiguration decode(const platform::json::Json& value,
                                             const platform::json::Path& path = {});

    // Same kind and equal payloads.
    friend bool operator==(const RemapBehaviorConfiguration&, const RemapBehaviorConfiguration&) = default;

private:
    Payload payload_;
};

// Every rule-group payload, in list order, enabled or not.
std::vector<RuleGroup> ruleGroupBehaviors(std::span<const RemapBehaviorConfiguration> behaviors);
// The first behaviour of that kind in list order, or null. Points into `behaviors`.
const SymbolHoldBehaviorConfiguration* symbolHoldBehavior(std::span<const RemapBehaviorConfiguration> behaviors);
const ShiftHoldBehaviorConfiguration* shiftHoldBehavior(std::span<const RemapBehaviorConfiguration> behaviors);

void hashAppend(Hasher& hasher, const RemapBehaviorConfiguration& behavior);

}  // namespace orvane

ORVANE_STD_HASH(orvane::RemapBehaviorConfiguration);
