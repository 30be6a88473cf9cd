/*
 * Tests how behaviour processors are registered, ordered and consulted by the engine. A recording
 * stub stands in for each behaviour kind and, when given a list, appends "name call" lines to it,
 * so tests can assert exact call sequences. The registry test checks placement of repeated kinds,
 * the ordering test runs table cases through orderedBehaviorKinds, and the fixture tests drive a
 * harness owning three stubs through key events, pushes and resets.
 */
#include "Orvane/Engine/Testing/EngineHarness.h"

#include "Orvane/Configuration/OnboardingPreset.h"

#include <gtest/gtest.h>

using hotkeykit::KeyCode;
using namespace orvane;
using orvane::testing::EngineHarness;
using Kinds = std::vector<RemapBehaviorKind>;
using Lines = std::vector<std::string>;

namespace {

constexpr auto rules = RemapBehaviorKind::ruleGroup;
constexpr auto symbols = RemapBehaviorKind::symbolHolds;
constexpr auto shifts = RemapBehaviorKind::shiftHolds;

// prepare and process return the public flags prepares and consumes, which tests flip between
// events to steer consultation.
class NamedProcessor final : public RemapBehaviorProcessor {
public:
    NamedProcessor(RemapBehaviorKind kind, std::string name, Lines* calls = nullptr)
        : name(std::move(name)), kind_(kind), calls_(calls) {}
    RemapBehaviorKind kind() const override { return kind_; }
    bool prepare(const RemapBehaviorEventContext&, RemapProcessorHost&) override { return record("prepare", prepares); }
    bool process(const RemapBehaviorEventContext&, RemapProcessorHost&) override { return record("process", consumes); }
    void reset(RemapProcessorHost&) override { record("reset", false); }

    std::string name;
    bool prepares = false;
    bool consumes = false;

private:
    // Records only when a list pointer was supplied, so stubs built without one, as in the
    // registry test, log nothing; the result passes through unchanged.
    bool record(const char* call, bool result) {
        if (calls_) calls_->push_back(name + " " + call);
        return result;
    }
    RemapBehaviorKind kind_;
    Lines* calls_;
};

// Entries of other kinds keep their preset state.
std::vector<RemapBehaviorConfiguration> preset(bool symbolHolds, bool shiftHolds) {
    auto behaviors = presetBehaviors(OnboardingPreset::orvaneHJKL);
    for (auto& behavior : behaviors) {
        if (behavior.kind() == symbols) behavior.setEnabled(symbolHolds);
        if (behavior.kind() == shifts) behavior.setEnabled(shiftHolds);
    }
    return behaviors;
}

// Priority and name are the sort keys the ordering cases vary.
ShiftHoldBehaviorConfiguration shiftBehavior(std::int64_t priority, bool enabled, std::string name = "Shift Holds") {
    ShiftHoldBehaviorConfiguration behavior;
    behavior.name = std::move(name);
    behavior.priority = priority;
    behavior.isEnabled = enabled;
    return behavior;
}

SymbolHoldBehaviorConfiguration symbolBehavior(std::int64_t priority, bool enabled, std::string name = "Symbol Holds") {
    SymbolHoldBehaviorConfiguration behavior;
    behavior.name = std::move(name);
    behavior.priority = priority;
    behavior.isEnabled = enabled;
    return behavior;
}

}  // namespace

// With first(shifts), rule, second(shifts), shifts keeps the first slot but processor(shifts) is
// second; a kind never registered yields nullptr.
TEST(ProcessorRegistry, FirstProcessorOfAKindFixesItsPlaceAndTheLastOneServesIt) {
    NamedProcessor first(shifts, "first"), rule(rules, "rule"), second(shifts, "second");
    RemapBehaviorProcessor* list[] = {&first, &rule, &second};
    RemapBehaviorProcessorRegistry registry(list);
    EXPECT_EQ(registry.orderedKinds(), (Kinds{shifts, rules}));
    EXPECT_EQ(registry.processor(shifts), &second);
    EXPECT_EQ(registry.processor(symbols), nullptr);
    EXPECT_EQ(registry.orderedProcessors(), (std::vector<RemapBehaviorProcessor*>{&second, &rule}));
}

// rules always leads, even with no behaviours or a disabled rule group. Hold kinds appear once
// each, only when enabled, by ascending priority, then case-insensitive name, then stored order.
TEST(ProcessorOrder, RuleMappingFirstThenEnabledHoldKindsInBehaviourOrder) {
    struct Case {
        const char* name;
        std::vector<RemapBehaviorConfiguration> behaviors;
        Kinds expected;
    };
    auto disabledGroup = preset(false, false);
    disabledGroup.front().setEnabled(false);
    auto shiftFirst = preset(true, true);
    for (auto& behavior : shiftFirst) {
        // Priority 5 sorts shift holds before the preset's symbol holds, as the third case
        // expects.
        if (behavior.kind() == shifts) behavior.shiftHolds()->priority = 5;
    }
    Case cases[] = {
        {"no behaviours", {}, {rules}},
        {"preset with both holds on", preset(true, true), {rules, symbols, shifts}},
        {"shift holds given the lower priority", shiftFirst, {rules, shifts, symbols}},
        {"disabled rule group", disabledGroup, {rules}},
        {"two enabled symbol-hold behaviours", {symbolBehavior(1, true), symbolBehavior(2, true)}, {rules, symbols}},
        {"disabled shift holds with a lower priority", {shiftBehavior(1, false), symbolBehavior(2, true)}, {rules, symbols}},
        {"equal priorities order by name ignoring case",
         {symbolBehavior(3, true, "beta"), shiftBehavior(3, true, "Alpha")},
         {rules, shifts, symbols}},
        {"names equal but for case keep their stored order",
         {symbolBehavior(3, true, "Holds"), shiftBehavior(3, true, "holds")},
         {rules, symbols, shifts}},
    };
    for (const auto& [name, behaviors, expected] : cases) {
        EXPECT_EQ(orderedBehaviorKinds(behaviors), expected) << name;
    }
}

class ProcessorConsultation : public ::testing::Test {
protected:
    // The push resets every processor, so calls is cleared to keep those resets out of each test's
    // expectations.
    ProcessorConsultation() {
        harness.configuration.behaviors = preset(true, true);
        harness.push();
        calls.clear();
    }
    // The harness owns the stubs; the raw symbol pointer lets tests flip that stub's flags
    // afterwards.
    static std::vector<std::unique_ptr<RemapBehaviorProcessor>> make(Lines& calls, NamedProcessor*& symbol) {
        std::vector<std::unique_ptr<RemapBehaviorProcessor>> processors;
        processors.push_back(std::make_unique<NamedProcessor>(rules, "rules", &calls));
        auto symbolProcessor = std::make_unique<NamedProcessor>(symbols, "symbols", &calls);
        symbol = symbolProcessor.get();
        processors.push_back(std::move(symbolProcessor));
        processors.push_back(std::make_unique<NamedProcessor>(shifts, "shift", &calls));
        return processors;
    }
    Lines calls;
    NamedProcessor* symbol = nullptr;
    // Declared after calls and symbol so both exist before the harness, whose factory captures
    // this and writes into them.
    EngineHarness harness{{.processors = [this] { return make(calls, symbol); }}};
};

// Each enabled kind prepares in order, then process stops at symbols because it consumed: shift is
// never asked and nothing reaches the applications.
TEST_F(ProcessorConsultation, EveryActiveProcessorPreparesAndTheFirstConsumerEndsTheAsking) {
    symbol->prepares = true;
    symbol->consumes = true;
    harness.down(KeyCode::a);
    EXPECT_EQ(calls, (Lines{"rules prepare", "symbols prepare", "shift prepare", "rules process", "symbols process"}));
    EXPECT_EQ(harness.output(), Lines{});
}

// Resets go to all three processors, yet with both holds off only rules is consulted on the next
// key-down.
TEST_F(ProcessorConsultation, ResetReachesEveryProcessorEvenWhenItsBehaviourIsOff) {
    harness.configuration.behaviors = preset(false, false);
    harness.push();
    EXPECT_EQ(calls, (Lines{"rules reset", "symbols reset", "shift reset"}));
    calls.clear();
    harness.down(KeyCode::a);
    EXPECT_EQ(calls, (Lines{"rules prepare", "rules process"}));
}

// The key-up goes only to symbols, which took the key-down, even though it no longer consumes and
// the trigger and frontmost app changed.
TEST_F(ProcessorConsultation, KeyUpOfAHeldKeyGoesOnlyToItsHolderWhateverChangedMeanwhile) {
    symbol->consumes = true;
    harness.down(KeyCode::a);
    symbol->consumes = false;
    harness.trigger(true);
    harness.workspace.frontmost = "com.example.Other";
    harness.repeat(KeyCode::a);
    calls.clear();
    harness.up(KeyCode::a);
    EXPECT_EQ(calls, (Lines{"symbols process"}));
}
