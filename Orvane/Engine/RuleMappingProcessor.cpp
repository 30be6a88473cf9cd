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

    // Neither the trigger's own modifier nor the Caps Lock state belongs on a posted key.
    const EventFlags received = context.flags & ~engine.inferredTriggerMask() & ~flags::capsLock;
    const auto target = context.activeGroups ? context.activeGroups->target(context.keyCode, context.isOrvaneActive)
                                             : std::nullopt;
    if (target) {
        // The record comes first: whatever the post does, the key-up finds it.
        engine.recordReplacement(context.keyCode, SyntheticKeyOutput{*target, received});
        engine.debugLog([&] {
            return "mapped key source=" + std::string(hotkeykit::name(context.key)) + " target=" +
                   std::string(hotkeykit::name(*target)) + " orvaneActive=" + boolText(context.isOrvaneActive) +
                   " flags=" + RemapEngine::flagsDescription(received);
        });
        engine.postSyntheticKey(*target, true, received);
        return true;
    }

    const auto& configuration = engine.configuration();
    if (!context.isOrvaneActive || !injectsModifiers(configuration.holdMode)) return false;

    EventFlags chord = received | flags::orvaneChord;
    if (configuration.includeShiftInOrvaneModifiers) chord |= flags::shift;
    engine.recordReplacement(context.keyCode, SyntheticKeyOutput{context.key, chord});
    engine.debugLog([&] {
        auto name = std::string(hotkeykit::name(context.key));
        return "orvane inject source=" + name + " target=" + name + " flags=" + RemapEngine::flagsDescription(chord) +
               " mode=" + std::string(rawValue(configuration.holdMode));
    });
    engine.postSyntheticKey(context.key, true, chord);
    return true;
}

}  // namespace orvane
