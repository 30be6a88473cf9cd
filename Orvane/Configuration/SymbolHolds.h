#pragma once

// The vocabulary of symbol holds: the sixteen symbols, the key stroke that types each one,
// the three presets with their binding tables, and one binding.

#include "HotkeyKit/KeyCode.h"
#include "Orvane/Configuration/Hashing.h"
#include "Orvane/Configuration/RawValueEnum.h"
#include "Platform/Json.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace orvane {

enum class SymbolHoldSymbol : std::uint8_t {
    openParen, closeParen, openBracket, closeBracket, openBrace, closeBrace, lessThan, greaterThan,
    singleQuote, doubleQuote, exclamation, questionMark, semicolon, colon, minus, underscore,
};

template <>
struct RawValueCases<SymbolHoldSymbol> {
    static constexpr std::array<std::string_view, 16> names{
        "openParen", "closeParen", "openBracket", "closeBracket", "openBrace", "closeBrace",
        "lessThan", "greaterThan", "singleQuote", "doubleQuote", "exclamation", "questionMark",
        "semicolon", "colon", "minus", "underscore"};
};

// The Shift bit of the platform's 64-bit event-flag set.
inline constexpr std::uint64_t kShiftEventFlag = 0x20000;

// The key stroke a symbol hold posts: the key, with Shift or no flags (US layout).
struct SymbolHoldOutput {
    hotkeykit::KeyCode key = hotkeykit::KeyCode::a;
    std::uint64_t flags = 0;

    friend bool operator==(const SymbolHoldOutput&, const SymbolHoldOutput&) = default;
};

// The one-character text shown in pickers, e.g. "(".
std::string_view displayCharacter(SymbolHoldSymbol symbol);
SymbolHoldOutput output(SymbolHoldSymbol symbol);

enum class SymbolHoldPreset : std::uint8_t { homeRowBrackets, homeRowAnglesAndQuotes, homeRowPunctuation };

template <>
struct RawValueCases<SymbolHoldPreset> {
    static constexpr std::array<std::string_view, 3> names{"homeRowBrackets", "homeRowAnglesAndQuotes",
                                                            "homeRowPunctuation"};
};

struct SymbolHoldBinding {
    hotkeykit::KeyCode source = hotkeykit::KeyCode::a;
    SymbolHoldSymbol symbol = SymbolHoldSymbol::openParen;

    // Identity in lists: the source key's name token, e.g. "a".
    std::string_view id() const { return hotkeykit::name(source); }

    platform::json::Json encode() const;
    static SymbolHoldBinding decode(const platform::json::Json& value, const platform::json::Path& path = {});

    friend bool operator==(const SymbolHoldBinding&, const SymbolHoldBinding&) = default;
};

// Every normalised binding list has this many bindings.
inline constexpr std::size_t kSymbolHoldBindingCount = 6;

// The preset's table over the keys a, s, d, j, k, l, in that order.
std::span<const SymbolHoldBinding, kSymbolHoldBindingCount> defaultBindings(SymbolHoldPreset preset);

void hashAppend(Hasher& hasher, const SymbolHoldBinding& binding);

}  // namespace orvane

ORVANE_STD_HASH(orvane::SymbolHoldBinding);
