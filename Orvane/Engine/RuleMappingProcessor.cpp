#include "Orvane/Engine/RuleMappingProcessor.h"

#include "Orvane/Engine/RemapEngine.h"
#include "Orvane/Engine/RuleResolver.h"

#include <string>

namespace orvane {

namespace {

const char* boolText(bool value) { return value ? "true" : "false"; }

}  // namespace

bool RuleMappingBehaviorProcessor::prepare(const RemapBehaviorEventContext&, RemapEngine&) { return false; }

void RuleMappingBehaviorProcessor::reset(RemapEngine&) {}

bool RuleMappingBehaviorProcessor::process(const RemapBehaviorEventContext& context, RemapEngine& engine) {
    if (context.type != KeyEventType::keyDown) return false;
    // Most keys are neither mapped nor pressed in the Orvane state: two table reads say so.
    if (context.activeGroups) {
        if (auto target = context.activeGroups->target(context.keyCode, context.isOrvaneActive)) {
            postMapped(context, engine, *target);
            return true;
        }
    }
    if (!context.isOrvaneActive || !injectsModifiers(engine.configuration().holdMode)) return false;
    postChord(context, engine);
    return true;
}

EventFlags RuleMappingBehaviorProcessor::postedFlags(const RemapBehaviorEventContext& context,
                                                     const RemapEngine& engine) {
    // Neither the trigger's own modifier nor the Caps Lock state belongs on a posted key.
    return context.flags & ~engine.inferredTriggerMask() & ~flags::capsLock;
}

void RuleMappingBehaviorProcessor::postMapped(const RemapBehaviorEventContext& context, RemapEngine& engine,
                                              hotkeykit::KeyCode target) {
    const EventFlags received = postedFlags(context, engine);
    // The record comes first: whatever the post does, the key-up finds it.
    engine.recordReplacement(context.keyCode, SyntheticKeyOutput{target, received});
    engine.debugLog([&] {
        return "mapped key source=" + std::string(hotkeykit::name(context.key)) + " target=" +
               std::string(hotkeykit::name(target)) + " orvaneActive=" + boolText(context.isOrvaneActive) +
               " flags=" + RemapEngine::flagsDescription(received);
    });
    engine.postSyntheticKey(target, true, received);
}

void RuleMappingBehaviorProcessor::postChord(const RemapBehaviorEventContext& context, RemapEngine& engine) {
    const auto& configuration = engine.configuration();
    EventFlags chord = postedFlags(context, engine) | flags::orvaneChord;
    if (configuration.includeShiftInOrvaneModifiers) chord |= flags::shift;
    engine.recordReplacement(context.keyCode, SyntheticKeyOutput{context.key, chord});
    engine.debugLog([&] {
        auto name = std::string(hotkeykit::name(context.key));
        return "orvane inject source=" + name + " target=" + name + " flags=" + RemapEngine::flagsDescription(chord) +
               " mode=" + std::string(rawValue(configuration.holdMode));
    });
    engine.postSyntheticKey(context.key, true, chord);
}

}  // namespace orvane
