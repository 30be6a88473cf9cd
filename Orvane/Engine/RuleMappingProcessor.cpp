/*
 * Decides key-downs for the rule-mapping processor. process first looks up the key in the
 * context's active rule set and, on a hit, posts the rule's target. Failing that, while the Orvane
 * state is active and the hold mode injects modifiers, it reposts the same key with the Orvane
 * chord. Both paths record the replacement in the host before posting, so the key-up can release
 * it.
 */
#include "Orvane/Engine/RuleMappingProcessor.h"

#include "Orvane/Engine/RemapProcessorHost.h"
#include "Orvane/Engine/RuleResolver.h"

#include <string>

namespace orvane {

namespace {

const char* boolText(bool value) { return value ? "true" : "false"; }

}  // namespace

// Returns false because there is never pending state; the constructor also turns preparing off.
bool RuleMappingBehaviorProcessor::prepare(const RemapBehaviorEventContext&, RemapProcessorHost&) { return false; }

void RuleMappingBehaviorProcessor::reset(RemapProcessorHost&) {}

bool RuleMappingBehaviorProcessor::process(const RemapBehaviorEventContext& context, RemapProcessorHost& host) {
    // Key-ups and other event types are left unhandled here; the engine releases replacements at
    // the key-up.
    if (context.type != KeyEventType::keyDown) return false;
    // Most keys are neither mapped nor pressed in the Orvane state: two table reads say so.
    if (context.activeGroups) {
        // With no active rule set, rules are skipped but the chord path below still applies.
        if (auto target = context.activeGroups->target(context.keyCode, context.isOrvaneActive)) {
            postMapped(context, host, *target);
            return true;
        }
    }
    // Checked only after the rule lookup, so a mapped key always takes its rule's target over the
    // chord.
    if (!context.isOrvaneActive || !injectsModifiers(host.configuration().holdMode)) return false;
    postChord(context, host);
    return true;
}

// For example, received flags cmd+caps with an inferred trigger mask of opt give cmd.
EventFlags RuleMappingBehaviorProcessor::postedFlags(const RemapBehaviorEventContext& context,
                                                     const RemapProcessorHost& host) {
    // Neither the trigger's own modifier nor the Caps Lock state belongs on a posted key.
    return context.flags & ~host.inferredTriggerMask() & ~eventflags::capsLock;
}

void RuleMappingBehaviorProcessor::postMapped(const RemapBehaviorEventContext& context, RemapProcessorHost& host,
                                              hotkeykit::KeyCode target) {
    // These flags are recorded and posted alike, so the key-up releases the target with the same
    // flags.
    const EventFlags received = postedFlags(context, host);
    // The record comes first: whatever the post does, the key-up finds it.
    host.recordReplacement(context.keyCode, SyntheticKeyOutput{target, received});
    host.debugLog([&] {
        return "mapped key source=" + std::string(hotkeykit::name(context.key)) + " target=" +
               std::string(hotkeykit::name(target)) + " orvaneActive=" + boolText(context.isOrvaneActive) +
               " flags=" + RemapProcessorHost::flagsDescription(received);
    });
    // Only the key-down is posted here; its key-up follows from the recorded replacement.
    host.postSyntheticKey(target, true, received);
}

void RuleMappingBehaviorProcessor::postChord(const RemapBehaviorEventContext& context, RemapProcessorHost& host) {
    const auto& configuration = host.configuration();
    // For a plain key-down with includeShiftInOrvaneModifiers on, this gives cmd+ctrl+opt+shift;
    // the target is the source key itself.
    EventFlags chord = postedFlags(context, host) | kOrvaneChordFlags;
    if (configuration.includeShiftInOrvaneModifiers) chord |= eventflags::shift;
    host.recordReplacement(context.keyCode, SyntheticKeyOutput{context.key, chord});
    host.debugLog([&] {
        auto name = std::string(hotkeykit::name(context.key));
        return "orvane inject source=" + name + " target=" + name + " flags=" + RemapProcessorHost::flagsDescription(chord) +
               " mode=" + std::string(rawValue(configuration.holdMode));
    });
    host.postSyntheticKey(context.key, true, chord);
}

}  // namespace orvane
