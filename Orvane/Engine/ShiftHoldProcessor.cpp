/*
 * Supplies what HoldBehaviorProcessor needs for shift holds. The eligible keys are the letter
 * keys, gathered once into a static bitset. The behaviour's switch and app scope come from the
 * configuration, and the held stroke is the key with Shift added.
 */
#include "Orvane/Engine/ShiftHoldProcessor.h"

namespace orvane {

ShiftHoldBehaviorProcessor::ShiftHoldBehaviorProcessor() : HoldBehaviorProcessor("shift hold", false) {}

const std::bitset<kKeyTableSize>& ShiftHoldBehaviorProcessor::eligibleKeyCodes() {
    // A function-local static: the set is built on first use and then shared.
    static const auto letters = [] {
        std::bitset<kKeyTableSize> codes;
        for (auto letter : hotkeykit::allCategoryCases<hotkeykit::LetterKey>()) {
            codes.set(hotkeykit::rawValue(hotkeykit::keyCode(letter)));
        }
        return codes;
    }();
    return letters;
}

std::optional<HoldBehaviorProcessor::Behavior> ShiftHoldBehaviorProcessor::readConfiguration(
    const RemapEngineConfiguration& configuration) {
    const auto* behavior = shiftHoldBehavior(configuration.behaviors);
    if (!behavior) return std::nullopt;
    // Eligibility comes from the fixed letter set, not from the configuration.
    return Behavior{behavior->isEnabled, &behavior->appScope, eligibleKeyCodes()};
}

HoldStroke ShiftHoldBehaviorProcessor::holdStroke(hotkeykit::KeyCode key, EventFlags recordFlags) const {
    // The capital: the key-down's own flags, plus Shift.
    return HoldStroke{key, recordFlags | eventflags::shift};
}

}  // namespace orvane
