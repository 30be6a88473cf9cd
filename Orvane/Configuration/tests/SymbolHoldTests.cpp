/*
 * Tests the symbol-hold configuration. The first test normalizes binding lists against a preset's
 * default table; each case is normalized a second time to check that a normalized list comes back
 * unchanged. The other tests pin down two preset tables, each symbol's display character and the
 * stroke it types, parsing symbols from raw values, and the strict JSON coding of one binding.
 */
#include "Builders.h"

#include "Orvane/Configuration/HoldBehaviors.h"
#include "Orvane/Configuration/SymbolHolds.h"

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;
using S = SymbolHoldSymbol;
using Bindings = std::vector<SymbolHoldBinding>;

namespace {

// Copies the preset's default bindings out of the returned span into an owned vector, so they can
// sit in cases and be compared with EXPECT_EQ.
Bindings table(SymbolHoldPreset preset) {
    auto span = defaultBindings(preset);
    return {span.begin(), span.end()};
}

// One row of the normalization test: `input` normalized under `preset` must equal `expected`, and
// `what` labels any failure.
struct NormalizationCase {
    const char* what;
    Bindings input;
    SymbolHoldPreset preset;
    Bindings expected;
};

}  // namespace

// Traced cases: a lone a→minus under homeRowBrackets stays first and takes s, d, j, k, l from the
// table, skipping the table's own a. For input a, s, a the later a survives at its own place after
// s. Off-row f and g leave room for four table entries, a, s, d and j.
TEST(SymbolHoldBindings, NormalizationKeepsLastBindingPerKeyAndFillsToSix) {
    using P = SymbolHoldPreset;
    const std::vector<NormalizationCase> cases{
        {"empty list takes the preset's table", {}, P::homeRowPunctuation, table(P::homeRowPunctuation)},
        {"six distinct bindings pass whatever the preset", table(P::homeRowBrackets), P::homeRowPunctuation,
         table(P::homeRowBrackets)},
        {"one binding is filled from the table",
         {{KeyCode::a, S::minus}},
         P::homeRowBrackets,
         {{KeyCode::a, S::minus}, {KeyCode::s, S::openBracket}, {KeyCode::d, S::openBrace},
          {KeyCode::j, S::closeBrace}, {KeyCode::k, S::closeBracket}, {KeyCode::l, S::closeParen}}},
        {"the last binding of a key wins, at its place",
         {{KeyCode::a, S::openParen}, {KeyCode::s, S::openBracket}, {KeyCode::a, S::exclamation}},
         P::homeRowBrackets,
         {{KeyCode::s, S::openBracket}, {KeyCode::a, S::exclamation}, {KeyCode::d, S::openBrace},
          {KeyCode::j, S::closeBrace}, {KeyCode::k, S::closeBracket}, {KeyCode::l, S::closeParen}}},
        {"keys off the home row stay and fewer table entries are added",
         {{KeyCode::f, S::colon}, {KeyCode::g, S::colon}},
         P::homeRowBrackets,
         {{KeyCode::f, S::colon}, {KeyCode::g, S::colon}, {KeyCode::a, S::openParen}, {KeyCode::s, S::openBracket},
          {KeyCode::d, S::openBrace}, {KeyCode::j, S::closeBrace}}},
        {"seven distinct keys keep the first six",
         {{KeyCode::q, S::minus}, {KeyCode::w, S::minus}, {KeyCode::e, S::minus}, {KeyCode::r, S::minus},
          {KeyCode::t, S::minus}, {KeyCode::y, S::minus}, {KeyCode::u, S::minus}},
         P::homeRowBrackets,
         {{KeyCode::q, S::minus}, {KeyCode::w, S::minus}, {KeyCode::e, S::minus}, {KeyCode::r, S::minus},
          {KeyCode::t, S::minus}, {KeyCode::y, S::minus}}},
    };
    for (const auto& c : cases) {
        auto result = SymbolHoldBehaviorConfiguration::normalizedBindings(c.input, c.preset);
        EXPECT_EQ(result, c.expected) << c.what;
        // Normalizing a result again must return it unchanged, so a list that was saved after
        // normalization passes through as it is.
        EXPECT_EQ(SymbolHoldBehaviorConfiguration::normalizedBindings(result, c.preset), result) << c.what;
    }
}

TEST(SymbolHoldBindings, PresetTablesCoverTheHomeRowKeys) {
    // Both tables bind the home-row keys a, s, d, j, k and l, in that order.
    EXPECT_EQ(table(SymbolHoldPreset::homeRowAnglesAndQuotes),
              (Bindings{{KeyCode::a, S::lessThan}, {KeyCode::s, S::openParen}, {KeyCode::d, S::doubleQuote},
                        {KeyCode::j, S::singleQuote}, {KeyCode::k, S::closeParen}, {KeyCode::l, S::greaterThan}}));
    EXPECT_EQ(table(SymbolHoldPreset::homeRowPunctuation),
              (Bindings{{KeyCode::a, S::exclamation}, {KeyCode::s, S::colon}, {KeyCode::d, S::minus},
                        {KeyCode::j, S::underscore}, {KeyCode::k, S::semicolon}, {KeyCode::l, S::questionMark}}));
}

TEST(SymbolHoldSymbol, CharactersOutputsAndRawValues) {
    std::string characters;
    // Characters are joined in the order allCases yields them, so the expected string fixes that
    // order as well as each character.
    for (auto symbol : allCases<SymbolHoldSymbol>()) characters += displayCharacter(symbol);
    EXPECT_EQ(characters, "()[]{}<>'\"!?;:-_");
    // A shifted symbol is its base key plus kShiftEventFlag: the double quote is a shifted quote,
    // the open paren a shifted nine, and the underscore a shifted minus.
    EXPECT_EQ(output(S::doubleQuote), (SymbolHoldOutput{KeyCode::quote, kShiftEventFlag}));
    EXPECT_EQ(output(S::singleQuote), (SymbolHoldOutput{KeyCode::quote, 0}));
    EXPECT_EQ(output(S::openParen), (SymbolHoldOutput{KeyCode::nine, kShiftEventFlag}));
    EXPECT_EQ(output(S::underscore), (SymbolHoldOutput{KeyCode::minus, kShiftEventFlag}));
    // A raw value is the case name, matched with its exact case; the displayed character is
    // refused.
    EXPECT_EQ(fromRawValue<SymbolHoldSymbol>("openParen"), S::openParen);
    EXPECT_FALSE(fromRawValue<SymbolHoldSymbol>("OpenParen"));
    EXPECT_FALSE(fromRawValue<SymbolHoldSymbol>("("));
    // A binding's id is the name of its source key.
    EXPECT_EQ((SymbolHoldBinding{KeyCode::a, S::minus}.id()), "a");
}

TEST(SymbolHoldBinding, CodingIsStrict) {
    SymbolHoldBinding binding{KeyCode::j, S::closeBrace};
    // The source is encoded as a number and the symbol as its case name.
    EXPECT_EQ(platform::json::dump(binding.encode()), R"({"source":38,"symbol":"closeBrace"})");
    EXPECT_EQ(SymbolHoldBinding::decode(binding.encode()), binding);
    // Each of these must throw DecodingError: a missing symbol, a source the decoder refuses, a
    // symbol name in the wrong case, and a null source.
    for (const char* bad : {R"({"source":38})", R"({"source":10,"symbol":"minus"})", R"({"source":38,"symbol":"Minus"})",
                            R"({"source":null,"symbol":"minus"})"})
        EXPECT_THROW(SymbolHoldBinding::decode(platform::json::parse(bad)), platform::json::DecodingError) << bad;
}
