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
    bool prepare(const RemapBehaviorEventContext& context, RemapProcessorHost& host) override;
    bool process(const RemapBehaviorEventContext& context, RemapProcessorHost& host) override;
    // Keeps no state: what it posted is remembered by the host.
    void reset(RemapProcessorHost& host) override;

private:
    static EventFlags postedFlags(const RemapBehaviorEventContext& context, const RemapProcessorHost& host);
    static void postMapped(const RemapBehaviorEventContext& context, RemapProcessorHost& host, hotkeykit::KeyCode target);
    static void postChord(const RemapBehaviorEventContext& context, RemapProcessorHost& host);
};

}  // namespace orvane
