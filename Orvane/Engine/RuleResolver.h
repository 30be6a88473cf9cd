#pragma once

// Which rule groups apply to the application in front, and to which key a rule maps a pressed
// key. The two operations are pure; ActiveRuleCache memoises them per application and per
// configuration so that the keyboard path does a table look-up instead of a filter and a sort.

#include "HotkeyKit/KeyCode.h"
#include "Orvane/Configuration/RemapBehavior.h"
#include "Orvane/Configuration/RuleGroup.h"
#include "Orvane/Engine/SyntheticKey.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct RuleResolver {
    // The enabled groups whose app scope admits `bundleIdentifier`, sorted by priority, then
    // by name (localized, case-insensitive); full ties keep their given order.
    static std::vector<RuleGroup> activeGroups(std::span<const RuleGroup> groups,
                                               std::optional<std::string_view> bundleIdentifier);
    // The same selection as pointers into `groups`.
    static std::vector<const RuleGroup*> activeGroupPointers(std::span<const RuleGroup* const> groups,
                                                             std::optional<std::string_view> bundleIdentifier);

    // The output key of the first enabled rule for `key` whose activation holds, searching the
    // groups in the given order and each group's rules in order; nothing when none applies.
    static std::optional<hotkeykit::KeyCode> resolve(hotkeykit::KeyCode key, bool isOrvaneActive,
                                                     std::span<const RuleGroup> activeGroups);
    static std::optional<hotkeykit::KeyCode> resolve(hotkeykit::KeyCode key, bool isOrvaneActive,
                                                     std::span<const RuleGroup* const> activeGroups);
};

// The rule groups active for one application under one configuration, with `resolve`
// worked out in advance for every key code.
struct ActiveRuleSet {
    // Points into the configuration the set was built from.
    std::vector<const RuleGroup*> groups;

    // What RuleResolver::resolve gives for `keyCode` over `groups`.
    std::optional<hotkeykit::KeyCode> target(std::uint16_t keyCode, bool isOrvaneActive) const {
        if (keyCode >= kKeyTableSize) return std::nullopt;
        auto raw = (isOrvaneActive ? targetWhileActive : targetWhileInactive)[keyCode];
        if (raw == kNoTarget) return std::nullopt;
        return static_cast<hotkeykit::KeyCode>(raw);
    }

    // Fills the tables from `groups`.
    void rebuildTargets();

    static constexpr std::uint8_t kNoTarget = 0xFF;
    std::array<std::uint8_t, kKeyTableSize> targetWhileActive{};
    std::array<std::uint8_t, kKeyTableSize> targetWhileInactive{};
};

// Remembers the active rule set of the last few applications. `generation` must change
// whenever `behaviors` changes (the engine's configuration generation): sets of an older
// generation hold pointers into the old configuration and are rebuilt, never read.
// A hit allocates nothing; a miss reuses the storage of the least recently used entry.
class ActiveRuleCache {
public:
    static constexpr std::size_t kCapacity = 8;

    ActiveRuleCache();

    const ActiveRuleSet& lookup(std::span<const RemapBehaviorConfiguration> behaviors, std::uint64_t generation,
                                std::optional<std::string_view> bundleIdentifier);

    // Sets built since creation; tells tests when the cache was missed.
    std::uint64_t buildCount() const { return builds_; }

private:
    struct Entry {
        bool built = false;
        std::uint64_t generation = 0;
        std::uint64_t lastUse = 0;
        bool hasBundleIdentifier = false;
        std::string bundleIdentifier;
        ActiveRuleSet set;

        bool matches(std::uint64_t wantedGeneration, std::optional<std::string_view> wantedBundle) const;
    };

    Entry& leastRecentlyUsed();
    void build(Entry& entry, std::span<const RemapBehaviorConfiguration> behaviors, std::uint64_t generation,
               std::optional<std::string_view> bundleIdentifier);

    std::array<Entry, kCapacity> entries_;
    std::size_t mostRecent_ = 0;
    std::uint64_t clock_ = 0;
    std::uint64_t builds_ = 0;
    std::vector<const RuleGroup*> candidates_;
};

}  // namespace orvane
