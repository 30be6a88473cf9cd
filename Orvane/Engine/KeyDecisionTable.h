#pragma once

// For every key that is physically down, what its first key-down became. The key's repeats
// and its key-up follow that decision, whatever happens in between, so no key is left down.

#include "Orvane/Configuration/BehaviorIdentity.h"
#include "Orvane/Engine/SyntheticKey.h"

#include <array>
#include <cstdint>

namespace orvane {

enum class KeyDecisionKind : std::uint8_t {
    none,       // no first key-down seen: the key passes until its key-up
    passed,     // went on unchanged
    replaced,   // another key went down in its place
    swallowed,  // nobody saw it, and nobody sees its repeats or key-up
    held,       // a processor holds it back; its key-up goes to that processor
    // Its repeats are swallowed but its key-up passes: while the tap was switched off, key-downs
    // of it may have reached the applications unseen, and they must not stay down there.
    muted,
};

struct KeyDecision {
    KeyDecisionKind kind = KeyDecisionKind::none;
    RemapBehaviorKind holder = RemapBehaviorKind::ruleGroup;  // when held
    SyntheticKeyOutput replacement;                           // when replaced
};

class KeyDecisionTable {
public:
    const KeyDecision& operator[](std::uint16_t keyCode) const { return decisions_[keyCode]; }
    KeyDecision& operator[](std::uint16_t keyCode) { return decisions_[keyCode]; }

    void set(std::uint16_t keyCode, KeyDecisionKind kind) {
        decisions_[keyCode] = KeyDecision{};
        decisions_[keyCode].kind = kind;
    }
    void forget(std::uint16_t keyCode) { decisions_[keyCode] = KeyDecision{}; }

    // Calls `visit(keyCode, decision)` for every key with a decision.
    template <typename Visit>
    void forEachDecided(Visit&& visit) {
        for (std::uint16_t code = 0; code < kKeyTableSize; ++code) {
            if (decisions_[code].kind != KeyDecisionKind::none) visit(code, decisions_[code]);
        }
    }

private:
    std::array<KeyDecision, kKeyTableSize> decisions_{};
};

}  // namespace orvane
