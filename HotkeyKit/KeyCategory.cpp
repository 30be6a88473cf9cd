/*
 * Maps each of the nine key categories to and from its raw value and its KeyCode through one
 * compile-time table per category, and builds a reverse table from virtual key code to category.
 * Each table is indexed directly by the case's enum value, which the static_asserts check, so
 * entry() is a single array access. category() reads a lazily built 127-slot array filled from all
 * nine tables. The JSON helpers encode a case as its raw value and decode it by searching the
 * table, reporting failures through platform::json; explicit instantiations at the end let other
 * files call the templates.
 */
#include "HotkeyKit/KeyCode.h"

#include <array>
#include <limits>
#include <string>
#include <type_traits>

namespace hotkeykit {

namespace json = platform::json;

namespace {

// One row of a category table: the enum case, its raw value (text, or an int for FunctionKey) and
// the physical key it stands for.
template <typename Category, typename Raw>
struct CaseInfo {
    Category value;
    Raw raw;
    KeyCode key;
};

template <typename Category>
using TextCase = CaseInfo<Category, std::string_view>;

// Each table lists its cases in declaration order, so a case's value is its index.
constexpr std::array<TextCase<LetterKey>, 26> kLetters{{
    {LetterKey::a, "a", KeyCode::a}, {LetterKey::b, "b", KeyCode::b}, {LetterKey::c, "c", KeyCode::c},
    {LetterKey::d, "d", KeyCode::d}, {LetterKey::e, "e", KeyCode::e}, {LetterKey::f, "f", KeyCode::f},
    {LetterKey::g, "g", KeyCode::g}, {LetterKey::h, "h", KeyCode::h}, {LetterKey::i, "i", KeyCode::i},
    {LetterKey::j, "j", KeyCode::j}, {LetterKey::k, "k", KeyCode::k}, {LetterKey::l, "l", KeyCode::l},
    {LetterKey::m, "m", KeyCode::m}, {LetterKey::n, "n", KeyCode::n}, {LetterKey::o, "o", KeyCode::o},
    {LetterKey::p, "p", KeyCode::p}, {LetterKey::q, "q", KeyCode::q}, {LetterKey::r, "r", KeyCode::r},
    {LetterKey::s, "s", KeyCode::s}, {LetterKey::t, "t", KeyCode::t}, {LetterKey::u, "u", KeyCode::u},
    {LetterKey::v, "v", KeyCode::v}, {LetterKey::w, "w", KeyCode::w}, {LetterKey::x, "x", KeyCode::x},
    {LetterKey::y, "y", KeyCode::y}, {LetterKey::z, "z", KeyCode::z},
}};

// Raw values are the digit characters as text; the KeyCode column is not in digit order, because
// the digit keys' virtual codes are not contiguous (six is 22, five is 23).
constexpr std::array<TextCase<DigitKey>, 10> kDigits{{
    {DigitKey::zero, "0", KeyCode::zero}, {DigitKey::one, "1", KeyCode::one},
    {DigitKey::two, "2", KeyCode::two}, {DigitKey::three, "3", KeyCode::three},
    {DigitKey::four, "4", KeyCode::four}, {DigitKey::five, "5", KeyCode::five},
    {DigitKey::six, "6", KeyCode::six}, {DigitKey::seven, "7", KeyCode::seven},
    {DigitKey::eight, "8", KeyCode::eight}, {DigitKey::nine, "9", KeyCode::nine},
}};

// Raw values are the numbers 1 to 20, and row i holds raw value i + 1; functionKeyFromRaw relies
// on this to index by raw - 1 instead of searching.
constexpr std::array<CaseInfo<FunctionKey, int>, 20> kFunctionKeys{{
    {FunctionKey::f1, 1, KeyCode::f1}, {FunctionKey::f2, 2, KeyCode::f2}, {FunctionKey::f3, 3, KeyCode::f3},
    {FunctionKey::f4, 4, KeyCode::f4}, {FunctionKey::f5, 5, KeyCode::f5}, {FunctionKey::f6, 6, KeyCode::f6},
    {FunctionKey::f7, 7, KeyCode::f7}, {FunctionKey::f8, 8, KeyCode::f8}, {FunctionKey::f9, 9, KeyCode::f9},
    {FunctionKey::f10, 10, KeyCode::f10}, {FunctionKey::f11, 11, KeyCode::f11},
    {FunctionKey::f12, 12, KeyCode::f12}, {FunctionKey::f13, 13, KeyCode::f13},
    {FunctionKey::f14, 14, KeyCode::f14}, {FunctionKey::f15, 15, KeyCode::f15},
    {FunctionKey::f16, 16, KeyCode::f16}, {FunctionKey::f17, 17, KeyCode::f17},
    {FunctionKey::f18, 18, KeyCode::f18}, {FunctionKey::f19, 19, KeyCode::f19},
    {FunctionKey::f20, 20, KeyCode::f20},
}};

// In the text tables each raw text is the same lower-case token that name() gives for that key in
// KeyCode.cpp, for example "pageup" for KeyCode::pageUp.
constexpr std::array<TextCase<NavigationKey>, 8> kNavigationKeys{{
    {NavigationKey::up, "up", KeyCode::upArrow}, {NavigationKey::down, "down", KeyCode::downArrow},
    {NavigationKey::left, "left", KeyCode::leftArrow}, {NavigationKey::right, "right", KeyCode::rightArrow},
    {NavigationKey::home, "home", KeyCode::home}, {NavigationKey::end, "end", KeyCode::end},
    {NavigationKey::pageUp, "pageup", KeyCode::pageUp}, {NavigationKey::pageDown, "pagedown", KeyCode::pageDown},
}};

constexpr std::array<TextCase<EditingKey>, 8> kEditingKeys{{
    {EditingKey::deleteKey, "delete", KeyCode::deleteKey},
    {EditingKey::forwardDelete, "forwarddelete", KeyCode::forwardDelete},
    {EditingKey::escape, "escape", KeyCode::escape}, {EditingKey::tab, "tab", KeyCode::tab},
    {EditingKey::space, "space", KeyCode::space}, {EditingKey::returnKey, "return", KeyCode::returnKey},
    {EditingKey::capsLock, "capslock", KeyCode::capsLock}, {EditingKey::help, "help", KeyCode::help},
}};

constexpr std::array<TextCase<MediaKey>, 3> kMediaKeys{{
    {MediaKey::volumeUp, "volumeup", KeyCode::volumeUp},
    {MediaKey::volumeDown, "volumedown", KeyCode::volumeDown},
    {MediaKey::mute, "mute", KeyCode::mute},
}};

constexpr std::array<TextCase<SymbolKey>, 11> kSymbolKeys{{
    {SymbolKey::minus, "minus", KeyCode::minus}, {SymbolKey::equal, "equal", KeyCode::equal},
    {SymbolKey::leftBracket, "leftbracket", KeyCode::leftBracket},
    {SymbolKey::rightBracket, "rightbracket", KeyCode::rightBracket},
    {SymbolKey::quote, "quote", KeyCode::quote}, {SymbolKey::semicolon, "semicolon", KeyCode::semicolon},
    {SymbolKey::backslash, "backslash", KeyCode::backslash}, {SymbolKey::comma, "comma", KeyCode::comma},
    {SymbolKey::period, "period", KeyCode::period}, {SymbolKey::slash, "slash", KeyCode::slash},
    {SymbolKey::grave, "grave", KeyCode::grave},
}};

// Left and right modifier keys are separate cases with separate raw values; the function key's raw
// value is "fn".
constexpr std::array<TextCase<ModifierKey>, 9> kModifierKeys{{
    {ModifierKey::command, "command", KeyCode::command}, {ModifierKey::shift, "shift", KeyCode::shift},
    {ModifierKey::option, "option", KeyCode::option}, {ModifierKey::control, "control", KeyCode::control},
    {ModifierKey::function, "fn", KeyCode::function},
    {ModifierKey::rightCommand, "rightcommand", KeyCode::rightCommand},
    {ModifierKey::rightShift, "rightshift", KeyCode::rightShift},
    {ModifierKey::rightOption, "rightoption", KeyCode::rightOption},
    {ModifierKey::rightControl, "rightcontrol", KeyCode::rightControl},
}};

constexpr std::array<TextCase<KeypadKey>, 18> kKeypadKeys{{
    {KeypadKey::keypad0, "keypad0", KeyCode::keypad0}, {KeypadKey::keypad1, "keypad1", KeyCode::keypad1},
    {KeypadKey::keypad2, "keypad2", KeyCode::keypad2}, {KeypadKey::keypad3, "keypad3", KeyCode::keypad3},
    {KeypadKey::keypad4, "keypad4", KeyCode::keypad4}, {KeypadKey::keypad5, "keypad5", KeyCode::keypad5},
    {KeypadKey::keypad6, "keypad6", KeyCode::keypad6}, {KeypadKey::keypad7, "keypad7", KeyCode::keypad7},
    {KeypadKey::keypad8, "keypad8", KeyCode::keypad8}, {KeypadKey::keypad9, "keypad9", KeyCode::keypad9},
    {KeypadKey::keypadDecimal, "keypaddecimal", KeyCode::keypadDecimal},
    {KeypadKey::keypadMultiply, "keypadmultiply", KeyCode::keypadMultiply},
    {KeypadKey::keypadPlus, "keypadplus", KeyCode::keypadPlus},
    {KeypadKey::keypadClear, "keypadclear", KeyCode::keypadClear},
    {KeypadKey::keypadDivide, "keypaddivide", KeyCode::keypadDivide},
    {KeypadKey::keypadEnter, "keypadenter", KeyCode::keypadEnter},
    {KeypadKey::keypadMinus, "keypadminus", KeyCode::keypadMinus},
    {KeypadKey::keypadEquals, "keypadequals", KeyCode::keypadEquals},
}};

// Checked at compile time: the value in row i must be i, because entry() indexes the table by the
// enum value and a row out of order would return another key's data.
template <typename Table>
constexpr bool casesInOrder(const Table& table) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (std::size_t(table[i].value) != i) return false;
    return true;
}
static_assert(casesInOrder(kLetters) && casesInOrder(kDigits) && casesInOrder(kFunctionKeys) &&
              casesInOrder(kNavigationKeys) && casesInOrder(kEditingKeys) && casesInOrder(kMediaKeys) &&
              casesInOrder(kSymbolKeys) && casesInOrder(kModifierKeys) && casesInOrder(kKeypadKeys));
// The nine sizes must add up to kKeyCodeCount (113), so adding a KeyCode without a category row,
// or a row without a KeyCode, stops the build.
static_assert(kLetters.size() + kDigits.size() + kFunctionKeys.size() + kNavigationKeys.size() + kEditingKeys.size() +
                  kMediaKeys.size() + kSymbolKeys.size() + kModifierKeys.size() + kKeypadKeys.size() ==
              kKeyCodeCount);

// Only declared; each category has its own specialization below, and any other type has no
// definition and fails to compile.
template <typename Category> constexpr const auto& tableOf();
template <> constexpr const auto& tableOf<LetterKey>() { return kLetters; }
template <> constexpr const auto& tableOf<DigitKey>() { return kDigits; }
template <> constexpr const auto& tableOf<FunctionKey>() { return kFunctionKeys; }
template <> constexpr const auto& tableOf<NavigationKey>() { return kNavigationKeys; }
template <> constexpr const auto& tableOf<EditingKey>() { return kEditingKeys; }
template <> constexpr const auto& tableOf<MediaKey>() { return kMediaKeys; }
template <> constexpr const auto& tableOf<SymbolKey>() { return kSymbolKeys; }
template <> constexpr const auto& tableOf<ModifierKey>() { return kModifierKeys; }
template <> constexpr const auto& tableOf<KeypadKey>() { return kKeypadKeys; }

// Direct index by the enum value, so the value must be a declared case of Category.
template <typename Category>
const auto& entry(Category value) {
    return tableOf<Category>()[std::size_t(value)];
}

// Copies the value column of the category's table into an array of the same length, in table
// order.
template <typename Category>
std::array<Category, std::tuple_size_v<std::decay_t<decltype(tableOf<Category>())>>> casesOf() {
    std::array<Category, std::tuple_size_v<std::decay_t<decltype(tableOf<Category>())>>> cases{};
    for (std::size_t i = 0; i < cases.size(); ++i) cases[i] = tableOf<Category>()[i].value;
    return cases;
}

// Category of every key, by virtual key code (all codes are below 127).
struct CategoryByCode {
    // Value-initialized, each slot holds the variant's first alternative, LetterKey::a; codes that
    // belong to no key, such as 10 or 52, keep it.
    std::array<KeyCategory, 127> table{};

    // Stores each row's case at its key's virtual code; the case converts implicitly to the
    // KeyCategory alternative of its own type.
    template <typename Category>
    void fill() {
        for (const auto& c : tableOf<Category>()) table[rawValue(c.key)] = c.value;
    }

    CategoryByCode() {
        // Any order gives the same result: the nine tables partition the keys.
        fill<LetterKey>();
        fill<DigitKey>();
        fill<FunctionKey>();
        fill<NavigationKey>();
        fill<EditingKey>();
        fill<MediaKey>();
        fill<SymbolKey>();
        fill<ModifierKey>();
        fill<KeypadKey>();
    }
};

// Built on the first call only; C++ runs the initialization of a function-local static once, even
// with concurrent callers.
const CategoryByCode& categoryTable() {
    static const CategoryByCode table;
    return table;
}

}  // namespace

// The array is built once per category and kept in a static, so the returned span stays valid for
// the rest of the program.
template <typename Category>
std::span<const Category> allCategoryCases() {
    static const auto cases = casesOf<Category>();
    return cases;
}

// Linear search with exact comparison: "Return" finds nothing in EditingKey, only "return" does.
template <typename Category>
std::optional<Category> categoryCaseFromRaw(std::string_view raw) {
    for (const auto& c : tableOf<Category>())
        if (c.raw == raw) return c.value;
    return std::nullopt;
}

// Example: raw 5 passes the range check and reads row 4, FunctionKey::f5; 0 or 21 gives nullopt.
std::optional<FunctionKey> functionKeyFromRaw(std::int64_t raw) {
    if (raw < 1 || raw > 20) return std::nullopt;
    return kFunctionKeys[std::size_t(raw - 1)].value;
}

std::string_view rawValue(LetterKey v) { return entry(v).raw; }
std::string_view rawValue(DigitKey v) { return entry(v).raw; }
int rawValue(FunctionKey v) { return entry(v).raw; }
std::string_view rawValue(NavigationKey v) { return entry(v).raw; }
std::string_view rawValue(EditingKey v) { return entry(v).raw; }
std::string_view rawValue(MediaKey v) { return entry(v).raw; }
std::string_view rawValue(SymbolKey v) { return entry(v).raw; }
std::string_view rawValue(ModifierKey v) { return entry(v).raw; }
std::string_view rawValue(KeypadKey v) { return entry(v).raw; }

KeyCode keyCode(LetterKey v) { return entry(v).key; }
KeyCode keyCode(DigitKey v) { return entry(v).key; }
KeyCode keyCode(FunctionKey v) { return entry(v).key; }
KeyCode keyCode(NavigationKey v) { return entry(v).key; }
KeyCode keyCode(EditingKey v) { return entry(v).key; }
KeyCode keyCode(MediaKey v) { return entry(v).key; }
KeyCode keyCode(SymbolKey v) { return entry(v).key; }
KeyCode keyCode(ModifierKey v) { return entry(v).key; }
KeyCode keyCode(KeypadKey v) { return entry(v).key; }

// A code at or above 127 gets LetterKey::a, the same as an empty slot of the table; every declared
// KeyCode is below 127.
KeyCategory category(KeyCode key) {
    auto raw = rawValue(key);
    return raw < 127 ? categoryTable().table[raw] : KeyCategory{LetterKey::a};
}

// The Json holds the row's raw value as typed: a number for FunctionKey, text for the other eight
// categories.
template <typename Category>
json::Json encodeCategoryCase(Category value) {
    return json::Json(entry(value).raw);
}

// Both branches leave found empty when the raw value names no case and keep the input in shown, so
// one dataCorrupted report with the offending value covers every category.
template <typename Category>
Category decodeCategoryCase(const json::Json& value, const json::Path& path) {
    std::optional<Category> found;
    std::string shown;
    // For FunctionKey a missing value is valueNotFound and any other non-number is typeMismatch,
    // both reported before the value is read.
    if constexpr (std::is_same_v<Category, FunctionKey>) {
        if (!value.is_number())
            json::fail(value.is_null() ? json::DecodingError::Kind::valueNotFound
                                       : json::DecodingError::Kind::typeMismatch,
                       path, std::string("expected a number but found ") + json::typeName(value));
        // readInt64 over the whole int64 range; a number it rejects is swallowed here and falls
        // through as an invalid raw value. Example: 21 reads fine, functionKeyFromRaw returns
        // nullopt, and the message ends with "21".
        try {
            found = functionKeyFromRaw(json::readInt64(value, path, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()));
        } catch (const json::DecodingError&) {
        }
        shown = value.dump();
    } else {
        shown = json::readString(value, path);
        found = categoryCaseFromRaw<Category>(shown);
    }
    if (!found) json::fail(json::DecodingError::Kind::dataCorrupted, path, "Cannot initialize from invalid raw value " + shown);
    return *found;
}

// Explicit instantiations for all nine categories, so templates defined only in this file link
// from other files; categoryCaseFromRaw is instantiated below for the eight text categories only,
// since FunctionKey's integer raw values go through functionKeyFromRaw.
#define HOTKEYKIT_CATEGORY(Category)                                                                \
    template std::span<const Category> allCategoryCases<Category>();                               \
    template json::Json encodeCategoryCase<Category>(Category);                                    \
    template Category decodeCategoryCase<Category>(const json::Json&, const json::Path&);
HOTKEYKIT_CATEGORY(LetterKey)
HOTKEYKIT_CATEGORY(DigitKey)
HOTKEYKIT_CATEGORY(FunctionKey)
HOTKEYKIT_CATEGORY(NavigationKey)
HOTKEYKIT_CATEGORY(EditingKey)
HOTKEYKIT_CATEGORY(MediaKey)
HOTKEYKIT_CATEGORY(SymbolKey)
HOTKEYKIT_CATEGORY(ModifierKey)
HOTKEYKIT_CATEGORY(KeypadKey)
#undef HOTKEYKIT_CATEGORY

#define HOTKEYKIT_TEXT_CATEGORY(Category) \
    template std::optional<Category> categoryCaseFromRaw<Category>(std::string_view);
HOTKEYKIT_TEXT_CATEGORY(LetterKey)
HOTKEYKIT_TEXT_CATEGORY(DigitKey)
HOTKEYKIT_TEXT_CATEGORY(NavigationKey)
HOTKEYKIT_TEXT_CATEGORY(EditingKey)
HOTKEYKIT_TEXT_CATEGORY(MediaKey)
HOTKEYKIT_TEXT_CATEGORY(SymbolKey)
HOTKEYKIT_TEXT_CATEGORY(ModifierKey)
HOTKEYKIT_TEXT_CATEGORY(KeypadKey)
#undef HOTKEYKIT_TEXT_CATEGORY

}  // namespace hotkeykit
