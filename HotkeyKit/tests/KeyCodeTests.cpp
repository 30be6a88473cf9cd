/*
 * Covers KeyCode's lookup tables and its JSON form. Every KeyCode has a raw virtual code, a
 * lower-case name token, a glyph and a display name, and lookups by raw code and by name must lead
 * back to the same key; allKeyCodes gives the declaration order that declarationIndex reports.
 * KeyCategory splits keys into per-category enums, each with its own raw value and JSON form, and
 * category must place each key in exactly one of them. decodeFailure runs decodeKeyCode under the
 * path "key" and returns only the kind of error raised.
 */
#include "HotkeyKit/KeyCode.h"

#include "Platform/Text.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

using namespace hotkeykit;
namespace json = platform::json;

namespace {

// If decoding succeeds the test is marked failed and keyNotFound is returned, a kind none of the
// callers expect.
json::DecodingError::Kind decodeFailure(const json::Json& value) {
    try {
        decodeKeyCode(value, json::Path().key("key"));
    } catch (const json::DecodingError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "decoded " << value.dump();
    return json::DecodingError::Kind::keyNotFound;
}

}  // namespace

TEST(KeyCode, EveryKeyReadsBackByCodeAndByNameAndHasUniqueLowerCaseToken) {
    auto keys = allKeyCodes();
    ASSERT_EQ(keys.size(), 113u);
    std::set<std::string_view> tokens;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        auto key = keys[i];
        EXPECT_EQ(keyCodeFromRaw(rawValue(key)), key);
        EXPECT_EQ(keyCodeFromName(name(key)), key) << name(key);
        // Name lookup lower-cases its input, so upper-cased tokens resolve too.
        EXPECT_EQ(keyCodeFromName(platform::text::uppercased(name(key))), key) << name(key);
        EXPECT_EQ(declarationIndex(key), i);
        // The Carbon code is the raw value widened to 32 bits.
        EXPECT_EQ(carbonKeyCode(key), std::uint32_t(rawValue(key)));
        EXPECT_EQ(platform::text::lowercased(name(key)), name(key));
        EXPECT_TRUE(tokens.insert(name(key)).second) << name(key);
        EXPECT_FALSE(glyph(key).empty());
        EXPECT_FALSE(displayName(key).empty());
    }
}

TEST(KeyCode, DeclarationOrderIsAscendingExceptRightCommandAndKeypad) {
    auto keys = allKeyCodes();
    EXPECT_EQ(keys.front(), KeyCode::a);
    // rightCommand, raw 54, is declared after control, and the keypad keys come after upArrow, raw
    // 126, so declaration order and raw order differ at these two places.
    EXPECT_EQ(keys[56], KeyCode::control);
    EXPECT_EQ(keys[57], KeyCode::rightCommand);
    EXPECT_EQ(keys[94], KeyCode::upArrow);
    EXPECT_EQ(keys[95], KeyCode::keypad0);
    EXPECT_EQ(keys.back(), KeyCode::keypadEquals);
}

TEST(KeyCode, LookupByCodeCoversExactlyTheKnownCodes) {
    std::set<int> unused{10, 52, 66, 68, 70, 77, 93, 94, 95, 102, 104, 108, 110, 112};
    // Scans the whole uint16 range: every code from 0 to 126 resolves except the listed gaps, and
    // nothing above 126 does.
    for (int raw = 0; raw <= 65535; ++raw) {
        bool expected = raw <= 126 && !unused.count(raw);
        EXPECT_EQ(keyCodeFromRaw(std::uint16_t(raw)).has_value(), expected) << raw;
    }
    EXPECT_EQ(keyCodeFromRaw(0), KeyCode::a);
    EXPECT_EQ(keyCodeFromRaw(11), KeyCode::b);
    EXPECT_EQ(keyCodeFromRaw(54), KeyCode::rightCommand);
    EXPECT_EQ(keyCodeFromRaw(126), KeyCode::upArrow);
}

TEST(KeyCode, LookupByNameLowerCasesButNeverTrimsOrAliases) {
    struct Case {
        const char* text;
        std::optional<KeyCode> key;
    };
    // Matching is exact after lower-casing: spaces, partial words, spelled-out digits and other
    // aliases all fail, and invalid UTF-8 or an empty string yields nothing.
    const Case cases[] = {
        {"CapsLock", KeyCode::capsLock}, {"CAPSLOCK", KeyCode::capsLock}, {"caps lock", std::nullopt},
        {" capslock", std::nullopt},     {"caps", std::nullopt},          {"1", KeyCode::one},
        {"one", std::nullopt},           {"fn", KeyCode::function},       {"function", std::nullopt},
        {"left", KeyCode::leftArrow},    {"leftarrow", std::nullopt},     {"pgup", std::nullopt},
        {"pageup", KeyCode::pageUp},     {"", std::nullopt},              {"\xE2\x84\xAA", KeyCode::k},  // Kelvin sign
        {"\xFF\xFE", std::nullopt},      {"RETURN", KeyCode::returnKey},  {"enter", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(keyCodeFromName(c.text), c.key) << c.text;
}

TEST(KeyCode, NameTokensGlyphsAndDisplayNames) {
    struct Case {
        KeyCode key;
        std::string_view name, glyph, displayName;
    };
    // As these rows show, keys without a symbol use the upper-cased name as their glyph, and the
    // display name repeats the glyph unless a word such as Help or PgUp is given.
    const Case cases[] = {
        {KeyCode::a, "a", "A", "A"},
        {KeyCode::one, "1", "1", "1"},
        {KeyCode::f12, "f12", "F12", "F12"},
        {KeyCode::help, "help", "HELP", "Help"},
        {KeyCode::keypad0, "keypad0", "KEYPAD0", "KEYPAD0"},
        {KeyCode::keypadDecimal, "keypaddecimal", ".", "."},
        {KeyCode::period, "period", ".", "."},
        {KeyCode::command, "command", "\u2318", "Cmd"},
        {KeyCode::rightCommand, "rightcommand", "\u2318", "Cmd"},
        {KeyCode::keypadClear, "keypadclear", "clear", "clear"},
        {KeyCode::keypadMultiply, "keypadmultiply", "\u00D7", "\u00D7"},
        {KeyCode::keypadMinus, "keypadminus", "\u2212", "\u2212"},
        {KeyCode::keypadEnter, "keypadenter", "enter", "enter"},
        {KeyCode::keypadEquals, "keypadequals", "KEYPADEQUALS", "KEYPADEQUALS"},
        {KeyCode::volumeDown, "volumedown", "VOLUMEDOWN", "VOLUMEDOWN"},
        {KeyCode::escape, "escape", "\u238B", "Esc"},
        {KeyCode::forwardDelete, "forwarddelete", "\u2326", "Del"},
        {KeyCode::rightShift, "rightshift", "\u21E7", "Shift"},
        {KeyCode::backslash, "backslash", "\\", "\\"},
        {KeyCode::grave, "grave", "`", "`"},
        {KeyCode::returnKey, "return", "\u23CE", "Return"},
        {KeyCode::function, "fn", "fn", "Fn"},
        {KeyCode::pageUp, "pageup", "PAGEUP", "PgUp"},
        {KeyCode::pageDown, "pagedown", "PAGEDOWN", "PgDn"},
        {KeyCode::leftArrow, "left", "\u2190", "Left"},
        {KeyCode::rightArrow, "right", "\u2192", "Right"},
        {KeyCode::upArrow, "up", "\u2191", "Up"},
        {KeyCode::capsLock, "capslock", "\u21EA", "Caps"},
        {KeyCode::space, "space", "\u2423", "Space"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(name(c.key), c.name);
        EXPECT_EQ(glyph(c.key), c.glyph) << c.name;
        EXPECT_EQ(displayName(c.key), c.displayName) << c.name;
    }
}

TEST(KeyCode, JsonIsTheVirtualCodeAndRefusesAnythingElse) {
    // A key's JSON is its raw code as a plain number.
    EXPECT_EQ(encodeKeyCode(KeyCode::upArrow), json::Json(126));
    EXPECT_EQ(json::dump(encodeKeyCode(KeyCode::returnKey)), "36");
    EXPECT_EQ(decodeKeyCode(json::Json(36), {}), KeyCode::returnKey);
    // A float with no fractional part is accepted.
    EXPECT_EQ(decodeKeyCode(json::parse("36.0"), {}), KeyCode::returnKey);
    using Kind = json::DecodingError::Kind;
    // Unknown codes, out-of-range and fractional numbers are dataCorrupted, non-numbers are
    // typeMismatch, and a null is valueNotFound.
    for (const char* text : {"10", "127", "65536", "-1", "1e30", "36.5", "99999999999999999999999"})
        EXPECT_EQ(decodeFailure(json::parse(text)), Kind::dataCorrupted) << text;
    for (const char* text : {"\"36\"", "true", "[36]", "{}"})
        EXPECT_EQ(decodeFailure(json::parse(text)), Kind::typeMismatch) << text;
    EXPECT_EQ(decodeFailure(json::Json()), Kind::valueNotFound);
}

TEST(KeyCategory, EveryKeyIsInExactlyOneCategoryWhoseCaseNamesIt) {
    // keyCode is overloaded for each category enum, and visit picks the overload for whichever
    // case the variant holds.
    auto keyOf = [](const KeyCategory& c) { return std::visit([](auto v) { return keyCode(v); }, c); };
    for (auto key : allKeyCodes()) EXPECT_EQ(keyOf(category(key)), key) << name(key);
    EXPECT_EQ(category(KeyCode::upArrow), KeyCategory{NavigationKey::up});
    EXPECT_EQ(category(KeyCode::function), KeyCategory{ModifierKey::function});
    EXPECT_EQ(category(KeyCode::f3), KeyCategory{FunctionKey::f3});
    EXPECT_EQ(keyCode(NavigationKey::up), KeyCode::upArrow);
}

TEST(KeyCategory, RawValuesAreExactAndFunctionKeysAreNumbered) {
    EXPECT_EQ(categoryCaseFromRaw<LetterKey>("a"), LetterKey::a);
    EXPECT_EQ(categoryCaseFromRaw<LetterKey>("A"), std::nullopt);
    EXPECT_EQ(categoryCaseFromRaw<NavigationKey>("pageup"), NavigationKey::pageUp);
    EXPECT_EQ(categoryCaseFromRaw<NavigationKey>("pageUp"), std::nullopt);
    EXPECT_EQ(categoryCaseFromRaw<ModifierKey>("fn"), ModifierKey::function);
    EXPECT_EQ(categoryCaseFromRaw<DigitKey>("7"), DigitKey::seven);
    // Function keys are numbered 1 to 20, so 0 and 21 have no case.
    EXPECT_EQ(functionKeyFromRaw(0), std::nullopt);
    EXPECT_EQ(functionKeyFromRaw(21), std::nullopt);
    EXPECT_EQ(functionKeyFromRaw(20), FunctionKey::f20);
    EXPECT_EQ(rawValue(keyCode(FunctionKey::f20)), 90);
    EXPECT_EQ(allCategoryCases<LetterKey>().size(), 26u);
    EXPECT_EQ(allCategoryCases<KeypadKey>().back(), KeypadKey::keypadEquals);
    EXPECT_EQ(rawValue(EditingKey::returnKey), "return");

    // Function keys encode as their number, other categories as their string raw value.
    EXPECT_EQ(encodeCategoryCase(FunctionKey::f5), json::Json(5));
    EXPECT_EQ(encodeCategoryCase(SymbolKey::leftBracket), json::Json("leftbracket"));
    EXPECT_EQ(decodeCategoryCase<FunctionKey>(json::Json(20), {}), FunctionKey::f20);
    EXPECT_EQ(decodeCategoryCase<MediaKey>(json::Json("mute"), {}), MediaKey::mute);
    // Out-of-range or fractional numbers are dataCorrupted rather than typeMismatch.
    for (const auto& bad : {json::Json(21), json::Json(0), json::Json(2.5)}) {
        try {
            decodeCategoryCase<FunctionKey>(bad, {});
            ADD_FAILURE() << bad.dump();
        } catch (const json::DecodingError& error) {
            EXPECT_EQ(error.kind(), json::DecodingError::Kind::dataCorrupted);
        }
    }
    // String raw values must match exactly: there is no case folding, and function keys take no
    // numeric string.
    EXPECT_THROW(decodeCategoryCase<LetterKey>(json::Json("A"), {}), json::DecodingError);
    EXPECT_THROW(decodeCategoryCase<FunctionKey>(json::Json("5"), {}), json::DecodingError);
}
