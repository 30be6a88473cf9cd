/*
 * Checks ModifierSet's four texts, its set algebra, its mapping to and from platform modifier
 * flags and its JSON form, then KeyCombination's texts, equality, hashing and JSON. The tests
 * share no state. Together they pin one rule: a bit outside the five known modifiers is kept by
 * rawValue, equality, hashing, hasModifiers and JSON, yet it disappears from every text and from
 * the platform flags.
 */
#include "HotkeyKit/ModifierSet.h"

#include <gtest/gtest.h>

using namespace hotkeykit;
namespace json = platform::json;

// All five modifiers in one set show the full order of the texts, which does not depend on how the
// set was built.
TEST(ModifierSet, TextsFollowControlOptionShiftCommandFunctionOrder) {
    struct Case {
        ModifierSet set;
        const char* symbols;
        const char* words;
        const char* description;
        const char* debugDescription;
    };
    const ModifierSet all{ModifierSet::control, ModifierSet::option, ModifierSet::shift, ModifierSet::command,
                          ModifierSet::function};
    const Case cases[] = {
        {ModifierSet::empty, "", "", "No modifiers", "ModifierSet(none)"},
        {ModifierSet::commandShift, "\u21E7\u2318", "Shift+Cmd", "\u21E7\u2318", "ModifierSet(Shift+Cmd)"},
        {all, "\u2303\u2325\u21E7\u2318fn", "Ctrl+Option+Shift+Cmd+Fn", "\u2303\u2325\u21E7\u2318fn",
         "ModifierSet(Ctrl+Option+Shift+Cmd+Fn)"},
        {ModifierSet::function, "fn", "Fn", "fn", "ModifierSet(Fn)"},
        // A bit without meaning: texts of the empty set, yet a different set.
        {ModifierSet(64), "", "", "No modifiers", "ModifierSet(none)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.set.symbols(), c.symbols);
        EXPECT_EQ(c.set.words(), c.words);
        EXPECT_EQ(c.set.description(), c.description);
        EXPECT_EQ(c.set.debugDescription(), c.debugDescription);
    }
    // 31 is 1+2+4+8+16, so the five singles together fill the five lowest bits.
    EXPECT_EQ(all.rawValue, 31u);
    // Bit 64 prints exactly like the empty set, yet equality and hashing still tell the two apart.
    EXPECT_NE(ModifierSet(64), ModifierSet::empty);
    EXPECT_NE(std::hash<ModifierSet>{}(ModifierSet(64)), std::hash<ModifierSet>{}(ModifierSet::empty));
}

TEST(ModifierSet, PredefinedSetsAndSetAlgebra) {
    EXPECT_EQ(ModifierSet::commandOptionControlShift.rawValue, 15u);
    EXPECT_EQ((ModifierSet{ModifierSet::command, ModifierSet::shift}), ModifierSet::commandShift);
    EXPECT_EQ(ModifierSet({}), ModifierSet::empty);
    auto set = ModifierSet::commandOption;
    set.insert(ModifierSet::shift);
    EXPECT_EQ(set, ModifierSet::commandOptionShift);
    set.remove(ModifierSet::option);
    EXPECT_EQ(set, ModifierSet::commandShift);
    EXPECT_TRUE(set.contains(ModifierSet::shift));
    // contains with a set of several members needs all of them, and option is no longer in set.
    EXPECT_FALSE(set.contains(ModifierSet::commandOption));
    EXPECT_TRUE(ModifierSet::command.isSubset(set));
    // Both sets hold command, so it cancels out, leaving option from one set and shift from the
    // other.
    EXPECT_EQ(set.symmetricDifference(ModifierSet::commandOption), ModifierSet::optionShift);
    EXPECT_TRUE(ModifierSet::empty.isEmpty());
}

TEST(ModifierSet, PlatformFlagsKeepOnlyTheFiveModifiers) {
    EXPECT_EQ(ModifierSet::fromModifierFlags(0x110000), ModifierSet::command);  // caps lock dropped
    EXPECT_EQ(ModifierSet::commandShift.modifierFlags(), 0x120000u);
    EXPECT_EQ(ModifierSet::fromModifierFlags(0x800000), ModifierSet::function);
    EXPECT_EQ(ModifierSet::function.modifierFlags(), 0x800000u);
    // None of these four flag bits is a modifier flag, so nothing survives the conversion.
    EXPECT_EQ(ModifierSet::fromModifierFlags(0x200000 | 0x400000 | 0x1 | 0x8), ModifierSet::empty);
    EXPECT_EQ(ModifierSet(64).modifierFlags(), 0u);
    // Reading the flags gives rawValue 31, so these flags cover all five modifiers.
    EXPECT_EQ(ModifierSet::fromModifierFlags(0x1E0000 | 0x800000).rawValue, 31u);
}

// Decoding accepts any unsigned 64-bit number, unknown bits included, and throws DecodingError for
// negative, text, fractional, null or overflowing values.
TEST(ModifierSet, JsonIsTheRawNumberWithEveryBitKept) {
    EXPECT_EQ(json::dump(encodeModifierSet(ModifierSet::commandShift)), "9");
    EXPECT_EQ(json::dump(encodeModifierSet(ModifierSet::empty)), "0");
    EXPECT_EQ(decodeModifierSet(json::parse("64"), {}), ModifierSet(64));
    EXPECT_EQ(decodeModifierSet(json::parse("18446744073709551615"), {}).rawValue, ~std::uint64_t(0));
    // The last text is one more than the largest 64-bit value, so it overflows.
    for (const char* bad : {"-1", "\"9\"", "1.5", "null", "18446744073709551616"})
        EXPECT_THROW(decodeModifierSet(json::parse(bad), {}), json::DecodingError) << bad;
}

TEST(KeyCombination, DescriptionsEqualityAndJson) {
    KeyCombination shiftCmdK{KeyCode::k, ModifierSet::commandShift};
    EXPECT_EQ(shiftCmdK.description(), "\u21E7\u2318K");
    EXPECT_EQ(shiftCmdK.debugDescription(), "KeyCombination(k, ModifierSet(Shift+Cmd))");
    EXPECT_EQ(json::dump(encodeKeyCombination(shiftCmdK)), "{\"key\":40,\"modifiers\":9}");
    // Field order does not matter, and the unknown field "x" is ignored.
    EXPECT_EQ(decodeKeyCombination(json::parse("{\"modifiers\":9,\"key\":40,\"x\":1}"), {}), shiftCmdK);

    KeyCombination plainReturn{KeyCode::returnKey, ModifierSet::empty};
    EXPECT_EQ(plainReturn.description(), "\u23CE");
    EXPECT_EQ(plainReturn.debugDescription(), "KeyCombination(return, ModifierSet(none))");
    EXPECT_FALSE(plainReturn.hasModifiers());
    // hasModifiers counts bit 64 even though that bit prints nothing.
    EXPECT_TRUE((KeyCombination{KeyCode::a, ModifierSet(64)}.hasModifiers()));

    KeyCombination right{KeyCode::rightCommand, ModifierSet::empty};
    KeyCombination left{KeyCode::command, ModifierSet::empty};
    EXPECT_EQ(right.description(), left.description());
    // Both keys print the same glyph but have different key codes, so equality compares codes, not
    // text.
    EXPECT_NE(right, left);
    EXPECT_EQ(KeyCombination::fromModifierFlags(KeyCode::k, 0x120000), shiftCmdK);
    // ModifierSet(9) is commandShift by value, so the hash follows the value and not the name used
    // to build the set.
    EXPECT_EQ(std::hash<KeyCombination>{}(shiftCmdK), std::hash<KeyCombination>{}(KeyCombination{KeyCode::k, ModifierSet(9)}));

    // Returns the kind of the DecodingError that is thrown; if nothing is thrown, ADD_FAILURE
    // already fails the test and typeMismatch only gives the lambda a return value.
    auto kind = [](const char* text) {
        try {
            decodeKeyCombination(json::parse(text), {});
        } catch (const json::DecodingError& e) {
            return e.kind();
        }
        ADD_FAILURE() << "decoded " << text;
        return json::DecodingError::Kind::typeMismatch;
    };
    EXPECT_EQ(kind("{\"key\":40}"), json::DecodingError::Kind::keyNotFound);
    // The JSON is well formed, but 10 is not accepted as a key, so the error is dataCorrupted
    // rather than a type error.
    EXPECT_EQ(kind("{\"key\":10,\"modifiers\":0}"), json::DecodingError::Kind::dataCorrupted);
}
