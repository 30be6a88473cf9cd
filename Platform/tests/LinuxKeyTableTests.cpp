/*
 * Checks the table that maps Linux input key codes to the toolkit's virtual key codes and usage
 * numbers, and the helper that turns held keys into event flags. Every named virtual key must map
 * to a Linux key of its own and back again. Keys found on real keyboards outside the named set
 * must map to unnamed codes. The table's size must equal both groups together. The modifier cases
 * fix which Linux key sets which side-specific flag, and they show that caps lock counts only
 * through its lock state.
 */
#include "Platform/LinuxKeyTable.h"

#include "HotkeyKit/KeyCode.h"

#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace platform;
using namespace platform::linuxinput;

// For each named key, the Linux key found must map back to the same code and carry a nonzero
// usage; the ASSERT on has_value ends the test before the dereferences below.
TEST(LinuxKeyTable, EveryVirtualKeyRoundTripsThroughOneLinuxKey) {
    std::set<std::uint16_t> linuxKeys;
    for (auto key : hotkeykit::allKeyCodes()) {
        auto code = hotkeykit::rawValue(key);
        auto linux = linuxKeyForVirtual(code);
        ASSERT_TRUE(linux.has_value()) << hotkeykit::name(key);
        // insert leaves .second false when the Linux key is already in the set, so two virtual
        // keys sharing one Linux key fail here, naming the later key.
        EXPECT_TRUE(linuxKeys.insert(*linux).second) << hotkeykit::name(key) << " shares its Linux key";
        EXPECT_EQ(virtualKeyForLinux(*linux), code) << hotkeykit::name(key);
        // ASSERT rather than EXPECT, because the next line dereferences the entry.
        ASSERT_NE(entryForLinux(*linux), nullptr);
        EXPECT_NE(entryForLinux(*linux)->usage, 0u) << hotkeykit::name(key);
    }
    // Codes that name no key have no Linux key, and Linux keys outside the table no virtual one.
    for (std::uint16_t code : {std::uint16_t(10), std::uint16_t(52), std::uint16_t(127), unnamedkey::other, unnamedkey::limit, std::uint16_t(500)})
        EXPECT_EQ(linuxKeyForVirtual(code), std::nullopt) << code;
    for (std::uint16_t code : {KEY_PLAYPAUSE, KEY_BRIGHTNESSUP, KEY_MAX}) EXPECT_EQ(virtualKeyForLinux(code), std::nullopt);
}

// Each extra key must get an unnamed virtual code that keyCodeFromRaw rejects and that no other
// case uses. It must round-trip in both directions and carry its listed usage on page 0x07.
TEST(LinuxKeyTable, KeysOfRealKeyboardsBeyondTheKeySetHaveUnnamedCodesAndUsages) {
    struct Case {
        std::uint16_t linuxKey;
        std::uint16_t virtualKey;
        std::uint32_t usage;
    };
    namespace u = unnamedkey;
    const Case cases[] = {
        {KEY_102ND, u::isoSection, 0x64},      {KEY_COMPOSE, u::application, 0x65},
        {KEY_MENU, u::menu, 0x76},             {KEY_SYSRQ, u::printScreen, 0x46},
        {KEY_SCROLLLOCK, u::scrollLock, 0x47}, {KEY_PAUSE, u::pause, 0x48},
        {KEY_RO, u::ro, 0x87},                 {KEY_KATAKANAHIRAGANA, u::katakanaHiragana, 0x88},
        {KEY_YEN, u::yen, 0x89},               {KEY_HENKAN, u::henkan, 0x8A},
        {KEY_MUHENKAN, u::muhenkan, 0x8B},     {KEY_KPJPCOMMA, u::keypadJisComma, 0x8C},
        {KEY_HANGEUL, u::hangul, 0x90},        {KEY_HANJA, u::hanja, 0x91},
        {KEY_KATAKANA, u::katakana, 0x92},     {KEY_HIRAGANA, u::hiragana, 0x93},
        {KEY_ZENKAKUHANKAKU, u::zenkakuHankaku, 0x94},
    };
    std::set<std::uint16_t> virtualKeys;
    for (const auto& c : cases) {
        EXPECT_TRUE(isUnnamedKeyCode(c.virtualKey)) << c.linuxKey;
        EXPECT_FALSE(hotkeykit::keyCodeFromRaw(c.virtualKey).has_value()) << c.linuxKey;
        EXPECT_TRUE(virtualKeys.insert(c.virtualKey).second) << c.linuxKey;
        EXPECT_EQ(virtualKeyForLinux(c.linuxKey), c.virtualKey) << c.linuxKey;
        EXPECT_EQ(linuxKeyForVirtual(c.virtualKey), c.linuxKey) << c.linuxKey;
        ASSERT_NE(entryForLinux(c.linuxKey), nullptr);
        EXPECT_EQ(entryForLinux(c.linuxKey)->usagePage, 0x07u) << c.linuxKey;
        EXPECT_EQ(entryForLinux(c.linuxKey)->usage, c.usage) << c.linuxKey;
    }
    // The table must hold exactly the named keys plus these 17 cases, so with N named keys the
    // size is N + 17; a table row added without a case here, or a case without a row, breaks the
    // count.
    EXPECT_EQ(keyTable().size(), hotkeykit::kKeyCodeCount + std::size(cases));
}

// Spot-checks caps lock, all eight side-specific modifiers and a few ordinary keys, each expected
// on page 0x07.
TEST(LinuxKeyTable, UsagesAreTheKeyboardPagesForTheTriggerKeys) {
    struct Case {
        std::uint16_t linuxKey;
        std::uint32_t usage;
    };
    for (auto [linuxKey, usage] : {Case{KEY_CAPSLOCK, 0x39}, Case{KEY_LEFTCTRL, 0xE0}, Case{KEY_LEFTSHIFT, 0xE1},
                                   Case{KEY_LEFTALT, 0xE2}, Case{KEY_LEFTMETA, 0xE3}, Case{KEY_RIGHTCTRL, 0xE4},
                                   Case{KEY_RIGHTSHIFT, 0xE5}, Case{KEY_RIGHTALT, 0xE6}, Case{KEY_RIGHTMETA, 0xE7},
                                   Case{KEY_TAB, 0x2B}, Case{KEY_ESC, 0x29}, Case{KEY_SPACE, 0x2C}, Case{KEY_A, 0x04}}) {
        ASSERT_NE(entryForLinux(linuxKey), nullptr);
        EXPECT_EQ(entryForLinux(linuxKey)->usagePage, 0x07u) << linuxKey;
        EXPECT_EQ(entryForLinux(linuxKey)->usage, usage) << linuxKey;
    }
}

// The cases expect flagsForHeldKeys to add a general flag and a side flag for each held modifier,
// to ignore letters and KEY_CAPSLOCK itself, and to set f::capsLock only from its second argument.
// KEY_FN gives f::function with no side flag, and in the chord KEY_J adds nothing.
TEST(LinuxKeyTable, FlagsFromModifierSets) {
    namespace f = eventflags;
    struct Case {
        const char* label;
        std::vector<std::uint16_t> held;
        bool capsLock;
        EventFlags flags;
    };
    const Case cases[] = {
        {"nothing", {}, false, 0},
        {"letters add nothing", {KEY_A, KEY_H}, false, 0},
        {"left shift", {KEY_LEFTSHIFT}, false, f::shift | f::leftShiftDown},
        {"both shifts", {KEY_LEFTSHIFT, KEY_RIGHTSHIFT}, false, f::shift | f::leftShiftDown | f::rightShiftDown},
        {"right control", {KEY_RIGHTCTRL}, false, f::control | f::rightControlDown},
        {"alt is option", {KEY_LEFTALT}, false, f::option | f::leftOptionDown},
        {"right alt", {KEY_RIGHTALT}, false, f::option | f::rightOptionDown},
        {"super is command", {KEY_LEFTMETA}, false, f::command | f::leftCommandDown},
        {"right super", {KEY_RIGHTMETA}, false, f::command | f::rightCommandDown},
        {"fn", {KEY_FN}, false, f::function},
        {"caps lock counts by its lock", {KEY_CAPSLOCK}, false, 0},
        {"lock on", {}, true, f::capsLock},
        {"chord", {KEY_LEFTCTRL, KEY_LEFTALT, KEY_LEFTMETA, KEY_J}, true,
         f::capsLock | f::control | f::leftControlDown | f::option | f::leftOptionDown | f::command | f::leftCommandDown},
    };
    for (const auto& c : cases) EXPECT_EQ(flagsForHeldKeys(c.held, c.capsLock), c.flags) << c.label;
}
