#pragma once

// The first processor the engine asks about a key-down: it replaces a key that a rule maps
// with the rule's output key, and while the Orvane state injects modifiers it sends every
// other key with the Orvane chord. The engine releases each replacement at the key-up.

#include "Orvane/Engine/RemapBehaviorProcessor.h"

namespace orvane {

class RuleMappingBehaviorProcessor final : public RemapBehaviorProcessor {
public:
    RuleMappingBehaviorProcessor() { setMayPrepare(false); }
    RemapBehaviorKind kind() const override { return RemapBehaviorKind::ruleGroup; }
    // Holds nothing back, so there is never anything to settle.
    bool prepare(const RemapBehaviorEventContext& context, RemapEngine& engine) override;
    bool process(const RemapBehaviorEventContext& context, RemapEngine& engine) override;
    // Keeps no state: what it posted is remembered by the engine.
    void reset(RemapEngine& engine) override;

private:
    static EventFlags postedFlags(const RemapBehaviorEventContext& context, const RemapEngine& engine);
    static void postMapped(const RemapBehaviorEventContext& context, RemapEngine& engine, hotkeykit::KeyCode target);
    static void postChord(const RemapBehaviorEventContext& context, RemapEngine& engine);
};

}  // namespace orvane
