#pragma once

// Shift holds: hold a letter past the dual-role threshold to type its capital once; a quicker
// release types the plain letter.

#include "Orvane/Engine/HoldBehaviorProcessor.h"

#include <bitset>

namespace orvane {

class ShiftHoldBehaviorProcessor final : public HoldBehaviorProcessor {
public:
    ShiftHoldBehaviorProcessor();

    RemapBehaviorKind kind() const override { return RemapBehaviorKind::shiftHolds; }

    // The 26 letter keys: the only keys that start a shift hold. Built once per process.
    static const std::bitset<kKeyTableSize>& eligibleKeyCodes();

private:
    std::optional<Behavior> readConfiguration(const RemapEngineConfiguration& configuration) override;
    HoldStroke holdStroke(hotkeykit::KeyCode key, EventFlags recordFlags) const override;
};

}  // namespace orvane
