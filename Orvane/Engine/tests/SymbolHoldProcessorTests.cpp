/*
 * Checks SymbolHoldBehaviorProcessor, which holds back a bound key and, held for the threshold,
 * types its bound symbol as the US-layout key stroke. A bound key released early or interrupted is
 * typed as itself. It shares the hold, flush and reset rules of the shift holds, and it takes its
 * bindings from the configuration in force. When a key is bound twice the last binding wins. The
 * last tests run it alongside ShiftHoldBehaviorProcessor in behaviour order: the first processor
 * to claim a key owns its hold, and each one flushes only the holds it owns.
 */
#include "Orvane/Engine/SymbolHoldProcessor.h"

#include "Orvane/Engine/ShiftHoldProcessor.h"
#include "Orvane/Engine/tests/HoldScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace orvane::processortests {
namespace {

// Returns the first behaviour entry that carries symbol-hold settings so a case can rebind keys or
// change the scope.
SymbolHoldBehaviorConfiguration& symbolHolds(std::vector<RemapBehaviorConfiguration>& behaviors) {
    auto found = std::find_if(behaviors.begin(), behaviors.end(),
                              [](const auto& behavior) { return behavior.symbolHolds() != nullptr; });
    return *found->symbolHolds();
}

struct SymbolHoldCase {
    const char* name;
    const char* script;
    const char* expected;
    std::function<void(std::vector<RemapBehaviorConfiguration>&)> edit = [](auto&) {};
};

void PrintTo(const SymbolHoldCase& value, std::ostream* out) { *out << value.name; }

class SymbolHoldProcessorTest : public HoldScriptFixture {
protected:
    // Home-row brackets: a ( s [ d { j } k ] l ).
    void configureSymbolHolds(const std::function<void(std::vector<RemapBehaviorConfiguration>&)>& edit) {
        // The first flag switches on the symbol holds with the home-row bindings listed above; the
        // shift holds stay off.
        auto behaviors = presetWithHolds(true, false);
        edit(behaviors);
        configure(std::move(behaviors));
    }
    // Only the symbol processor is asked, so unbound letters pass rather than start a shift hold.
    std::string run(const std::string& script) { return HoldScriptFixture::run(script, {&processor}); }

    SymbolHoldBehaviorProcessor processor;
};

class SymbolHoldScripts : public SymbolHoldProcessorTest, public ::testing::WithParamInterface<SymbolHoldCase> {};

TEST_P(SymbolHoldScripts, TypesWhatTheScriptExpects) {
    configureSymbolHolds(GetParam().edit);
    EXPECT_EQ(run(GetParam().script), GetParam().expected);
}

// Worked rows: D bound to a brace types leftbracket with Shift, and S bound to a bracket types it
// without Shift. K pressed while D is held back flushes D as a tap and then holds K itself. An
// unbound key passes and flushes whatever is held back.
INSTANTIATE_TEST_SUITE_P(
    SymbolHolds, SymbolHoldScripts,
    ::testing::Values(
        SymbolHoldCase{"HoldingDTypesAnOpenBraceOnce", "press d, wait 200, press d, release d",
                       "press d eat | wait 200 +leftbracket/shift -leftbracket/shift | press d eat | release d eat"},
        SymbolHoldCase{"HoldingSTypesAnOpenBracketWithoutShift", "press s, wait 200, release s",
                       "press s eat | wait 200 +leftbracket -leftbracket | release s eat"},
        SymbolHoldCase{"TappingDTypesD", "press d, wait 150, release d", "press d eat | wait 150 | release d eat +d -d"},
        SymbolHoldCase{"PressingKWhileDIsHeldBackTypesDAndHoldsK", "press d, press k, release d, release k",
                       "press d eat | press k flush eat +d -d | release d eat | release k eat +k -k"},
        SymbolHoldCase{"AnUnboundKeyPasses", "press g, release g", "press g pass | release g pass"},
        SymbolHoldCase{"AnUnboundKeyFlushesTheHeldBackKey", "press d, press g", "press d eat | press g flush pass +d -d"},
        SymbolHoldCase{"AKeyBoundTwiceTakesItsLastBinding", "press g, wait 200, release g",
                       "press g eat | wait 200 +0/shift -0/shift | release g eat",
                       [](auto& behaviors) {
                           // Duplicate source keys: the later closeParen binding is the one that
                           // fires, typing 0 with Shift.
                           symbolHolds(behaviors).bindings = {{KeyCode::g, SymbolHoldSymbol::openParen},
                                                              {KeyCode::g, SymbolHoldSymbol::closeParen}};
                       }},
        SymbolHoldCase{"OrvaneStateOnPasses", "orvane on, press d, release d", "orvane on | press d pass | release d pass"},
        SymbolHoldCase{"ShiftHeldPasses", "press d shift, release d", "press d shift pass | release d pass"},
        SymbolHoldCase{"CapsLockOnPasses", "press d caps, release d", "press d caps pass | release d pass"},
        SymbolHoldCase{"CommandHeldPasses", "press d cmd, release d", "press d cmd pass | release d pass"},
        SymbolHoldCase{"FnHeldPasses", "press d fn, release d", "press d fn pass | release d pass"},
        SymbolHoldCase{"ExcludedApplicationPasses", "app com.example.Terminal, press d, release d",
                       "app com.example.Terminal | press d pass | release d pass",
                       [](auto& behaviors) {
                           // Excludes one application from the symbol holds.
                           symbolHolds(behaviors).appScope = scope(AppScopeMode::excludeListedApps, {"com.example.Terminal"});
                       }},
        SymbolHoldCase{"DisabledBehaviourPasses", "press d, release d", "press d pass | release d pass",
                       [](auto& behaviors) { symbolHolds(behaviors).isEnabled = false; }},
        SymbolHoldCase{"ResetTypesTheHeldBackKey", "press d, reset, release d", "press d eat | reset +d -d | release d pass"}),
    [](const auto& info) { return std::string(info.param.name); });

// The output table: every symbol, bound to a and held, types its key stroke on a US layout.
struct SymbolOutputCase {
    // One symbol and the strokes its hold must type.
    SymbolHoldSymbol symbol;
    const char* typed;
};

// rawValue of the symbol is printed here and also serves as the generated test name.
void PrintTo(const SymbolOutputCase& value, std::ostream* out) { *out << rawValue(value.symbol); }

class SymbolOutputs : public SymbolHoldProcessorTest, public ::testing::WithParamInterface<SymbolOutputCase> {};

TEST_P(SymbolOutputs, HoldTypesTheSymbolsKeyStroke) {
    // Binds only A, so every row drives the same key and differs only in output.
    configureSymbolHolds([](auto& behaviors) { symbolHolds(behaviors).bindings = {{KeyCode::a, GetParam().symbol}}; });
    EXPECT_EQ(run("press a, wait 200, release a"),
              std::string("press a eat | wait 200 ") + GetParam().typed + " | release a eat");
}

INSTANTIATE_TEST_SUITE_P(
    SymbolHolds, SymbolOutputs,
    ::testing::Values(SymbolOutputCase{SymbolHoldSymbol::openParen, "+9/shift -9/shift"},
                      SymbolOutputCase{SymbolHoldSymbol::closeParen, "+0/shift -0/shift"},
                      SymbolOutputCase{SymbolHoldSymbol::openBracket, "+leftbracket -leftbracket"},
                      SymbolOutputCase{SymbolHoldSymbol::closeBracket, "+rightbracket -rightbracket"},
                      SymbolOutputCase{SymbolHoldSymbol::openBrace, "+leftbracket/shift -leftbracket/shift"},
                      SymbolOutputCase{SymbolHoldSymbol::closeBrace, "+rightbracket/shift -rightbracket/shift"},
                      SymbolOutputCase{SymbolHoldSymbol::lessThan, "+comma/shift -comma/shift"},
                      SymbolOutputCase{SymbolHoldSymbol::greaterThan, "+period/shift -period/shift"},
                      SymbolOutputCase{SymbolHoldSymbol::singleQuote, "+quote -quote"},
                      SymbolOutputCase{SymbolHoldSymbol::doubleQuote, "+quote/shift -quote/shift"},
                      SymbolOutputCase{SymbolHoldSymbol::exclamation, "+1/shift -1/shift"},
                      SymbolOutputCase{SymbolHoldSymbol::questionMark, "+slash/shift -slash/shift"},
                      SymbolOutputCase{SymbolHoldSymbol::semicolon, "+semicolon -semicolon"},
                      SymbolOutputCase{SymbolHoldSymbol::colon, "+semicolon/shift -semicolon/shift"},
                      SymbolOutputCase{SymbolHoldSymbol::minus, "+minus -minus"},
                      SymbolOutputCase{SymbolHoldSymbol::underscore, "+minus/shift -minus/shift"}),
    [](const auto& info) { return std::string(rawValue(info.param.symbol)); });

// S is held until its bracket fires, and the bracket is posted with flags 0 rather than the
// key-down's numeric-pad bit. K is then pressed and released within the threshold, and its tap
// keeps its own key-down flags.
TEST_F(SymbolHoldProcessorTest, SymbolFlagsReplaceTheKeyDownFlagsWhileTheTapKeepsThem) {
    configureSymbolHolds([](auto&) {});
    constexpr EventFlags numericPad = 0x200000;
    processor.process(down(KeyCode::s, numericPad), host);
    loop.advanceBy(200ms);
    processor.process(down(KeyCode::k, numericPad), host);
    processor.process(up(KeyCode::k), host);
    loop.runUntilIdle();
    const auto& events = session.delivered();
    // Four events: the bracket's down and up, then K's down and up.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].flags, 0u);           // [ from the hold of s
    EXPECT_EQ(events[2].flags, numericPad);  // k tapped with its own flags
}

// Reconfiguring replaces the bindings outright, so after the change G gives minus and D is unbound
// and passes.
TEST_F(SymbolHoldProcessorTest, BindingsFollowTheConfigurationInForce) {
    configureSymbolHolds([](auto&) {});
    EXPECT_EQ(run("press g, release g"), "press g pass | release g pass");
    configureSymbolHolds([](auto& behaviors) {
        symbolHolds(behaviors).bindings = {{KeyCode::g, SymbolHoldSymbol::minus}};
    });
    EXPECT_EQ(run("press g, wait 200, release g, press d, release d"),
              "press g eat | wait 200 +minus -minus | release g eat | press d pass | release d pass");
}

TEST_F(SymbolHoldProcessorTest, MessagesNameTheOutput) {
    configure(presetWithHolds(true, false), [](auto& configuration) { configuration.debugLoggingEnabled = true; });
    // D fires with the leftbracket output and Shift. J is interrupted by K after 30 ms, and K,
    // still held back at reset, logs as a zero-time tap.
    run("press d, wait 200, release d, press j, wait 30, press k, release j, reset");
    auto logged = messages();
    for (const char* expected : {"symbol hold pending key=d thresholdMs=200",
                                 "symbol hold fired key=d output=leftbracket flags=shift", "symbol hold consumed key=d",
                                 "symbol hold interrupted key=j elapsedMs=30 nextKeyCode=40",
                                 "symbol hold interrupted keyup consumed key=j", "symbol hold tap key=k elapsedMs=0",
                                 "symbol hold state cleared"}) {
        EXPECT_NE(std::find(logged.begin(), logged.end(), expected), logged.end()) << expected;
    }
}

// Both hold behaviours on, asked in behaviour order.
class BothHoldProcessors : public HoldScriptFixture {
protected:
    // Both holds are on. The two helpers below differ only in the order the processors are asked.
    BothHoldProcessors() { configure(presetWithHolds(true, true)); }
    std::string symbolsFirst(const std::string& script) { return run(script, {&symbols, &shifts}); }
    std::string shiftsFirst(const std::string& script) { return run(script, {&shifts, &symbols}); }

    SymbolHoldBehaviorProcessor symbols;
    ShiftHoldBehaviorProcessor shifts;
};

// A is bound to an open parenthesis, so asked first the symbol processor claims it and types 9
// with Shift. Neither processor is left with a pending hold.
TEST_F(BothHoldProcessors, ABoundLetterIsASymbolHoldWhenSymbolHoldsComeFirst) {
    EXPECT_EQ(symbolsFirst("press a, wait 200, release a"), "press a eat | wait 200 +9/shift -9/shift | release a eat");
    EXPECT_EQ(symbols.pendingCount() + shifts.pendingCount(), 0u);
}

// Asked first, the shift processor claims A and types a capital.
TEST_F(BothHoldProcessors, ABoundLetterIsAShiftHoldWhenShiftHoldsComeFirst) {
    EXPECT_EQ(shiftsFirst("press a, wait 200, release a"), "press a eat | wait 200 +a/shift -a/shift | release a eat");
}

// F has no symbol binding, so the symbol processor passes it on to the shift holds.
TEST_F(BothHoldProcessors, AnUnboundLetterReachesTheShiftHolds) {
    EXPECT_EQ(symbolsFirst("press f, wait 200, release f"), "press f eat | wait 200 +f/shift -f/shift | release f eat");
}

TEST_F(BothHoldProcessors, EachProcessorFlushesOnlyItsOwnHolds) {
    // The shift processor flushes F as a tap when D arrives, while the symbol processor starts a
    // new hold on D.
    EXPECT_EQ(symbolsFirst("press f, press d"), "press f eat | press d flush eat +f -f");
    EXPECT_TRUE(shifts.isInterrupted(hotkeykit::rawValue(KeyCode::f)));
    EXPECT_NE(symbols.pendingHold(hotkeykit::rawValue(KeyCode::d)), nullptr);
    // F's key-up is swallowed as an interrupted key-up, and D's hold still fires its brace at 200
    // ms.
    EXPECT_EQ(symbolsFirst("release f, wait 200, release d"),
              "release f eat | wait 200 +leftbracket/shift -leftbracket/shift | release d eat");
}

}  // namespace
}  // namespace orvane::processortests
