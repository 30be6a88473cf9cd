#pragma once

// Symbol holds: hold a bound key (a home-row key by default) past the dual-role threshold to
// type its bracket, quote or punctuation symbol once; a quicker release types the key itself.

#include "Orvane/Configuration/SymbolHolds.h"
#include "Orvane/Engine/HoldBehaviorProcessor.h"

#include <array>
#include <cstdint>

namespace orvane {

class SymbolHoldBehaviorProcessor final : public HoldBehaviorProcessor {
public:
    SymbolHoldBehaviorProcessor();

    RemapBehaviorKind kind() const override { return RemapBehaviorKind::symbolHolds; }

private:
    std::optional<Behavior> readConfiguration(const RemapEngineConfiguration& configuration) override;
    HoldStroke holdStroke(hotkeykit::KeyCode key, EventFlags recordFlags) const override;

    static constexpr std::uint8_t kUnbound = 0xFF;
    // The symbol of each key's last binding, by key code, for the configuration in force.
    std::array<std::uint8_t, kKeyTableSize> symbolByKeyCode_{};
};

}  // namespace orvane
