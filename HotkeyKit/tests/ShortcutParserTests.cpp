/*
 * Tests how HotkeyParser turns text into a Hotkey that is always a tap. It reads plus-separated
 * words, modifier glyphs and single key names. The main test prints every key code with each of
 * the 16 sets of control, option, shift and command in three forms, parses each string back, and
 * compares the result with helpers that encode what each form loses or changes. Other tests cover
 * the Fn modifier, which reading drops, single cases of each form, malformed or very large input,
 * and the key lookup helpers.
 */
#include "HotkeyKit/ShortcutParser.h"

#include <set>

#include <gtest/gtest.h>

using namespace hotkeykit;

namespace {

const ModifierSet cmd = ModifierSet::command;
const ModifierSet none = ModifierSet::empty;

// hotkey is the expected result; nullopt means the text must not parse.
struct Expect {
    const char* text;
    std::optional<Hotkey> hotkey;
};

// Only key and modifiers are compared, and the behaviour must be a tap, so expectations can be
// built with any behaviour. The ASSERT returns early when presence differs, so the dereferences
// below never touch an empty optional.
void expectParses(const Expect& c) {
    auto parsed = HotkeyParser::parse(c.text);
    ASSERT_EQ(parsed.has_value(), c.hotkey.has_value()) << "\"" << c.text << "\"";
    if (!parsed) return;
    EXPECT_EQ(parsed->key, c.hotkey->key) << c.text << " gave " << parsed->canonicalString();
    EXPECT_EQ(parsed->modifiers, c.hotkey->modifiers) << c.text << " gave " << parsed->canonicalString();
    EXPECT_EQ(parsed->behavior, HotkeyBehavior::tap()) << c.text;
}

// The 16 sets of control, option, shift and command.
std::vector<ModifierSet> fourModifierSets() {
    std::vector<ModifierSet> sets;
    // commandOptionControlShift is 15, so these four modifiers fill bits 0 to 3 and every value
    // below 16 is one of their combinations.
    for (std::uint64_t bits = 0; bits < 16; ++bits) sets.push_back(ModifierSet(bits));
    return sets;
}

bool isModifierKey(KeyCode key) {
    // category() counts function as a modifier key, but it is excluded here because its glyph "fn"
    // reads back as the function key, not as a modifier.
    return std::holds_alternative<ModifierKey>(category(key)) && key != KeyCode::function;
}

bool isLeftModifierKey(KeyCode key) {
    // Only the left-hand keys are listed, because the right-hand keys' canonical names read back
    // even with modifiers present.
    return key == KeyCode::command || key == KeyCode::shift || key == KeyCode::option || key == KeyCode::control;
}

// __builtin_popcountll is a GCC/Clang builtin that counts the set bits.
int modifierCount(ModifierSet set) { return __builtin_popcountll(set.rawValue); }

// Any set other than control, option or shift falls through to command, including sets with
// several members, so callers check modifierCount first.
KeyCode modifierKeyOf(ModifierSet single) {
    if (single == ModifierSet::control) return KeyCode::control;
    if (single == ModifierSet::option) return KeyCode::option;
    if (single == ModifierSet::shift) return KeyCode::shift;
    return KeyCode::command;
}

// What the display form reads back as: "PgUp"/"PgDn" are unknown, "Cmd"/"Ctrl" and, with
// modifiers, "Shift"/"Option" are modifier words, "+" leaves no piece, "." is the period and
// "enter" is the return key.
std::optional<Hotkey> expectedFromDisplay(KeyCode key, ModifierSet mods) {
    static const std::set<KeyCode> lost{KeyCode::pageUp,  KeyCode::pageDown,     KeyCode::command,   KeyCode::rightCommand,
                                        KeyCode::control, KeyCode::rightControl, KeyCode::keypadPlus};
    if (lost.count(key)) return std::nullopt;
    // With modifiers present, the word "Shift" is taken as one more modifier and no key is left;
    // on its own it reads as the left key, even when printed from rightShift.
    if (key == KeyCode::shift || key == KeyCode::rightShift)
        return mods.isEmpty() ? std::optional(Hotkey(KeyCode::shift, none)) : std::nullopt;
    if (key == KeyCode::option || key == KeyCode::rightOption)
        return mods.isEmpty() ? std::optional(Hotkey(KeyCode::option, none)) : std::nullopt;
    // The keypad decimal prints as ".", which reads back as the period key.
    if (key == KeyCode::keypadDecimal) return Hotkey(KeyCode::period, mods);
    if (key == KeyCode::keypadEnter) return Hotkey(KeyCode::returnKey, mods);
    return Hotkey(key, mods);
}

// The glyph form: a modifier key's glyph is taken as a modifier, "+" goes to the plus form.
std::optional<Hotkey> expectedFromGlyphs(KeyCode key, ModifierSet mods) {
    if (isModifierKey(key)) return std::nullopt;
    // The keypad plus prints as "+", which the parser takes as a separator. With exactly one
    // modifier, "⌘ +" reads as that modifier's own key with no modifiers (see the "⌘ +" case
    // below); with any other count it reads as nothing.
    if (key == KeyCode::keypadPlus) {
        if (modifierCount(mods) != 1) return std::nullopt;
        return Hotkey(modifierKeyOf(mods), none);
    }
    if (key == KeyCode::keypadDecimal) return Hotkey(KeyCode::period, mods);
    if (key == KeyCode::keypadEnter) return Hotkey(KeyCode::returnKey, mods);
    return Hotkey(key, mods);
}

// The canonical form: only the left-hand modifier keys with modifiers are lost.
std::optional<Hotkey> expectedFromCanonical(KeyCode key, ModifierSet mods) {
    // The left keys' canonical names match modifier words, so when modifiers are present the key
    // is taken as one more modifier and nothing is left.
    if (isLeftModifierKey(key) && !mods.isEmpty()) return std::nullopt;
    return Hotkey(key, mods);
}

}  // namespace

TEST(ShortcutParser, EveryKeyAndModifierSetReadsBackFromTheThreeFormsExceptTheKnownCases) {
    int exact = 0;
    for (auto key : allKeyCodes()) {
        for (auto mods : fourModifierSets()) {
            // A repeat behaviour checks that no form prints the behaviour; expectParses then
            // requires the parsed result to be a tap.
            Hotkey hotkey(key, mods, HotkeyBehavior::repeat(1));
            auto display = hotkey.displayString();
            auto glyphs = hotkey.symbolString();
            auto canonical = hotkey.canonicalString();
            expectParses({display.c_str(), expectedFromDisplay(key, mods)});
            expectParses({glyphs.c_str(), expectedFromGlyphs(key, mods)});
            expectParses({canonical.c_str(), expectedFromCanonical(key, mods)});
            // Parsing yields taps while hotkey repeats, so this count can only grow if Hotkey's
            // equality leaves behaviour out.
            exact += HotkeyParser::parse(display) == hotkey;
        }
    }
    // A guard against expectations that drift towards "nothing reads back".
    EXPECT_GT(exact, 100 * 16);
}

TEST(ShortcutParser, FunctionModifierNeverReadsBack) {
    const ModifierSet fn = ModifierSet::function;
    const Expect cases[] = {
        {"Fn+K", Hotkey(KeyCode::k, none)},
        {"Ctrl+Fn+K", Hotkey(KeyCode::k, ModifierSet::control)},
        {"Fn+Cmd", Hotkey(KeyCode::function, cmd)},
        {"Fn++", Hotkey(KeyCode::function, none)},
        {"\u2303fn K", std::nullopt},
        {"fn \u2318", Hotkey(KeyCode::function, cmd)},
        {"fn", Hotkey(KeyCode::function, none)},
    };
    for (const auto& c : cases) expectParses(c);
    EXPECT_EQ(Hotkey(KeyCode::command, fn).displayString(), "Fn+Cmd");
    EXPECT_EQ(Hotkey(KeyCode::command, fn).symbolString(), "fn \u2318");
    // The canonical form with fn also loses the modifier.
    EXPECT_EQ(HotkeyParser::parse(Hotkey(KeyCode::f1, fn).canonicalString()), Hotkey(KeyCode::f1, none));
}

TEST(ShortcutParser, PlusGlyphAndSingleKeyForms) {
    const ModifierSet all4 = ModifierSet::commandOptionControlShift;
    // Words ignore case and the text is trimmed. A later key word replaces an earlier one
    // ("cmd+j+k" gives K). A glyph standing alone as a "+" piece is a key, not a modifier, so
    // "⌘+K" drops command.
    const Expect cases[] = {
        {"cmd+k", Hotkey(KeyCode::k, cmd)},
        {"CMD+K", Hotkey(KeyCode::k, cmd)},
        {"  Command + K \n", Hotkey(KeyCode::k, cmd)},
        {"k+cmd", Hotkey(KeyCode::k, cmd)},
        {"\u2318K", Hotkey(KeyCode::k, cmd)},
        {"\u2318+K", Hotkey(KeyCode::k, none)},
        {"opt+alt+option+k", Hotkey(KeyCode::k, ModifierSet::option)},
        {"ctrl+shift+alt+cmd+k", Hotkey(KeyCode::k, all4)},
        {"cmd+j+k", Hotkey(KeyCode::k, cmd)},
        {"cmd+shift", std::nullopt},
        {"+", std::nullopt},
        {"cmd++", std::nullopt},
        {"cmd+ +k", Hotkey(KeyCode::k, cmd)},
        {"k+ +cmd", std::nullopt},
        {"ctrl+enter", Hotkey(KeyCode::returnKey, ModifierSet::control)},
        {"ctrl+backspace", Hotkey(KeyCode::deleteKey, ModifierSet::control)},
        {"ctrl+del", Hotkey(KeyCode::forwardDelete, ModifierSet::control)},
        {"cmd+globe", Hotkey(KeyCode::function, cmd)},
        {"f5", Hotkey(KeyCode::f5, none)},
        {"esc", Hotkey(KeyCode::escape, none)},
        {"mute", Hotkey(KeyCode::mute, none)},
        {"a", Hotkey(KeyCode::a, none)},
        {"help", Hotkey(KeyCode::help, none)},
        {"\u2318", std::nullopt},
        {"\u21E7\u2318", std::nullopt},
        {"\u21E7\u2318 K", Hotkey(KeyCode::k, ModifierSet::commandShift)},
        {"K\u2318", Hotkey(KeyCode::k, cmd)},
        {"\u2318 fn K", std::nullopt},
        {"\u2303\u2325\u21E7\u2318fn K", std::nullopt},
        {"Shift+Cmd+PgUp", std::nullopt},
        {"Fn+Cmd+K", Hotkey(KeyCode::k, cmd)},
        {"Shift+.", Hotkey(KeyCode::period, ModifierSet::shift)},
        {"\u2318 +", Hotkey(KeyCode::command, none)},
    };
    for (const auto& c : cases) expectParses(c);
}

// EXPECT_NO_FATAL_FAILURE only catches gtest failures, so a crash or hang would still end the run;
// reaching the end is what this test checks.
TEST(ShortcutParser, NeverCrashesOnHostileText) {
    std::string longPlus;
    for (int i = 0; i < 20000; ++i) longPlus += "a+";
    std::string longGlyphs;
    for (int i = 0; i < 200000; ++i) longGlyphs += "\u2318";
    // The count constructor keeps the embedded NUL, so that string is six bytes long.
    const std::string inputs[] = {
        "",          " \t\n ",        "+",        "++++++",           "cmd+alt+shift+ctrl+command+option+opt",
        "\xFF\xFE",  "\xFF+\xFE",     "cmd+\xC3", "\xE2\x8C",         std::string("cmd+\0k", 6),
        longPlus,    longGlyphs,      longGlyphs + "K",
    };
    for (const auto& text : inputs) EXPECT_NO_FATAL_FAILURE(HotkeyParser::parse(text));
    for (const char* nothing : {"", " \t\n ", "+", "++++++", "cmd+alt+shift+ctrl+command+option+opt", "\xFF\xFE"})
        EXPECT_FALSE(HotkeyParser::parse(nothing)) << nothing;
    // The trailing "+" leaves an empty piece, and the 20000 repeated "a" keys collapse to one.
    EXPECT_EQ(HotkeyParser::parse(longPlus), Hotkey(KeyCode::a, none));
    EXPECT_FALSE(HotkeyParser::parse(longGlyphs));
    // The 200000 repeated command glyphs fold into a single modifier.
    EXPECT_EQ(HotkeyParser::parse(longGlyphs + "K"), Hotkey(KeyCode::k, cmd));
}

TEST(ShortcutParser, KeyLookupAndCodeHelpers) {
    for (const char* text : {"\u23CE", "\u21A9", "Return", "enter"}) EXPECT_EQ(HotkeyParser::key(text), KeyCode::returnKey) << text;
    EXPECT_EQ(HotkeyParser::key("."), KeyCode::period);
    EXPECT_EQ(HotkeyParser::key("clear"), KeyCode::keypadClear);
    EXPECT_EQ(HotkeyParser::key("\u2318"), KeyCode::command);
    EXPECT_EQ(HotkeyParser::key("\u21E7"), KeyCode::shift);
    EXPECT_EQ(HotkeyParser::key("pgup"), std::nullopt);
    // key() matches whole names only and does no trimming, so a leading space means no match.
    EXPECT_EQ(HotkeyParser::key(" k"), std::nullopt);
    EXPECT_EQ(HotkeyParser::glyph(36), "\u23CE");
    // 10 has no glyph; the JSON tests also reject 10 as a key.
    EXPECT_EQ(HotkeyParser::glyph(10), std::nullopt);
    EXPECT_EQ(HotkeyParser::keyCode("esc"), 53);
    EXPECT_EQ(HotkeyParser::keyCode("nothing"), std::nullopt);
}

TEST(ShortcutParser, HotkeyFromTextIsAlwaysATap) {
    // "cmd+shift" has modifiers but no key, so fromText returns nothing.
    EXPECT_FALSE(Hotkey::fromText("cmd+shift"));
    auto parsed = Hotkey::fromText("Shift+Cmd+K");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, Hotkey(KeyCode::k, ModifierSet::commandShift));
    EXPECT_EQ(parsed->behavior, HotkeyBehavior::tap());
    EXPECT_EQ(HotkeyParser::parseShortcut("Ctrl+Option+Right"), Hotkey(KeyCode::rightArrow, ModifierSet({ModifierSet::control, ModifierSet::option})));
}
