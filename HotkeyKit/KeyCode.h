#pragma once

// The key vocabulary of the whole system: one physical key of a Mac keyboard, named by its
// virtual key code. Every lookup here is a table access; the remap engine calls them on every
// keystroke.

#include "Platform/Json.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

namespace hotkeykit {

// The raw value is the virtual key code. Cases named by a C++ keyword carry a "Key" suffix.
enum class KeyCode : std::uint16_t {
    a = 0, s = 1, d = 2, f = 3, h = 4, g = 5, z = 6, x = 7, c = 8, v = 9,
    b = 11, q = 12, w = 13, e = 14, r = 15, y = 16, t = 17,
    one = 18, two = 19, three = 20, four = 21, six = 22, five = 23, equal = 24, nine = 25,
    seven = 26, minus = 27, eight = 28, zero = 29, rightBracket = 30, o = 31, u = 32,
    leftBracket = 33, i = 34, p = 35, returnKey = 36, l = 37, j = 38, quote = 39, k = 40,
    semicolon = 41, backslash = 42, comma = 43, slash = 44, n = 45, m = 46, period = 47,
    tab = 48, space = 49, grave = 50, deleteKey = 51, escape = 53,
    command = 55, shift = 56, capsLock = 57, option = 58, control = 59,
    rightCommand = 54, rightShift = 60, rightOption = 61, rightControl = 62, function = 63,
    f17 = 64, volumeUp = 72, volumeDown = 73, mute = 74, f18 = 79, f19 = 80, f20 = 90,
    f5 = 96, f6 = 97, f7 = 98, f3 = 99, f8 = 100, f9 = 101, f11 = 103, f13 = 105, f16 = 106,
    f14 = 107, f10 = 109, f12 = 111, f15 = 113, help = 114, home = 115, pageUp = 116,
    forwardDelete = 117, f4 = 118, end = 119, f2 = 120, pageDown = 121, f1 = 122,
    leftArrow = 123, rightArrow = 124, downArrow = 125, upArrow = 126,
    keypad0 = 82, keypad1 = 83, keypad2 = 84, keypad3 = 85, keypad4 = 86, keypad5 = 87,
    keypad6 = 88, keypad7 = 89, keypad8 = 91, keypad9 = 92,
    keypadDecimal = 65, keypadMultiply = 67, keypadPlus = 69, keypadClear = 71,
    keypadDivide = 75, keypadEnter = 76, keypadMinus = 78, keypadEquals = 81,
};

inline constexpr std::size_t kKeyCodeCount = 113;

constexpr std::uint16_t rawValue(KeyCode key) { return static_cast<std::uint16_t>(key); }
// The key code a global hot-key binding expects: the virtual key code, widened.
constexpr std::uint32_t carbonKeyCode(KeyCode key) { return rawValue(key); }

// The 113 keys in declaration order; every search over all keys walks them in this order.
std::span<const KeyCode, kKeyCodeCount> allKeyCodes();
// Position of the key in allKeyCodes().
std::size_t declarationIndex(KeyCode key);

std::optional<KeyCode> keyCodeFromRaw(std::uint16_t raw);
// The key whose name token equals the text after full Unicode lower-casing; no trimming.
std::optional<KeyCode> keyCodeFromName(std::string_view text);

// Name token ("return", "1", "fn", "up"): lower case, unique per key.
std::string_view name(KeyCode key);
// Keycap symbol ("⏎", "A", "F5").
std::string_view glyph(KeyCode key);
// Short word for the word form of a shortcut ("Return", "Esc", "PgUp").
std::string_view displayName(KeyCode key);

// ---- Categories: nine small enumerations that partition the keys. ----

enum class LetterKey : std::uint8_t { a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z };
enum class DigitKey : std::uint8_t { zero, one, two, three, four, five, six, seven, eight, nine };
enum class FunctionKey : std::uint8_t {
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20
};
enum class NavigationKey : std::uint8_t { up, down, left, right, home, end, pageUp, pageDown };
enum class EditingKey : std::uint8_t { deleteKey, forwardDelete, escape, tab, space, returnKey, capsLock, help };
enum class MediaKey : std::uint8_t { volumeUp, volumeDown, mute };
enum class SymbolKey : std::uint8_t {
    minus, equal, leftBracket, rightBracket, quote, semicolon, backslash, comma, period, slash, grave
};
enum class ModifierKey : std::uint8_t {
    command, shift, option, control, function, rightCommand, rightShift, rightOption, rightControl
};
enum class KeypadKey : std::uint8_t {
    keypad0, keypad1, keypad2, keypad3, keypad4, keypad5, keypad6, keypad7, keypad8, keypad9,
    keypadDecimal, keypadMultiply, keypadPlus, keypadClear, keypadDivide, keypadEnter, keypadMinus,
    keypadEquals
};

// Each category's cases in order (allCases).
template <typename Category> std::span<const Category> allCategoryCases();

// Raw values: text for every category except FunctionKey, whose raw value is 1...20.
std::string_view rawValue(LetterKey);
std::string_view rawValue(DigitKey);
int rawValue(FunctionKey);
std::string_view rawValue(NavigationKey);
std::string_view rawValue(EditingKey);
std::string_view rawValue(MediaKey);
std::string_view rawValue(SymbolKey);
std::string_view rawValue(ModifierKey);
std::string_view rawValue(KeypadKey);

// The case whose raw value equals the argument exactly (same characters, same case).
template <typename Category> std::optional<Category> categoryCaseFromRaw(std::string_view raw);
std::optional<FunctionKey> functionKeyFromRaw(std::int64_t raw);

KeyCode keyCode(LetterKey);
KeyCode keyCode(DigitKey);
KeyCode keyCode(FunctionKey);
KeyCode keyCode(NavigationKey);
KeyCode keyCode(EditingKey);
KeyCode keyCode(MediaKey);
KeyCode keyCode(SymbolKey);
KeyCode keyCode(ModifierKey);
KeyCode keyCode(KeypadKey);

// The tagged union of the nine categories; the alternative's index is the category case in
// the order letter, digit, function, navigation, editing, media, symbol, modifier, keypad.
using KeyCategory = std::variant<LetterKey, DigitKey, FunctionKey, NavigationKey, EditingKey, MediaKey,
                                 SymbolKey, ModifierKey, KeypadKey>;

KeyCategory category(KeyCode key);

// ---- JSON ----

// A key is its virtual key code as a number.
platform::json::Json encodeKeyCode(KeyCode key);
// A non-number is typeMismatch; a number that names no key is dataCorrupted.
KeyCode decodeKeyCode(const platform::json::Json& value, const platform::json::Path& path);

// A category case is its raw value (a string, or a number for FunctionKey); a raw value that
// names no case is dataCorrupted.
template <typename Category> platform::json::Json encodeCategoryCase(Category value);
template <typename Category>
Category decodeCategoryCase(const platform::json::Json& value, const platform::json::Path& path);

}  // namespace hotkeykit
