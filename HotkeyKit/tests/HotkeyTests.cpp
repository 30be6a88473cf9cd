/*
 * Checks Hotkey's text forms, HotkeyBehavior labels, equality and hashing, validity, and JSON
 * coding. A Hotkey pairs a KeyCode, a ModifierSet and a behavior; these tests show that the
 * behavior is written to JSON and debug output but ignored by equality, hashing and the four text
 * forms. JSON round trips go through the encode and decode helpers with an empty coding path, and
 * malformed input must raise json::DecodingError.
 */
#include "HotkeyKit/Hotkey.h"

#include <unordered_set>

#include <gtest/gtest.h>

using namespace hotkeykit;
namespace json = platform::json;

namespace {
// Every modifier at once, used to show the fixed order modifiers are written in.
const ModifierSet kAll{ModifierSet::control, ModifierSet::option, ModifierSet::shift, ModifierSet::command,
                       ModifierSet::function};
}

TEST(Hotkey, ThreeTextFormsAndDescription) {
    struct Case {
        Hotkey hotkey;
        const char* symbolString;
        const char* displayString;
        const char* canonicalString;
        const char* description;
    };
    // Modifiers always come out as control, option, shift, command, fn; symbolString puts a space
    // before the key and description does not, and canonicalString uses alt and leaves fn out, as
    // the f1 and keypadEnter rows show.
    const Case cases[] = {
        {Hotkey(KeyCode::k, ModifierSet{ModifierSet::control, ModifierSet::option}), "\u2303\u2325 K",
         "Ctrl+Option+K", "control+alt+k", "\u2303\u2325K"},
        {Hotkey(KeyCode::k, ModifierSet::empty), "K", "K", "k", "K"},
        {Hotkey(KeyCode::escape, ModifierSet::empty), "\u238B", "Esc", "escape", "\u238B"},
        {Hotkey(KeyCode::f1, ModifierSet::function), "fn F1", "Fn+F1", "f1", "fnF1"},
        {Hotkey(KeyCode::keypadEnter, kAll), "\u2303\u2325\u21E7\u2318fn enter", "Ctrl+Option+Shift+Cmd+Fn+enter",
         "control+alt+shift+command+keypadenter", "\u2303\u2325\u21E7\u2318fnenter"},
        {Hotkey(KeyCode::pageUp, ModifierSet::commandShift), "\u21E7\u2318 PAGEUP", "Shift+Cmd+PgUp",
         "shift+command+pageup", "\u21E7\u2318PAGEUP"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.hotkey.symbolString(), c.symbolString);
        EXPECT_EQ(c.hotkey.displayString(), c.displayString);
        EXPECT_EQ(c.hotkey.canonicalString(), c.canonicalString);
        EXPECT_EQ(c.hotkey.description(), c.description);
    }
    // Only substrings are checked, so the exact debug layout is not pinned down.
    auto debug = Hotkey(KeyCode::k, ModifierSet::command, HotkeyBehavior::repeat(0.25)).debugDescription();
    EXPECT_NE(debug.find("k"), std::string::npos);
    EXPECT_NE(debug.find("repeat"), std::string::npos);
    EXPECT_NE(debug.find("\u2318K"), std::string::npos);
}

TEST(HotkeyBehavior, LabelsWriteTheShortestIntervalWithAPoint) {
    EXPECT_EQ(HotkeyBehavior::tap().displayName(), "Tap");
    EXPECT_EQ(HotkeyBehavior::holdAndRelease().displayName(), "Hold & Release");
    // Intervals print in the shortest form that reads back, with .0 added to whole numbers: 2
    // prints as 2.0 while 1/3 needs sixteen digits.
    EXPECT_EQ(HotkeyBehavior::repeat(0.1).displayName(), "Repeat (every 0.1s)");
    EXPECT_EQ(HotkeyBehavior::repeat(2).displayName(), "Repeat (every 2.0s)");
    EXPECT_EQ(HotkeyBehavior::repeat(0.25).displayName(), "Repeat (every 0.25s)");
    EXPECT_EQ(HotkeyBehavior::repeat(1.0 / 3).displayName(), "Repeat (every 0.3333333333333333s)");
}

TEST(Hotkey, EqualityAndHashIgnoreTheBehaviour) {
    Hotkey tap(KeyCode::k, ModifierSet::command, HotkeyBehavior::tap());
    Hotkey hold(KeyCode::k, ModifierSet::command, HotkeyBehavior::holdAndRelease());
    EXPECT_EQ(tap, hold);
    EXPECT_EQ(std::hash<Hotkey>{}(tap), std::hash<Hotkey>{}(hold));
    // tap and hold are equal, so the set keeps one of them plus the shift hotkey.
    std::unordered_set<Hotkey> set{tap, hold, Hotkey(KeyCode::k, ModifierSet::shift)};
    EXPECT_EQ(set.size(), 2u);

    EXPECT_NE(HotkeyBehavior::tap(), HotkeyBehavior::holdAndRelease());
    // Intervals compare as doubles, where 0.0 equals -0.0, and the hash agrees so equal behaviors
    // land in the same bucket.
    EXPECT_EQ(HotkeyBehavior::repeat(0.0), HotkeyBehavior::repeat(-0.0));
    EXPECT_EQ(std::hash<HotkeyBehavior>{}(HotkeyBehavior::repeat(0.0)),
              std::hash<HotkeyBehavior>{}(HotkeyBehavior::repeat(-0.0)));
    EXPECT_NE(HotkeyBehavior::repeat(0.25), HotkeyBehavior::repeat(0.5));
    EXPECT_EQ(Hotkey::fromModifierFlags(KeyCode::k, 0x110000), tap);
}

TEST(Hotkey, ValidityNeedsAModifierOrAStandAloneKey) {
    EXPECT_FALSE(Hotkey(KeyCode::k, ModifierSet::empty).isValid());
    EXPECT_TRUE(Hotkey(KeyCode::escape, ModifierSet::empty).isValid());
    EXPECT_TRUE(Hotkey(KeyCode::f5, ModifierSet::empty).isValid());
    EXPECT_TRUE(Hotkey(KeyCode::k, ModifierSet::function).isValid());
    int standAlone = 0;
    // Adds one for each key that mayStandAlone allows; exactly 27 keys are usable with no
    // modifier.
    for (auto key : allKeyCodes()) standAlone += mayStandAlone(key);
    EXPECT_EQ(standAlone, 27);
}

TEST(Hotkey, JsonCodingOfHotkeyBehaviourAndIdentifier) {
    Hotkey repeat(KeyCode::k, ModifierSet::commandShift, HotkeyBehavior::repeat(0.25));
    // The key k writes as 40 and command plus shift as 9; the behavior is nested under its case
    // name.
    EXPECT_EQ(json::dump(encodeHotkey(repeat)), R"({"key":40,"modifiers":9,"behavior":{"repeat":{"interval":0.25}}})");
    auto back = decodeHotkey(encodeHotkey(repeat), {});
    EXPECT_EQ(back, repeat);
    EXPECT_EQ(back.behavior, repeat.behavior);
    EXPECT_EQ(json::dump(encodeHotkeyBehavior(HotkeyBehavior::tap())), R"({"tap":{}})");
    EXPECT_EQ(json::dump(encodeHotkeyBehavior(HotkeyBehavior::holdAndRelease())), R"({"holdAndRelease":{}})");
    // A key that is not a behavior case is ignored; only the number of case keys matters.
    EXPECT_EQ(decodeHotkeyBehavior(json::parse(R"({"tap":{},"extra":1})"), {}), HotkeyBehavior::tap());
    EXPECT_EQ(json::dump(encodeHotkeyIdentifier(HotkeyIdentifier("app.action"))), R"({"value":"app.action"})");
    EXPECT_EQ(decodeHotkeyIdentifier(json::parse(R"({"value":"x"})"), {}), HotkeyIdentifier("x"));
}

TEST(Hotkey, JsonRefusesBadHotkeysAndBehaviours) {
    // Two cases or none fail alike, with typeMismatch and the same message.
    for (const char* bad : {R"({"tap":{},"holdAndRelease":{}})", "{}"}) {
        try {
            decodeHotkeyBehavior(json::parse(bad), {});
            ADD_FAILURE() << bad;
        } catch (const json::DecodingError& e) {
            EXPECT_EQ(e.kind(), json::DecodingError::Kind::typeMismatch);
            EXPECT_EQ(e.debugDescription(), "Invalid number of keys found, expected one.");
        }
    }
    // A repeat without a numeric interval, a case whose value is not an object, and an array all
    // fail.
    for (const char* bad : {R"({"repeat":{}})", R"({"repeat":{"interval":"1"}})", R"({"tap":1})", "[]"})
        EXPECT_THROW(decodeHotkeyBehavior(json::parse(bad), {}), json::DecodingError) << bad;
    // A missing behavior, the unknown key 10, negative modifiers, and an identifier object passed
    // as a hotkey all fail.
    for (const char* bad : {R"({"key":40,"modifiers":1})", R"({"key":10,"modifiers":1,"behavior":{"tap":{}}})",
                            R"({"key":40,"modifiers":-1,"behavior":{"tap":{}}})", R"({"value":"x"})"})
        EXPECT_THROW(decodeHotkey(json::parse(bad), {}), json::DecodingError) << bad;
    EXPECT_THROW(decodeHotkeyIdentifier(json::parse("{}"), {}), json::DecodingError);
}
