/*
 * Selects and orders the rule groups that apply to an application, maps a key through them, and
 * caches that work. activeGroups and activeGroupPointers share keepActiveSorted, and both resolve
 * overloads share firstApplicableOutput. ActiveRuleCache::lookup tries the most recent entry, then
 * every entry, and on a miss rebuilds the least recently used one. The rebuild gathers rule-group
 * behaviours, filters and sorts them, and fills two per-key tables, so a hit answers from one
 * byte.
 */
#include "Orvane/Engine/RuleResolver.h"

#include "Orvane/Engine/RemapBehaviorProcessor.h"

#include <algorithm>

namespace orvane {

namespace {

// These overloads let one template walk spans of groups and spans of group pointers alike.
const RuleGroup& group(const RuleGroup& value) { return value; }
const RuleGroup& group(const RuleGroup* pointer) { return *pointer; }

template <typename Groups>
std::optional<hotkeykit::KeyCode> firstApplicableOutput(hotkeykit::KeyCode key, bool isOrvaneActive,
                                                        const Groups& groups) {
    for (const auto& entry : groups) {
        for (const auto& rule : group(entry).rules) {
            // A whileOrvaneHeld rule seen while inactive only breaks the switch, so the search
            // goes on and a later always rule for the same key can still apply.
            if (!rule.isEnabled || rule.source != key) continue;
            switch (rule.activation) {
            case RuleActivationMode::always:
                return rule.output.key;
            case RuleActivationMode::whileOrvaneHeld:
                if (isOrvaneActive) return rule.output.key;
                break;
            }
        }
    }
    return std::nullopt;
}

// Keeps the enabled groups that admit the application, in priority-then-name order.
void keepActiveSorted(std::vector<const RuleGroup*>& groups, std::optional<std::string_view> bundleIdentifier) {
    // Filtering before sorting leaves the sort only the surviving groups.
    std::erase_if(groups, [&](const RuleGroup* candidate) {
        return !candidate->isEnabled || !candidate->appScope.applies(bundleIdentifier);
    });
    // The stable sort keeps the given order wherever the comparator finds a full tie.
    std::stable_sort(groups.begin(), groups.end(), [](const RuleGroup* a, const RuleGroup* b) {
        return priorityThenNameOrder(a->priority, a->name, b->priority, b->name);
    });
}

}  // namespace

std::vector<RuleGroup> RuleResolver::activeGroups(std::span<const RuleGroup> groups,
                                                  std::optional<std::string_view> bundleIdentifier) {
    // Filtering and sorting work on pointers; only the surviving groups are copied, at the end.
    std::vector<const RuleGroup*> pointers;
    pointers.reserve(groups.size());
    for (const auto& candidate : groups) pointers.push_back(&candidate);
    keepActiveSorted(pointers, bundleIdentifier);

    std::vector<RuleGroup> result;
    result.reserve(pointers.size());
    for (const auto* active : pointers) result.push_back(*active);
    return result;
}

std::vector<const RuleGroup*> RuleResolver::activeGroupPointers(std::span<const RuleGroup* const> groups,
                                                                std::optional<std::string_view> bundleIdentifier) {
    std::vector<const RuleGroup*> result(groups.begin(), groups.end());
    keepActiveSorted(result, bundleIdentifier);
    return result;
}

std::optional<hotkeykit::KeyCode> RuleResolver::resolve(hotkeykit::KeyCode key, bool isOrvaneActive,
                                                        std::span<const RuleGroup> activeGroups) {
    return firstApplicableOutput(key, isOrvaneActive, activeGroups);
}

std::optional<hotkeykit::KeyCode> RuleResolver::resolve(hotkeykit::KeyCode key, bool isOrvaneActive,
                                                        std::span<const RuleGroup* const> activeGroups) {
    return firstApplicableOutput(key, isOrvaneActive, activeGroups);
}

// ---- ActiveRuleSet ----

void ActiveRuleSet::rebuildTargets() {
    // Reset first, because storage is reused: a key with no rule must read kNoTarget, not a target
    // from an earlier set.
    targetWhileActive.fill(kNoTarget);
    targetWhileInactive.fill(kNoTarget);
    // The tables are resolve() itself, asked once for every key.
    for (auto key : hotkeykit::allKeyCodes()) {
        auto code = hotkeykit::rawValue(key);
        // Codes past the table are skipped; target() returns nothing for them too.
        if (code >= kKeyTableSize) continue;
        if (auto output = RuleResolver::resolve(key, true, groups)) {
            // The output key code is stored in one byte, and 0xFF is reserved for no target.
            targetWhileActive[code] = static_cast<std::uint8_t>(hotkeykit::rawValue(*output));
        }
        if (auto output = RuleResolver::resolve(key, false, groups)) {
            targetWhileInactive[code] = static_cast<std::uint8_t>(hotkeykit::rawValue(*output));
        }
    }
}

// ---- ActiveRuleCache ----

ActiveRuleCache::ActiveRuleCache() {
    // Unbuilt entries never match, but their tables hold kNoTarget instead of the zeros that
    // value-initialisation leaves.
    for (auto& entry : entries_) {
        entry.set.targetWhileActive.fill(ActiveRuleSet::kNoTarget);
        entry.set.targetWhileInactive.fill(ActiveRuleSet::kNoTarget);
    }
}

bool ActiveRuleCache::Entry::matches(std::uint64_t wantedGeneration,
                                     std::optional<std::string_view> wantedBundle) const {
    // Entries never built and entries from another generation never match.
    if (!built || generation != wantedGeneration) return false;
    // An absent identifier matches only entries built without one; an entry built for an empty
    // identifier does not match it.
    if (!wantedBundle) return !hasBundleIdentifier;
    return hasBundleIdentifier && bundleIdentifier == *wantedBundle;
}

const ActiveRuleSet& ActiveRuleCache::lookup(std::span<const RemapBehaviorConfiguration> behaviors,
                                             std::uint64_t generation,
                                             std::optional<std::string_view> bundleIdentifier) {
    // Keystrokes come in runs within one application: the last entry nearly always hits.
    if (entries_[mostRecent_].matches(generation, bundleIdentifier)) return entries_[mostRecent_].set;

    Entry* found = nullptr;
    for (auto& entry : entries_) {
        if (entry.matches(generation, bundleIdentifier)) {
            found = &entry;
            break;
        }
    }
    if (!found) {
        // Entries never used have lastUse 0 and are taken first; among equal values the first
        // entry wins, so the first miss fills entry 0.
        found = &leastRecentlyUsed();
        build(*found, behaviors, generation, bundleIdentifier);
    }
    // The fast path above skips this update, which is harmless because the most recent entry
    // already holds the largest lastUse.
    found->lastUse = ++clock_;
    // The entry's index, from its distance to the array start.
    mostRecent_ = static_cast<std::size_t>(found - entries_.data());
    return found->set;
}

ActiveRuleCache::Entry& ActiveRuleCache::leastRecentlyUsed() {
    return *std::min_element(entries_.begin(), entries_.end(),
                             [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
}

void ActiveRuleCache::build(Entry& entry, std::span<const RemapBehaviorConfiguration> behaviors,
                            std::uint64_t generation, std::optional<std::string_view> bundleIdentifier) {
    // candidates_ is reused across builds, so once grown it allocates no more.
    candidates_.clear();
    for (const auto& behavior : behaviors) {
        // Only behaviours that yield a rule group take part.
        if (const auto* ruleGroup = behavior.ruleGroup()) candidates_.push_back(ruleGroup);
    }
    keepActiveSorted(candidates_, bundleIdentifier);

    entry.built = true;
    entry.generation = generation;
    entry.hasBundleIdentifier = bundleIdentifier.has_value();
    // assign reuses the entry's string storage; an absent identifier stores an empty string, and
    // hasBundleIdentifier keeps it apart from a present empty one.
    entry.bundleIdentifier.assign(bundleIdentifier.value_or(std::string_view{}));
    // These pointers point into behaviors, which is why an entry of an older generation is rebuilt
    // rather than read.
    entry.set.groups.assign(candidates_.begin(), candidates_.end());
    entry.set.rebuildTargets();
    ++builds_;
}

}  // namespace orvane
