/*
 * Builds the lookup from behaviour kind to the processor that serves it, and fixes the order in
 * which kinds are consulted for a key event. Behaviour configurations are sorted by priority, then
 * by localized case-insensitive name. The first kind is always ruleGroup, followed by the kinds of
 * enabled behaviours.
 */
#include "Orvane/Engine/RemapBehaviorProcessor.h"

#include "Platform/Text.h"

#include <algorithm>

namespace orvane {

namespace {

// The kind's value is the index into the registry's array, which has three slots, so only values 0
// to 2 index it.
std::size_t slot(RemapBehaviorKind kind) { return static_cast<std::size_t>(kind); }

}  // namespace

RemapBehaviorProcessorRegistry::RemapBehaviorProcessorRegistry(std::span<RemapBehaviorProcessor* const> processors) {
    for (auto* processor : processors) {
        auto kind = processor->kind();
        // Given processors A (ruleGroup), B (shiftHold), C (ruleGroup), the kinds come out as
        // [ruleGroup, shiftHold] and C serves ruleGroup.
        if (processorsByKind_[slot(kind)] == nullptr) orderedKinds_.push_back(kind);
        processorsByKind_[slot(kind)] = processor;
    }
}

std::vector<RemapBehaviorProcessor*> RemapBehaviorProcessorRegistry::orderedProcessors() const {
    std::vector<RemapBehaviorProcessor*> result;
    for (auto kind : orderedKinds_) {
        if (auto* found = processor(kind)) result.push_back(found);
    }
    return result;
}

bool priorityThenNameOrder(std::int64_t priorityA, std::string_view nameA, std::int64_t priorityB,
                           std::string_view nameB) {
    if (priorityA != priorityB) return priorityA < priorityB;
    return platform::text::localizedCaseInsensitiveCompare(nameA, nameB) < 0;
}

bool behaviorOrder(const RemapBehaviorConfiguration& a, const RemapBehaviorConfiguration& b) {
    return priorityThenNameOrder(a.priority(), a.name(), b.priority(), b.name());
}

std::vector<RemapBehaviorKind> orderedBehaviorKinds(std::span<const RemapBehaviorConfiguration> behaviors) {
    std::vector<const RemapBehaviorConfiguration*> sorted;
    sorted.reserve(behaviors.size());
    for (const auto& behavior : behaviors) sorted.push_back(&behavior);
    // Pointers are sorted, so configurations are not copied, and the stable sort keeps the stored
    // order on full ties.
    std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return behaviorOrder(*a, *b); });

    // ruleGroup leads even with no behaviours, and a ruleGroup behaviour later in the list is
    // skipped as already present.
    std::vector<RemapBehaviorKind> kinds{RemapBehaviorKind::ruleGroup};
    for (const auto* behavior : sorted) {
        if (!behavior->isEnabled()) continue;
        if (std::find(kinds.begin(), kinds.end(), behavior->kind()) == kinds.end()) kinds.push_back(behavior->kind());
    }
    return kinds;
}

}  // namespace orvane
