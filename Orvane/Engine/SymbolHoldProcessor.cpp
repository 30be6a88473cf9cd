#include "Orvane/Engine/SymbolHoldProcessor.h"

namespace orvane {

SymbolHoldBehaviorProcessor::SymbolHoldBehaviorProcessor() : HoldBehaviorProcessor("symbol hold", true) {
    symbolByKeyCode_.fill(kUnbound);
}

std::optional<HoldBehaviorProcessor::Behavior> SymbolHoldBehaviorProcessor::readConfiguration(
    const RemapEngineConfiguration& configuration) {
    symbolByKeyCode_.fill(kUnbound);
    const auto* behavior = symbolHoldBehavior(configuration.behaviors);
    if (!behavior) return std::nullopt;
    Behavior result{behavior->isEnabled, &behavior->appScope, {}};
    // The last binding of a key wins, as normalisation keeps it, so a configuration pushed
    // before it is normalised behaves the same as after.
    for (const auto& binding : behavior->bindings) {
        auto code = hotkeykit::rawValue(binding.source);
        if (code >= kKeyTableSize) continue;
        symbolByKeyCode_[code] = static_cast<std::uint8_t>(binding.symbol);
        result.keys.set(code);
    }
    return result;
}

HoldStroke SymbolHoldBehaviorProcessor::holdStroke(hotkeykit::KeyCode key, EventFlags) const {
    // The symbol's own flags replace the key-down's.
    auto symbol = output(static_cast<SymbolHoldSymbol>(symbolByKeyCode_[hotkeykit::rawValue(key)]));
    return HoldStroke{symbol.key, symbol.flags};
}

}  // namespace orvane
