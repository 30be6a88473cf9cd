/*
 * Keeps one table of keys, each row pairing a virtual key code with a Linux key code and a HID
 * usage page and usage, and answers lookups in either direction through two index arrays built
 * from that table at compile time. Each lookup checks its code against an array's bounds, reads a
 * row number, and treats the sentinel as no row. Modifier roles come from a separate switch on
 * Linux codes. flagsForHeldKeys folds those roles over the keys held down to give an event's
 * flags.
 */
#include "Platform/LinuxKeyTable.h"

#include <linux/input-event-codes.h>

#include <array>

namespace platform::linuxinput {

namespace {

// HID usage pages: most rows sit on the keyboard page, and the three volume keys sit on the
// consumer page.
constexpr std::uint32_t kKeyboard = 0x07;
constexpr std::uint32_t kConsumer = 0x0C;
// The vendor page and usage that keyboards with an Fn key report it under.
constexpr std::uint32_t kVendorTopCase = 0xFF;

// Virtual key, Linux key, HID page and usage. The keypad's Clear sits where PC keyboards have
// Num Lock, and Help where they have Insert.
constexpr KeyEntry kTable[] = {
    {0, KEY_A, kKeyboard, 0x04},           {1, KEY_S, kKeyboard, 0x16},
    {2, KEY_D, kKeyboard, 0x07},           {3, KEY_F, kKeyboard, 0x09},
    {4, KEY_H, kKeyboard, 0x0B},           {5, KEY_G, kKeyboard, 0x0A},
    {6, KEY_Z, kKeyboard, 0x1D},           {7, KEY_X, kKeyboard, 0x1B},
    {8, KEY_C, kKeyboard, 0x06},           {9, KEY_V, kKeyboard, 0x19},
    {11, KEY_B, kKeyboard, 0x05},          {12, KEY_Q, kKeyboard, 0x14},
    {13, KEY_W, kKeyboard, 0x1A},          {14, KEY_E, kKeyboard, 0x08},
    {15, KEY_R, kKeyboard, 0x15},          {16, KEY_Y, kKeyboard, 0x1C},
    {17, KEY_T, kKeyboard, 0x17},          {18, KEY_1, kKeyboard, 0x1E},
    {19, KEY_2, kKeyboard, 0x1F},          {20, KEY_3, kKeyboard, 0x20},
    {21, KEY_4, kKeyboard, 0x21},          {22, KEY_6, kKeyboard, 0x23},
    {23, KEY_5, kKeyboard, 0x22},          {24, KEY_EQUAL, kKeyboard, 0x2E},
    {25, KEY_9, kKeyboard, 0x26},          {26, KEY_7, kKeyboard, 0x24},
    {27, KEY_MINUS, kKeyboard, 0x2D},      {28, KEY_8, kKeyboard, 0x25},
    {29, KEY_0, kKeyboard, 0x27},          {30, KEY_RIGHTBRACE, kKeyboard, 0x30},
    {31, KEY_O, kKeyboard, 0x12},          {32, KEY_U, kKeyboard, 0x18},
    {33, KEY_LEFTBRACE, kKeyboard, 0x2F},  {34, KEY_I, kKeyboard, 0x0C},
    {35, KEY_P, kKeyboard, 0x13},          {36, KEY_ENTER, kKeyboard, 0x28},
    {37, KEY_L, kKeyboard, 0x0F},          {38, KEY_J, kKeyboard, 0x0D},
    {39, KEY_APOSTROPHE, kKeyboard, 0x34}, {40, KEY_K, kKeyboard, 0x0E},
    {41, KEY_SEMICOLON, kKeyboard, 0x33},  {42, KEY_BACKSLASH, kKeyboard, 0x31},
    {43, KEY_COMMA, kKeyboard, 0x36},      {44, KEY_SLASH, kKeyboard, 0x38},
    {45, KEY_N, kKeyboard, 0x11},          {46, KEY_M, kKeyboard, 0x10},
    {47, KEY_DOT, kKeyboard, 0x37},        {48, KEY_TAB, kKeyboard, 0x2B},
    {49, KEY_SPACE, kKeyboard, 0x2C},      {50, KEY_GRAVE, kKeyboard, 0x35},
    {51, KEY_BACKSPACE, kKeyboard, 0x2A},  {53, KEY_ESC, kKeyboard, 0x29},
    {54, KEY_RIGHTMETA, kKeyboard, 0xE7},  {55, KEY_LEFTMETA, kKeyboard, 0xE3},
    {56, KEY_LEFTSHIFT, kKeyboard, 0xE1},  {57, KEY_CAPSLOCK, kKeyboard, 0x39},
    {58, KEY_LEFTALT, kKeyboard, 0xE2},    {59, KEY_LEFTCTRL, kKeyboard, 0xE0},
    {60, KEY_RIGHTSHIFT, kKeyboard, 0xE5}, {61, KEY_RIGHTALT, kKeyboard, 0xE6},
    {62, KEY_RIGHTCTRL, kKeyboard, 0xE4},  {63, KEY_FN, kVendorTopCase, 0x03},
    {64, KEY_F17, kKeyboard, 0x6C},        {65, KEY_KPDOT, kKeyboard, 0x63},
    {67, KEY_KPASTERISK, kKeyboard, 0x55}, {69, KEY_KPPLUS, kKeyboard, 0x57},
    {71, KEY_NUMLOCK, kKeyboard, 0x53},    {72, KEY_VOLUMEUP, kConsumer, 0xE9},
    {73, KEY_VOLUMEDOWN, kConsumer, 0xEA}, {74, KEY_MUTE, kConsumer, 0xE2},
    {75, KEY_KPSLASH, kKeyboard, 0x54},    {76, KEY_KPENTER, kKeyboard, 0x58},
    {78, KEY_KPMINUS, kKeyboard, 0x56},    {79, KEY_F18, kKeyboard, 0x6D},
    {80, KEY_F19, kKeyboard, 0x6E},        {81, KEY_KPEQUAL, kKeyboard, 0x67},
    {82, KEY_KP0, kKeyboard, 0x62},        {83, KEY_KP1, kKeyboard, 0x59},
    {84, KEY_KP2, kKeyboard, 0x5A},        {85, KEY_KP3, kKeyboard, 0x5B},
    {86, KEY_KP4, kKeyboard, 0x5C},        {87, KEY_KP5, kKeyboard, 0x5D},
    {88, KEY_KP6, kKeyboard, 0x5E},        {89, KEY_KP7, kKeyboard, 0x5F},
    {90, KEY_F20, kKeyboard, 0x6F},        {91, KEY_KP8, kKeyboard, 0x60},
    {92, KEY_KP9, kKeyboard, 0x61},        {96, KEY_F5, kKeyboard, 0x3E},
    {97, KEY_F6, kKeyboard, 0x3F},         {98, KEY_F7, kKeyboard, 0x40},
    {99, KEY_F3, kKeyboard, 0x3C},         {100, KEY_F8, kKeyboard, 0x41},
    {101, KEY_F9, kKeyboard, 0x42},        {103, KEY_F11, kKeyboard, 0x44},
    {105, KEY_F13, kKeyboard, 0x68},       {106, KEY_F16, kKeyboard, 0x6B},
    {107, KEY_F14, kKeyboard, 0x69},       {109, KEY_F10, kKeyboard, 0x43},
    {111, KEY_F12, kKeyboard, 0x45},       {113, KEY_F15, kKeyboard, 0x6A},
    {114, KEY_INSERT, kKeyboard, 0x49},    {115, KEY_HOME, kKeyboard, 0x4A},
    {116, KEY_PAGEUP, kKeyboard, 0x4B},    {117, KEY_DELETE, kKeyboard, 0x4C},
    {118, KEY_F4, kKeyboard, 0x3D},        {119, KEY_END, kKeyboard, 0x4D},
    {120, KEY_F2, kKeyboard, 0x3B},        {121, KEY_PAGEDOWN, kKeyboard, 0x4E},
    {122, KEY_F1, kKeyboard, 0x3A},        {123, KEY_LEFT, kKeyboard, 0x50},
    {124, KEY_RIGHT, kKeyboard, 0x4F},     {125, KEY_DOWN, kKeyboard, 0x51},
    {126, KEY_UP, kKeyboard, 0x52},
    // Keys beyond the named key set, with the session's codes for them.
    {unnamedkey::isoSection, KEY_102ND, kKeyboard, 0x64},
    {unnamedkey::application, KEY_COMPOSE, kKeyboard, 0x65},
    {unnamedkey::menu, KEY_MENU, kKeyboard, 0x76},
    {unnamedkey::printScreen, KEY_SYSRQ, kKeyboard, 0x46},
    {unnamedkey::scrollLock, KEY_SCROLLLOCK, kKeyboard, 0x47},
    {unnamedkey::pause, KEY_PAUSE, kKeyboard, 0x48},
    {unnamedkey::ro, KEY_RO, kKeyboard, 0x87},
    {unnamedkey::katakanaHiragana, KEY_KATAKANAHIRAGANA, kKeyboard, 0x88},
    {unnamedkey::yen, KEY_YEN, kKeyboard, 0x89},
    {unnamedkey::henkan, KEY_HENKAN, kKeyboard, 0x8A},
    {unnamedkey::muhenkan, KEY_MUHENKAN, kKeyboard, 0x8B},
    {unnamedkey::keypadJisComma, KEY_KPJPCOMMA, kKeyboard, 0x8C},
    {unnamedkey::hangul, KEY_HANGEUL, kKeyboard, 0x90},
    {unnamedkey::hanja, KEY_HANJA, kKeyboard, 0x91},
    {unnamedkey::katakana, KEY_KATAKANA, kKeyboard, 0x92},
    {unnamedkey::hiragana, KEY_HIRAGANA, kKeyboard, 0x93},
    {unnamedkey::zenkakuHankaku, KEY_ZENKAKUHANKAKU, kKeyboard, 0x94},
};

// Row number that marks a code with no row; it can never be a real row index, because the
// static_assert below keeps the table shorter than it.
constexpr std::uint8_t kNone = 0xFF;
// Virtual codes at or above this bound have no slot, so every virtual key in the table, the
// unnamed ones included, must be below it.
constexpr std::uint16_t kVirtualLimit = unnamedkey::limit;
static_assert(std::size(kTable) < kNone);

// Row numbers by code, one byte each: byVirtual covers the virtual keys below the bound, and
// byLinux covers every Linux code up to kMaxLinuxKey inclusive.
struct Index {
    std::array<std::uint8_t, kVirtualLimit> byVirtual{};
    std::array<std::uint8_t, kMaxLinuxKey + 1> byLinux{};
};

// Fills both arrays with the sentinel, then writes each row's number under its virtual code and
// under its Linux code. If two rows shared a code, the later row would take that slot. Example:
// the first row, virtual 0 and KEY_A, stores 0 at byVirtual[0] and at byLinux[KEY_A].
constexpr Index makeIndex() {
    Index index;
    for (auto& slot : index.byVirtual) slot = kNone;
    for (auto& slot : index.byLinux) slot = kNone;
    for (std::size_t row = 0; row < std::size(kTable); ++row) {
        index.byVirtual[kTable[row].virtualKey] = std::uint8_t(row);
        index.byLinux[kTable[row].linuxKey] = std::uint8_t(row);
    }
    return index;
}

// Built once during compilation, so each lookup below is a bounds check and two array reads, with
// no search of the table.
constexpr Index kIndex = makeIndex();

}  // namespace

// The whole table in its declared order, for callers that walk every row.
std::span<const KeyEntry> keyTable() { return kTable; }

const KeyEntry* entryForLinux(std::uint16_t linuxKey) {
    // Codes above kMaxLinuxKey would fall outside byLinux, so they are refused before indexing;
    // the pointer returned refers into the static table and stays valid for the program's life.
    if (linuxKey > kMaxLinuxKey || kIndex.byLinux[linuxKey] == kNone) return nullptr;
    return &kTable[kIndex.byLinux[linuxKey]];
}

std::optional<std::uint16_t> linuxKeyForVirtual(std::uint16_t virtualKey) {
    // Gaps in the virtual codes have no row: virtual 10 has none, so it returns nothing, as does
    // any code at or beyond the bound.
    if (virtualKey >= kVirtualLimit || kIndex.byVirtual[virtualKey] == kNone) return std::nullopt;
    return kTable[kIndex.byVirtual[virtualKey]].linuxKey;
}

// Goes through entryForLinux, so both its range check and its no-row case end in an empty result.
std::optional<std::uint16_t> virtualKeyForLinux(std::uint16_t linuxKey) {
    const auto* entry = entryForLinux(linuxKey);
    if (entry == nullptr) return std::nullopt;
    return entry->virtualKey;
}

// Each of the eight left and right keys names its shared flag, its own device bit and the Linux
// code of the opposite key of its pair.
std::optional<ModifierRole> modifierRole(std::uint16_t linuxKey) {
    namespace f = eventflags;
    switch (linuxKey) {
        case KEY_LEFTSHIFT: return ModifierRole{f::shift, f::leftShiftDown, KEY_RIGHTSHIFT};
        case KEY_RIGHTSHIFT: return ModifierRole{f::shift, f::rightShiftDown, KEY_LEFTSHIFT};
        case KEY_LEFTCTRL: return ModifierRole{f::control, f::leftControlDown, KEY_RIGHTCTRL};
        case KEY_RIGHTCTRL: return ModifierRole{f::control, f::rightControlDown, KEY_LEFTCTRL};
        case KEY_LEFTALT: return ModifierRole{f::option, f::leftOptionDown, KEY_RIGHTALT};
        case KEY_RIGHTALT: return ModifierRole{f::option, f::rightOptionDown, KEY_LEFTALT};
        case KEY_LEFTMETA: return ModifierRole{f::command, f::leftCommandDown, KEY_RIGHTMETA};
        case KEY_RIGHTMETA: return ModifierRole{f::command, f::rightCommandDown, KEY_LEFTMETA};
        // Caps Lock and Fn stand alone, with no device bit and no paired key (both 0).
        case KEY_CAPSLOCK: return ModifierRole{f::capsLock, 0, 0};
        case KEY_FN: return ModifierRole{f::function, 0, 0};
        default: return std::nullopt;
    }
}

// Starts from the state of the Caps Lock lock and ORs in the shared flag and device bit of each
// held modifier. Held keys with no role add nothing, and a key repeated in the span changes
// nothing, since OR gives the same result twice.
EventFlags flagsForHeldKeys(std::span<const std::uint16_t> heldKeys, bool capsLockOn) {
    EventFlags flags = capsLockOn ? eventflags::capsLock : 0;
    for (auto key : heldKeys) {
        auto role = modifierRole(key);
        // Caps Lock contributes its lock, not its key.
        if (!role || role->flag == eventflags::capsLock) continue;
        // Example: Left Shift and Right Shift held with the lock off give shift | leftShiftDown |
        // rightShiftDown; a held Fn adds only function, because its device bit is 0.
        flags |= role->flag | role->deviceBit;
    }
    return flags;
}

}  // namespace platform::linuxinput
