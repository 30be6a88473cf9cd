/*
 * Backs the symbol-hold vocabulary with constant tables. One table has an entry per symbol giving
 * its display text and the key stroke that types it, and three six-binding preset tables cover a,
 * s, d, j, k and l. displayCharacter and output index the symbol table by the enum's numeric
 * value. defaultBindings hands out a span over a static preset table, and a binding encodes its
 * source key and its symbol's raw-value name.
 */
#include "Orvane/Configuration/SymbolHolds.h"

#include "Orvane/Configuration/Coding.h"

namespace orvane {

using hotkeykit::KeyCode;
using platform::json::Json;
using platform::json::Path;

namespace {

struct SymbolFacts {
    std::string_view character;
    SymbolHoldOutput output;
};

// Short alias used only to keep the rows of kSymbols readable.
constexpr std::uint64_t shift = kShiftEventFlag;

// In the order of SymbolHoldSymbol.
constexpr std::array<SymbolFacts, 16> kSymbols{{
    {"(", {KeyCode::nine, shift}},
    {")", {KeyCode::zero, shift}},
    {"[", {KeyCode::leftBracket, 0}},
    {"]", {KeyCode::rightBracket, 0}},
    {"{", {KeyCode::leftBracket, shift}},
    {"}", {KeyCode::rightBracket, shift}},
    {"<", {KeyCode::comma, shift}},
    {">", {KeyCode::period, shift}},
    {"'", {KeyCode::quote, 0}},
    {"\"", {KeyCode::quote, shift}},
    {"!", {KeyCode::one, shift}},
    {"?", {KeyCode::slash, shift}},
    {";", {KeyCode::semicolon, 0}},
    {":", {KeyCode::semicolon, shift}},
    {"-", {KeyCode::minus, 0}},
    {"_", {KeyCode::minus, shift}},
}};

using S = SymbolHoldSymbol;
using Table = std::array<SymbolHoldBinding, kSymbolHoldBindingCount>;

// Pairs the fixed key order a, s, d, j, k, l with six symbols given in that order, so each preset
// is written as one call.
constexpr Table table(S a, S s, S d, S j, S k, S l) {
    return {{{KeyCode::a, a}, {KeyCode::s, s}, {KeyCode::d, d}, {KeyCode::j, j}, {KeyCode::k, k}, {KeyCode::l, l}}};
}

// Mirrored so the left hand opens and the right hand closes: a ( and l ), s [ and k ], d { and j
// }.
constexpr Table kBrackets = table(S::openParen, S::openBracket, S::openBrace, S::closeBrace, S::closeBracket,
                                  S::closeParen);
constexpr Table kAnglesAndQuotes = table(S::lessThan, S::openParen, S::doubleQuote, S::singleQuote,
                                         S::closeParen, S::greaterThan);
constexpr Table kPunctuation = table(S::exclamation, S::colon, S::minus, S::underscore, S::semicolon,
                                     S::questionMark);

}  // namespace

// For example, colon has enum value 13, and row 13 is ":" typed as Shift plus semicolon.
std::string_view displayCharacter(SymbolHoldSymbol symbol) { return kSymbols[std::size_t(symbol)].character; }

SymbolHoldOutput output(SymbolHoldSymbol symbol) { return kSymbols[std::size_t(symbol)].output; }

// The tables are namespace-scope constants, so the returned fixed-extent span never dangles.
std::span<const SymbolHoldBinding, kSymbolHoldBindingCount> defaultBindings(SymbolHoldPreset preset) {
    switch (preset) {
        case SymbolHoldPreset::homeRowBrackets: return kBrackets;
        case SymbolHoldPreset::homeRowAnglesAndQuotes: return kAnglesAndQuotes;
        case SymbolHoldPreset::homeRowPunctuation: return kPunctuation;
    }
    // Reached only for a value outside the three enumerators, such as one cast from an integer; it
    // falls back to the brackets table.
    return kBrackets;
}

Json SymbolHoldBinding::encode() const {
    Json object = Json::object();
    object["source"] = hotkeykit::encodeKeyCode(source);
    // The symbol is written as its name string from RawValueCases, e.g. "minus", not as its
    // number.
    object["symbol"] = encodeRawValue(symbol);
    return object;
}

SymbolHoldBinding SymbolHoldBinding::decode(const Json& value, const Path& path) {
    platform::json::requireObject(value, path);
    SymbolHoldBinding binding;
    binding.source = coding::required(value, "source", path, hotkeykit::decodeKeyCode);
    binding.symbol = coding::required(value, "symbol", path, decodeRawValue<SymbolHoldSymbol>);
    return binding;
}

void hashAppend(Hasher& hasher, const SymbolHoldBinding& binding) {
    hasher.add(hotkeykit::rawValue(binding.source));
    hasher.add(rawValue(binding.symbol));
}

}  // namespace orvane
