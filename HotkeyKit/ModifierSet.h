#pragma once

// The hotkey library's own set of modifier keys, independent of any platform flag word, and
// the plain pair of a key and its modifiers.

#include "HotkeyKit/KeyCode.h"
#include "Platform/Json.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace hotkeykit {

struct ModifierSet {
    // Any other bit may be present (a set read from JSON keeps what was stored); such bits
    // count for equality but have no glyph, word or platform flag.
    std::uint64_t rawValue = 0;

    static const ModifierSet command;
    static const ModifierSet option;
    static const ModifierSet control;
    static const ModifierSet shift;
    static const ModifierSet function;
    static const ModifierSet empty;
    static const ModifierSet commandOption;
    static const ModifierSet commandShift;
    static const ModifierSet commandControl;
    static const ModifierSet optionShift;
    static const ModifierSet commandOptionShift;
    static const ModifierSet commandOptionControlShift;

    constexpr ModifierSet() = default;
    constexpr explicit ModifierSet(std::uint64_t raw) : rawValue(raw) {}
    // The union of the given sets.
    constexpr ModifierSet(std::initializer_list<ModifierSet> sets) {
        for (auto set : sets) rawValue |= set.rawValue;
    }

    // From key-event modifier flags: the five modifier flags count, every other bit is dropped
    // (caps lock, keypad, help, the left/right side bits).
    static ModifierSet fromModifierFlags(std::uint64_t flags);
    // The key-event modifier flags of the five known bits; other bits are dropped.
    std::uint64_t modifierFlags() const;

    constexpr bool contains(ModifierSet other) const { return (rawValue & other.rawValue) == other.rawValue; }
    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr bool isSubset(ModifierSet of) const { return (rawValue & ~of.rawValue) == 0; }
    constexpr bool isSuperset(ModifierSet of) const { return of.isSubset(*this); }
    constexpr bool isDisjoint(ModifierSet with) const { return (rawValue & with.rawValue) == 0; }
    constexpr void insert(ModifierSet other) { rawValue |= other.rawValue; }
    constexpr void remove(ModifierSet other) { rawValue &= ~other.rawValue; }
    constexpr ModifierSet unionWith(ModifierSet other) const { return ModifierSet(rawValue | other.rawValue); }
    constexpr ModifierSet intersection(ModifierSet other) const { return ModifierSet(rawValue & other.rawValue); }
    constexpr ModifierSet symmetricDifference(ModifierSet other) const { return ModifierSet(rawValue ^ other.rawValue); }

    // Glyphs in the fixed order control, option, shift, command, fn, not separated: "⇧⌘".
    std::string symbols() const;
    // Words in the same order joined with "+": "Shift+Cmd".
    std::string words() const;
    // symbols(), or "No modifiers" when that text is empty.
    std::string description() const;
    // "ModifierSet(Shift+Cmd)", or "ModifierSet(none)".
    std::string debugDescription() const;

    friend constexpr bool operator==(ModifierSet, ModifierSet) = default;
};

inline constexpr ModifierSet ModifierSet::command{std::uint64_t(1)};
inline constexpr ModifierSet ModifierSet::option{std::uint64_t(2)};
inline constexpr ModifierSet ModifierSet::control{std::uint64_t(4)};
inline constexpr ModifierSet ModifierSet::shift{std::uint64_t(8)};
inline constexpr ModifierSet ModifierSet::function{std::uint64_t(16)};
inline constexpr ModifierSet ModifierSet::empty{std::uint64_t(0)};
inline constexpr ModifierSet ModifierSet::commandOption{std::uint64_t(3)};
inline constexpr ModifierSet ModifierSet::commandShift{std::uint64_t(9)};
inline constexpr ModifierSet ModifierSet::commandControl{std::uint64_t(5)};
inline constexpr ModifierSet ModifierSet::optionShift{std::uint64_t(10)};
inline constexpr ModifierSet ModifierSet::commandOptionShift{std::uint64_t(11)};
inline constexpr ModifierSet ModifierSet::commandOptionControlShift{std::uint64_t(15)};

constexpr ModifierSet operator|(ModifierSet a, ModifierSet b) { return a.unionWith(b); }
constexpr ModifierSet operator&(ModifierSet a, ModifierSet b) { return a.intersection(b); }

// A set is its raw number; reading takes any unsigned 64-bit integer and keeps every bit.
platform::json::Json encodeModifierSet(ModifierSet set);
ModifierSet decodeModifierSet(const platform::json::Json& value, const platform::json::Path& path);

// Key-event modifier flags, coded as their raw number.
platform::json::Json encodeModifierFlags(std::uint64_t flags);
std::uint64_t decodeModifierFlags(const platform::json::Json& value, const platform::json::Path& path);

struct KeyCombination {
    KeyCode key = KeyCode::a;
    ModifierSet modifiers;

    static KeyCombination fromModifierFlags(KeyCode key, std::uint64_t flags) {
        return {key, ModifierSet::fromModifierFlags(flags)};
    }

    // Any bit counts, also one without a meaning.
    bool hasModifiers() const { return !modifiers.isEmpty(); }
    // Modifier glyphs immediately followed by the key's glyph: "⇧⌘K".
    std::string description() const;
    // "KeyCombination(k, ModifierSet(Shift+Cmd))".
    std::string debugDescription() const;

    friend bool operator==(const KeyCombination&, const KeyCombination&) = default;
};

// {"key":40,"modifiers":9}; both keys required, others ignored.
platform::json::Json encodeKeyCombination(const KeyCombination& combination);
KeyCombination decodeKeyCombination(const platform::json::Json& value, const platform::json::Path& path);

// Feeds the key code, then the modifiers' raw number.
std::size_t hashKeyAndModifiers(KeyCode key, ModifierSet modifiers);

}  // namespace hotkeykit

template <>
struct std::hash<hotkeykit::ModifierSet> {
    std::size_t operator()(hotkeykit::ModifierSet set) const noexcept { return std::hash<std::uint64_t>{}(set.rawValue); }
};

template <>
struct std::hash<hotkeykit::KeyCombination> {
    std::size_t operator()(const hotkeykit::KeyCombination& c) const noexcept {
        return hotkeykit::hashKeyAndModifiers(c.key, c.modifiers);
    }
};
