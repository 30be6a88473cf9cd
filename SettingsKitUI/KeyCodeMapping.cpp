/*
 * Builds a table of English key names indexed by virtual key code during constant initialisation
 * and answers lookups from it. The rows are grouped by kind of key rather than by code. The
 * immediately invoked lambda scatters them into a fixed array, so displayName is a bounds check
 * followed by one index.
 */
#include "SettingsKitUI/KeyCodeMapping.h"

#include <array>
#include <string_view>

namespace settingskitui {

namespace {

// The highest named code; the array holds codes 0 to 126, so its size is this plus one.
constexpr std::uint16_t kLastCode = 126;

// Indexed by key code; an empty entry has no name.
constexpr std::array<std::string_view, kLastCode + 1> kNames = [] {
    // Value-initialised, so any code that no row names stays an empty view.
    std::array<std::string_view, kLastCode + 1> names{};
    const std::pair<std::uint16_t, std::string_view> rows[] = {
        // Letters.
        {0, "A"}, {1, "S"}, {2, "D"}, {3, "F"}, {4, "H"}, {5, "G"}, {6, "Z"}, {7, "X"}, {8, "C"}, {9, "V"},
        {11, "B"}, {12, "Q"}, {13, "W"}, {14, "E"}, {15, "R"}, {16, "Y"}, {17, "T"}, {31, "O"}, {32, "U"},
        {34, "I"}, {35, "P"}, {37, "L"}, {38, "J"}, {40, "K"}, {45, "N"}, {46, "M"},
        // Digits.
        {18, "1"}, {19, "2"}, {20, "3"}, {21, "4"}, {22, "6"}, {23, "5"}, {25, "9"}, {26, "7"}, {28, "8"}, {29, "0"},
        // Punctuation.
        {24, "="}, {27, "-"}, {30, "]"}, {33, "["}, {39, "'"}, {41, ";"}, {42, "\\"}, {43, ","}, {44, "/"},
        {47, "."}, {50, "`"},
        // Named keys.
        {36, "Return"}, {48, "Tab"}, {49, "Space"}, {51, "Delete"}, {52, "Enter"}, {53, "Escape"}, {71, "Clear"},
        {114, "Help"}, {115, "Home"}, {116, "Page Up"}, {117, "Forward Delete"}, {119, "End"}, {121, "Page Down"},
        {123, "Left Arrow"}, {124, "Right Arrow"}, {125, "Down Arrow"}, {126, "Up Arrow"},
        // Modifier keys.
        {54, "Right Command"}, {55, "Command"}, {56, "Shift"}, {57, "Caps Lock"}, {58, "Option"}, {59, "Control"},
        {60, "Right Shift"}, {61, "Right Option"}, {62, "Right Control"}, {63, "Function"},
        // Keypad.
        {65, "Keypad ."}, {67, "Keypad *"}, {69, "Keypad +"}, {75, "Keypad /"}, {76, "Keypad Enter"},
        {78, "Keypad -"}, {81, "Keypad ="}, {82, "Keypad 0"}, {83, "Keypad 1"}, {84, "Keypad 2"}, {85, "Keypad 3"},
        {86, "Keypad 4"}, {87, "Keypad 5"}, {88, "Keypad 6"}, {89, "Keypad 7"}, {91, "Keypad 8"}, {92, "Keypad 9"},
        // Function keys.
        {122, "F1"}, {120, "F2"}, {99, "F3"}, {118, "F4"}, {96, "F5"}, {97, "F6"}, {98, "F7"}, {100, "F8"},
        {101, "F9"}, {109, "F10"}, {103, "F11"}, {111, "F12"}, {105, "F13"}, {107, "F14"}, {113, "F15"},
        {106, "F16"}, {64, "F17"}, {79, "F18"}, {80, "F19"}, {90, "F20"},
    };
    // Each row writes its own slot; if a code appeared twice, the later row would win.
    for (const auto& [code, name] : rows) names[code] = name;
    return names;
}();

}  // namespace

std::string KeyCodeMapping::displayName(std::uint16_t keyCode) {
    // This check must come first: kNames has exactly kLastCode + 1 entries, so indexing 127 or
    // above would read past the array.
    if (keyCode > kLastCode) return {};
    // Copies the view into an owned string; an empty entry yields an empty string.
    return std::string(kNames[keyCode]);
}

}  // namespace settingskitui
