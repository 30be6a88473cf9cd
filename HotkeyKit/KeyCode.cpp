/*
 * Gives every KeyCode its name token, keycap glyph and display word from one compile-time table in
 * enum declaration order, and maps virtual key codes back to positions in that table. The reverse
 * table is built by a constexpr lambda, and a static_assert checks that no two rows share a code.
 * info() turns a KeyCode into its row through that reverse table, and name, glyph, displayName and
 * declarationIndex all go through it; keyCodeFromName uses a hash map built on first use. The JSON
 * pair writes a key as its virtual code and reads it back with range and membership checks.
 */
#include "HotkeyKit/KeyCode.h"

#include "Platform/Text.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>

namespace hotkeykit {

namespace json = platform::json;

namespace {

// One row per key: the key, its lower-case name token, the keycap glyph and the word used in the
// word form of a shortcut.
struct KeyInfo {
    KeyCode key;
    std::string_view name;
    std::string_view glyph;
    std::string_view displayName;
};

// Declaration order. A key outside the glyph table shows its token in upper case, and a key
// outside the display-name table shows its glyph; both fall-backs are written out here.
constexpr std::array<KeyInfo, kKeyCodeCount> kKeys{{
    {KeyCode::a, "a", "A", "A"},
    {KeyCode::s, "s", "S", "S"},
    {KeyCode::d, "d", "D", "D"},
    {KeyCode::f, "f", "F", "F"},
    {KeyCode::h, "h", "H", "H"},
    {KeyCode::g, "g", "G", "G"},
    {KeyCode::z, "z", "Z", "Z"},
    {KeyCode::x, "x", "X", "X"},
    {KeyCode::c, "c", "C", "C"},
    {KeyCode::v, "v", "V", "V"},
    {KeyCode::b, "b", "B", "B"},
    {KeyCode::q, "q", "Q", "Q"},
    {KeyCode::w, "w", "W", "W"},
    {KeyCode::e, "e", "E", "E"},
    {KeyCode::r, "r", "R", "R"},
    {KeyCode::y, "y", "Y", "Y"},
    {KeyCode::t, "t", "T", "T"},
    {KeyCode::one, "1", "1", "1"},
    {KeyCode::two, "2", "2", "2"},
    {KeyCode::three, "3", "3", "3"},
    {KeyCode::four, "4", "4", "4"},
    {KeyCode::six, "6", "6", "6"},
    {KeyCode::five, "5", "5", "5"},
    {KeyCode::equal, "equal", "=", "="},
    {KeyCode::nine, "9", "9", "9"},
    {KeyCode::seven, "7", "7", "7"},
    {KeyCode::minus, "minus", "-", "-"},
    {KeyCode::eight, "8", "8", "8"},
    {KeyCode::zero, "0", "0", "0"},
    {KeyCode::rightBracket, "rightbracket", "]", "]"},
    {KeyCode::o, "o", "O", "O"},
    {KeyCode::u, "u", "U", "U"},
    {KeyCode::leftBracket, "leftbracket", "[", "["},
    {KeyCode::i, "i", "I", "I"},
    {KeyCode::p, "p", "P", "P"},
    {KeyCode::returnKey, "return", "⏎", "Return"},
    {KeyCode::l, "l", "L", "L"},
    {KeyCode::j, "j", "J", "J"},
    {KeyCode::quote, "quote", "'", "'"},
    {KeyCode::k, "k", "K", "K"},
    {KeyCode::semicolon, "semicolon", ";", ";"},
    {KeyCode::backslash, "backslash", "\\", "\\"},
    {KeyCode::comma, "comma", ",", ","},
    {KeyCode::slash, "slash", "/", "/"},
    {KeyCode::n, "n", "N", "N"},
    {KeyCode::m, "m", "M", "M"},
    {KeyCode::period, "period", ".", "."},
    {KeyCode::tab, "tab", "⇥", "Tab"},
    {KeyCode::space, "space", "␣", "Space"},
    {KeyCode::grave, "grave", "`", "`"},
    {KeyCode::deleteKey, "delete", "⌫", "Delete"},
    {KeyCode::escape, "escape", "⎋", "Esc"},
    {KeyCode::command, "command", "⌘", "Cmd"},
    {KeyCode::shift, "shift", "⇧", "Shift"},
    {KeyCode::capsLock, "capslock", "⇪", "Caps"},
    {KeyCode::option, "option", "⌥", "Option"},
    {KeyCode::control, "control", "⌃", "Ctrl"},
    {KeyCode::rightCommand, "rightcommand", "⌘", "Cmd"},
    {KeyCode::rightShift, "rightshift", "⇧", "Shift"},
    {KeyCode::rightOption, "rightoption", "⌥", "Option"},
    {KeyCode::rightControl, "rightcontrol", "⌃", "Ctrl"},
    {KeyCode::function, "fn", "fn", "Fn"},
    {KeyCode::f17, "f17", "F17", "F17"},
    {KeyCode::volumeUp, "volumeup", "VOLUMEUP", "VOLUMEUP"},
    {KeyCode::volumeDown, "volumedown", "VOLUMEDOWN", "VOLUMEDOWN"},
    {KeyCode::mute, "mute", "MUTE", "MUTE"},
    {KeyCode::f18, "f18", "F18", "F18"},
    {KeyCode::f19, "f19", "F19", "F19"},
    {KeyCode::f20, "f20", "F20", "F20"},
    {KeyCode::f5, "f5", "F5", "F5"},
    {KeyCode::f6, "f6", "F6", "F6"},
    {KeyCode::f7, "f7", "F7", "F7"},
    {KeyCode::f3, "f3", "F3", "F3"},
    {KeyCode::f8, "f8", "F8", "F8"},
    {KeyCode::f9, "f9", "F9", "F9"},
    {KeyCode::f11, "f11", "F11", "F11"},
    {KeyCode::f13, "f13", "F13", "F13"},
    {KeyCode::f16, "f16", "F16", "F16"},
    {KeyCode::f14, "f14", "F14", "F14"},
    {KeyCode::f10, "f10", "F10", "F10"},
    {KeyCode::f12, "f12", "F12", "F12"},
    {KeyCode::f15, "f15", "F15", "F15"},
    {KeyCode::help, "help", "HELP", "Help"},
    {KeyCode::home, "home", "HOME", "Home"},
    {KeyCode::pageUp, "pageup", "PAGEUP", "PgUp"},
    {KeyCode::forwardDelete, "forwarddelete", "⌦", "Del"},
    {KeyCode::f4, "f4", "F4", "F4"},
    {KeyCode::end, "end", "END", "End"},
    {KeyCode::f2, "f2", "F2", "F2"},
    {KeyCode::pageDown, "pagedown", "PAGEDOWN", "PgDn"},
    {KeyCode::f1, "f1", "F1", "F1"},
    {KeyCode::leftArrow, "left", "←", "Left"},
    {KeyCode::rightArrow, "right", "→", "Right"},
    {KeyCode::downArrow, "down", "↓", "Down"},
    {KeyCode::upArrow, "up", "↑", "Up"},
    {KeyCode::keypad0, "keypad0", "KEYPAD0", "KEYPAD0"},
    {KeyCode::keypad1, "keypad1", "KEYPAD1", "KEYPAD1"},
    {KeyCode::keypad2, "keypad2", "KEYPAD2", "KEYPAD2"},
    {KeyCode::keypad3, "keypad3", "KEYPAD3", "KEYPAD3"},
    {KeyCode::keypad4, "keypad4", "KEYPAD4", "KEYPAD4"},
    {KeyCode::keypad5, "keypad5", "KEYPAD5", "KEYPAD5"},
    {KeyCode::keypad6, "keypad6", "KEYPAD6", "KEYPAD6"},
    {KeyCode::keypad7, "keypad7", "KEYPAD7", "KEYPAD7"},
    {KeyCode::keypad8, "keypad8", "KEYPAD8", "KEYPAD8"},
    {KeyCode::keypad9, "keypad9", "KEYPAD9", "KEYPAD9"},
    {KeyCode::keypadDecimal, "keypaddecimal", ".", "."},
    {KeyCode::keypadMultiply, "keypadmultiply", "×", "×"},
    {KeyCode::keypadPlus, "keypadplus", "+", "+"},
    {KeyCode::keypadClear, "keypadclear", "clear", "clear"},
    {KeyCode::keypadDivide, "keypaddivide", "÷", "÷"},
    {KeyCode::keypadEnter, "keypadenter", "enter", "enter"},
    {KeyCode::keypadMinus, "keypadminus", "−", "−"},
    {KeyCode::keypadEquals, "keypadequals", "KEYPADEQUALS", "KEYPADEQUALS"},
}};

// Every virtual code in kKeys is below this; upArrow, the highest, is 126.
constexpr std::size_t kCodeLimit = 127;
// Marks an unused slot in kIndexByCode; a real position is at most 112, so it cannot clash.
constexpr std::uint8_t kNoKey = 0xFF;

// Virtual key code -> position in kKeys.
constexpr std::array<std::uint8_t, kCodeLimit> kIndexByCode = [] {
    // Filled with kNoKey first so every code no row claims reads as no key; a row whose code were
    // 127 or more would index out of bounds and fail constant evaluation.
    std::array<std::uint8_t, kCodeLimit> table{};
    table.fill(kNoKey);
    for (std::size_t i = 0; i < kKeys.size(); ++i) table[rawValue(kKeys[i].key)] = std::uint8_t(i);
    return table;
}();

constexpr std::array<KeyCode, kKeyCodeCount> kAllKeys = [] {
    std::array<KeyCode, kKeyCodeCount> keys{};
    for (std::size_t i = 0; i < kKeys.size(); ++i) keys[i] = kKeys[i].key;
    return keys;
}();

// Counts claimed slots: if two rows shared a code the later would overwrite the earlier, fewer
// than 113 slots would be filled and the static_assert below would fail.
constexpr bool codesAreDistinct() {
    std::size_t found = 0;
    for (auto index : kIndexByCode) found += index != kNoKey;
    return found == kKeyCodeCount;
}
static_assert(codesAreDistinct());

// Two array reads whatever the order of the enum: code to position, then position to row.
const KeyInfo& info(KeyCode key) {
    auto raw = rawValue(key);
    auto index = raw < kCodeLimit ? kIndexByCode[raw] : kNoKey;
    // Only a value cast from an unchecked integer lands here; give it a harmless key.
    return index == kNoKey ? kKeys[0] : kKeys[index];
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::span<const KeyCode, kKeyCodeCount> allKeyCodes() { return kAllKeys; }

// The row's offset from the start of kKeys; since info() falls back to row 0, a value that names
// no key gives 0, the same as KeyCode::a.
std::size_t declarationIndex(KeyCode key) { return std::size_t(&info(key) - kKeys.data()); }

// Example: 54 reads position 57 and returns KeyCode::rightCommand; 52 hits a kNoKey slot and 200
// is out of range, and both give nullopt.
std::optional<KeyCode> keyCodeFromRaw(std::uint16_t raw) {
    if (raw >= kCodeLimit || kIndexByCode[raw] == kNoKey) return std::nullopt;
    return kKeys[kIndexByCode[raw]].key;
}

std::optional<KeyCode> keyCodeFromName(std::string_view text) {
    // Built on the first call; its string_view keys point into kKeys, which lives for the whole
    // program.
    static const std::unordered_map<std::string_view, KeyCode> byName = [] {
        std::unordered_map<std::string_view, KeyCode> map;
        for (const auto& key : kKeys) map.emplace(key.name, key.key);
        return map;
    }();
    // ASCII lower-cases byte by byte; anything else goes through full Unicode lower-casing,
    // which can land on a token (the Kelvin sign lower-cases to "k").
    std::string lowered;
    if (isAscii(text)) {
        lowered.assign(text);
        for (auto& c : lowered)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    } else {
        lowered = platform::text::lowercased(text);
    }
    // Example: "PageUp" lowers to "pageup" and finds KeyCode::pageUp; " up" keeps its space and
    // finds nothing.
    auto it = byName.find(lowered);
    if (it == byName.end()) return std::nullopt;
    return it->second;
}

std::string_view name(KeyCode key) { return info(key).name; }
std::string_view glyph(KeyCode key) { return info(key).glyph; }
std::string_view displayName(KeyCode key) { return info(key).displayName; }

json::Json encodeKeyCode(KeyCode key) { return json::Json(rawValue(key)); }

KeyCode decodeKeyCode(const json::Json& value, const json::Path& path) {
    if (!value.is_number())
        json::fail(value.is_null() ? json::DecodingError::Kind::valueNotFound : json::DecodingError::Kind::typeMismatch,
                   path, std::string("expected a key code but found ") + json::typeName(value));
    // json::fail is relied on not to return, which lets this lambda stand where a KeyCode is
    // expected on both failure paths below.
    auto corrupted = [&]() -> KeyCode {
        json::fail(json::DecodingError::Kind::dataCorrupted, path,
                   "Cannot initialize KeyCode from invalid value " + value.dump());
    };
    std::int64_t raw = 0;
    // Any number readInt64 rejects, such as 70000, becomes the same dataCorrupted error as a code
    // that names no key, such as 52.
    try {
        raw = json::readInt64(value, path, 0, 65535);
    } catch (const json::DecodingError&) {
        return corrupted();
    }
    // The cast loses nothing, since readInt64 has already limited raw to 0...65535.
    auto key = keyCodeFromRaw(std::uint16_t(raw));
    return key ? *key : corrupted();
}

}  // namespace hotkeykit
