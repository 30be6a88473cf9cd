/*
 * Builds the default processors in a fixed order: rule mapping first, as the one asked first about
 * a key-down, then symbol holds, then shift holds.
 */
#include "Orvane/Engine/RemapEngine.h"
#include "Orvane/Engine/RuleMappingProcessor.h"
#include "Orvane/Engine/ShiftHoldProcessor.h"
#include "Orvane/Engine/SymbolHoldProcessor.h"

namespace orvane {

std::vector<std::unique_ptr<RemapBehaviorProcessor>> standardBehaviorProcessors() {
    std::vector<std::unique_ptr<RemapBehaviorProcessor>> processors;
    processors.push_back(std::make_unique<RuleMappingBehaviorProcessor>());
    processors.push_back(std::make_unique<SymbolHoldBehaviorProcessor>());
    processors.push_back(std::make_unique<ShiftHoldBehaviorProcessor>());
    return processors;
}

}  // namespace orvane
