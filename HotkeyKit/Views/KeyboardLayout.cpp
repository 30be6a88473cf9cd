/*
 * Builds the two stock keyboard layouts from short row recipes, flattens a layout into its keys,
 * measures a row's width in units, and hashes layouts. The helpers key, gap, appendPlain and row
 * build each row as leading items, then a run of plain one-unit keys, then trailing items. Each
 * builder runs once inside a function-local static, so every call to an accessor returns a
 * reference to the same layout. The hash functions nest: a layout mixes in each section's row
 * count, each row's item count and each item's hash; an item mixes its variant index with its
 * contents; a key mixes its fields.
 */
#include "HotkeyKit/Views/KeyboardLayout.h"

#include "Platform/Hashing.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace hotkeykit {

namespace {

using Key = KeyboardLayout::Key;
using Item = KeyboardLayout::Item;
using Row = KeyboardLayout::Row;
using Section = KeyboardLayout::Section;

// The labelled form. The Key constructor raises any width below 1 to 1, so the label and width
// given here may be stored with a wider width.
Item key(KeyCode code, const char* label, double width, bool modifier = false) {
    return Key(code, std::string(label), width, modifier);
}
// The unlabelled form leaves the label absent, so the drawing view derives one from the key code.
// The width defaults to one unit.
Item key(KeyCode code, double width = 1) { return Key(code, std::nullopt, width, false); }
// Gaps are stored as given, so a width under one unit, such as the 0.4 between groups of function
// keys, stays as written.
Item gap(double width) { return KeyboardLayout::Gap{width}; }

// A run of plain keys: no label, one unit, not a modifier.
void appendPlain(std::vector<Item>& items, std::initializer_list<KeyCode> codes) {
    for (KeyCode code : codes) items.push_back(key(code));
}

// Builds the row in the order head, plain, tail. For example, row({Tab 1.6}, kTopLetters,
// {backslash 1.4}) gives Tab, twelve one-unit keys and backslash: 1.6 + 12 + 1.4 = 15 units.
Row row(std::initializer_list<Item> head, std::initializer_list<KeyCode> plain = {},
        std::initializer_list<Item> tail = {}) {
    Row result;
    result.items.assign(head.begin(), head.end());
    appendPlain(result.items, plain);
    result.items.insert(result.items.end(), tail.begin(), tail.end());
    return result;
}

using enum KeyCode;

// Both builders share this number row: 13 one-unit keys, which with the 2-unit Backspace make 15
// units.
constexpr std::initializer_list<KeyCode> kNumberRow = {grave, one, two,  three, four,  five, six,
                                                       seven, eight, nine, zero, minus, equal};
constexpr std::initializer_list<KeyCode> kTopLetters = {q, w, e, r, t, y, u, i, o, p, leftBracket, rightBracket};
constexpr std::initializer_list<KeyCode> kHomeLetters = {a, s, d, f, g, h, j, k, l, semicolon, quote};
constexpr std::initializer_list<KeyCode> kBottomLetters = {z, x, c, v, b, n, m, comma, period, slash};

KeyboardLayout buildFullANSI() {
    Section main;
    // The function row: Esc 1.1 + gap 0.6 + F1–F4 (4) + gap 0.4 + F5–F8 (4) + gap 0.4 + F9–F12 (4)
    // = 14.5 units.
    main.rows.push_back(row({key(escape, "Esc", 1.1), gap(0.6)}, {f1, f2, f3, f4},
                            {gap(0.4), key(f5), key(f6), key(f7), key(f8), gap(0.4), key(f9), key(f10), key(f11),
                             key(f12)}));
    main.rows.push_back(row({}, kNumberRow, {key(deleteKey, "Backspace", 2)}));
    main.rows.push_back(row({key(tab, "Tab", 1.6)}, kTopLetters, {key(backslash, 1.4)}));
    main.rows.push_back(row({key(capsLock, "Caps Lock", 1.9, true)}, kHomeLetters, {key(returnKey, "Enter", 2.3)}));
    // The up arrow sits at the end of the Shift row, one row above the down arrow.
    // keyboardGeometry in the mapping view later centres it over the down arrow, forming the
    // inverted T.
    main.rows.push_back(row({key(shift, "Shift", 2.4, true)}, kBottomLetters,
                            {key(rightShift, "Shift", 2.8, true), gap(0.9), key(upArrow)}));
    main.rows.push_back(row({key(function, "Fn", 1.3, true), key(control, "Ctrl", 1.3, true),
                             key(option, "Alt", 1.3, true), key(command, "Super", 1.6, true), key(space, 5.9),
                             key(rightCommand, "Super", 1.6, true), key(rightOption, "Alt", 1.3, true), gap(0.2)},
                            {leftArrow, downArrow, rightArrow}));

    Section keypad;
    // The keypad's top row is 1.3 + 1 + 1 + 1 = 4.3 units. The bottom row below is 2.1 + 1 + gap
    // 1.1 = 4.2 units.
    keypad.rows.push_back(row({key(keypadClear, "Clear", 1.3), key(keypadDivide, "÷", 1), key(keypadMultiply, "×", 1),
                               key(keypadMinus, "−", 1)}));
    keypad.rows.push_back(row({}, {keypad7, keypad8, keypad9}, {key(keypadPlus, "+", 1)}));
    keypad.rows.push_back(row({}, {keypad4, keypad5, keypad6}, {key(keypadEnter, "Enter", 1)}));
    keypad.rows.push_back(row({}, {keypad1, keypad2, keypad3}, {key(keypadEquals, "=", 1)}));
    keypad.rows.push_back(row({key(keypad0, 2.1), key(keypadDecimal, ".", 1), gap(1.1)}));
    return KeyboardLayout{{std::move(main), std::move(keypad)}};
}

KeyboardLayout buildCompact() {
    Section main;
    main.rows.push_back(row({}, kNumberRow, {key(deleteKey, "Backspace", 2)}));
    main.rows.push_back(row({key(tab, "Tab", 1.5)}, kTopLetters, {key(backslash, 1.5)}));
    main.rows.push_back(row({key(capsLock, "Caps Lock", 1.75, true)}, kHomeLetters, {key(returnKey, "Enter", 2.25)}));
    main.rows.push_back(row({key(shift, "Shift", 2.25, true)}, kBottomLetters, {key(rightShift, "Shift", 2.75, true)}));
    main.rows.push_back(row({key(function, "Fn", 1.25, true), key(control, "Ctrl", 1.25, true),
                             key(option, "Alt", 1.25, true), key(command, "Super", 1.25, true), key(space, 4.5),
                             key(rightCommand, "Super", 1.25, true), key(rightOption, "Alt", 1.25, true), key(leftArrow),
                             KeyboardLayout::Stack{{Key(upArrow), Key(downArrow)}}, key(rightArrow)}));
    return KeyboardLayout{{std::move(main)}};
}

// Zero and negative zero hash alike, as they compare equal.
std::size_t hashDouble(double value) { return std::hash<double>{}(value == 0 ? 0.0 : value); }

}  // namespace

// `widthUnits >= 1` is false for NaN as well as for small values, so both 0.5 and NaN are stored
// as 1, while 2.3 is kept.
KeyboardLayout::Key::Key(KeyCode keyCode, std::optional<std::string> label, double widthUnits, bool isModifier)
    : keyCode(keyCode), label(std::move(label)), widthUnits(widthUnits >= 1 ? widthUnits : 1), isModifier(isModifier) {}

// Gaps give no keys. The mapping view creates one button per entry in this order, and
// keyboardGeometry places frames in the same order, so the two are matched by index.
std::vector<KeyboardLayout::Key> KeyboardLayout::allKeys() const {
    std::vector<Key> keys;
    for (const Section& section : sections) {
        for (const Row& r : section.rows) {
            for (const Item& item : r.items) {
                if (const Key* k = std::get_if<Key>(&item)) {
                    keys.push_back(*k);
                } else if (const Stack* stack = std::get_if<Stack>(&item)) {
                    keys.insert(keys.end(), stack->keys.begin(), stack->keys.end());
                }
            }
        }
    }
    return keys;
}

// The layout is built on first use; C++ makes that initialisation happen once even with concurrent
// callers. The returned reference stays valid for the rest of the program.
const KeyboardLayout& KeyboardLayout::macOSCompact() {
    static const KeyboardLayout layout = buildCompact();
    return layout;
}

const KeyboardLayout& KeyboardLayout::macOSFullANSI() {
    static const KeyboardLayout layout = buildFullANSI();
    return layout;
}

// Returns a copy of the full layout's main section by value, so it keeps the function row and the
// arrow cluster and drops the keypad.
KeyboardLayout KeyboardLayout::macOSCompactNoKeypad() { return KeyboardLayout{{macOSFullANSI().sections.front()}}; }

// The result is in units only, with no spacing between keys. For example, each row of the compact
// layout gives 15.
double rowWidthUnits(const KeyboardLayout::Row& row) {
    double total = 0;
    for (const Item& item : row.items) {
        if (const Key* k = std::get_if<Key>(&item)) {
            total += k->widthUnits;
        } else if (const KeyboardLayout::Gap* g = std::get_if<KeyboardLayout::Gap>(&item)) {
            total += g->widthUnits;
        } else if (const KeyboardLayout::Stack* stack = std::get_if<KeyboardLayout::Stack>(&item)) {
            // `widest` starts at 0, so an empty stack adds no width.
            double widest = 0;
            for (const Key& k : stack->keys) widest = std::max(widest, k.widthUnits);
            total += widest;
        }
    }
    return total;
}

// Fields are mixed in declaration order, the same order the defaulted == compares them. Widths go
// through hashDouble, so keys that compare equal also hash equal.
std::size_t hashValue(const KeyboardLayout::Key& key) {
    std::size_t seed = 0;
    platform::hashCombine(seed, rawValue(key.keyCode));
    // The has-label flag keeps an absent label apart from a present one.
    platform::hashCombine(seed, key.label.has_value());
    if (key.label) platform::hashCombine(seed, *key.label);
    platform::hashCombine(seed, hashDouble(key.widthUnits));
    platform::hashCombine(seed, key.isModifier);
    return seed;
}

std::size_t hashValue(const KeyboardLayout::Item& item) {
    // Seeding with the variant index separates the alternatives. For example, a Gap and an empty
    // Stack would otherwise both leave the seed unchanged.
    std::size_t seed = item.index();
    if (const Key* k = std::get_if<Key>(&item)) {
        platform::hashCombine(seed, hashValue(*k));
    } else if (const KeyboardLayout::Gap* g = std::get_if<KeyboardLayout::Gap>(&item)) {
        platform::hashCombine(seed, hashDouble(g->widthUnits));
    } else if (const KeyboardLayout::Stack* stack = std::get_if<KeyboardLayout::Stack>(&item)) {
        for (const Key& k : stack->keys) platform::hashCombine(seed, hashValue(k));
    }
    return seed;
}

std::size_t hashValue(const KeyboardLayout& layout) {
    std::size_t seed = 0;
    for (const Section& section : layout.sections) {
        // Mixing in the row and item counts keeps different groupings apart even when they share
        // the same stream of item hashes. For example, one row of two keys differs from two rows
        // of one key.
        platform::hashCombine(seed, section.rows.size());
        for (const Row& r : section.rows) {
            platform::hashCombine(seed, r.items.size());
            for (const Item& item : r.items) platform::hashCombine(seed, hashValue(item));
        }
    }
    return seed;
}

}  // namespace hotkeykit
