#pragma once

// The geometry of an on-screen keyboard as plain data: sections side by side, rows top to
// bottom, items left to right. Widths are in units of one letter key.

#include "HotkeyKit/KeyCode.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace hotkeykit {

struct KeyboardLayout {
    struct Key {
        KeyCode keyCode = KeyCode::a;
        // Absent: the drawing view derives a label from the key code.
        std::optional<std::string> label;
        double widthUnits = 1;
        bool isModifier = false;

        Key() = default;
        // A width below 1, or one that is not a number, is stored as 1.
        Key(KeyCode keyCode, std::optional<std::string> label = std::nullopt, double widthUnits = 1,
            bool isModifier = false);

        // Keys of one stack are told apart by this.
        KeyCode id() const { return keyCode; }

        friend bool operator==(const Key&, const Key&) = default;
    };

    // Empty space; not clamped.
    struct Gap {
        double widthUnits = 0;
        friend bool operator==(const Gap&, const Gap&) = default;
    };

    // Keys one above the other in a single column, first on top.
    struct Stack {
        std::vector<Key> keys;
        friend bool operator==(const Stack&, const Stack&) = default;
    };

    using Item = std::variant<Key, Gap, Stack>;

    struct Row {
        std::vector<Item> items;
        friend bool operator==(const Row&, const Row&) = default;
    };

    struct Section {
        std::vector<Row> rows;
        friend bool operator==(const Section&, const Section&) = default;
    };

    std::vector<Section> sections;

    // Every key in reading order: sections, rows, items; a stack gives its keys top to bottom.
    std::vector<Key> allKeys() const;

    // The laptop block of five rows, each exactly 15 units.
    static const KeyboardLayout& macOSCompact();
    // The desktop block with function row and arrow cluster, then the numeric keypad.
    static const KeyboardLayout& macOSFullANSI();
    // The first section of macOSFullANSI alone.
    static KeyboardLayout macOSCompactNoKeypad();

    friend bool operator==(const KeyboardLayout&, const KeyboardLayout&) = default;
};

// Width of a row in units: keys and gaps by their widths, a stack as one column as wide as its
// widest key.
double rowWidthUnits(const KeyboardLayout::Row& row);

std::size_t hashValue(const KeyboardLayout::Key& key);
std::size_t hashValue(const KeyboardLayout::Item& item);
std::size_t hashValue(const KeyboardLayout& layout);

}  // namespace hotkeykit

template <>
struct std::hash<hotkeykit::KeyboardLayout::Key> {
    std::size_t operator()(const hotkeykit::KeyboardLayout::Key& key) const noexcept { return hotkeykit::hashValue(key); }
};
template <>
struct std::hash<hotkeykit::KeyboardLayout> {
    std::size_t operator()(const hotkeykit::KeyboardLayout& layout) const noexcept {
        return hotkeykit::hashValue(layout);
    }
};
