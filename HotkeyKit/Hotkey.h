#pragma once

// A global shortcut: a key, its modifiers and how it fires. One key combination is one
// hotkey whatever its behaviour: equality and hashing ignore the behaviour.

#include "HotkeyKit/KeyCode.h"
#include "HotkeyKit/ModifierSet.h"
#include "Platform/Json.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace hotkeykit {

struct HotkeyBehavior {
    enum class Kind { tap, holdAndRelease, repeat };

    Kind kind = Kind::tap;
    // Seconds between runs while held; meaningful for repeat only.
    double interval = 0.0;

    static HotkeyBehavior tap() { return {Kind::tap, 0.0}; }
    static HotkeyBehavior holdAndRelease() { return {Kind::holdAndRelease, 0.0}; }
    static HotkeyBehavior repeat(double interval) { return {Kind::repeat, interval}; }

    // "Tap", "Hold & Release", "Repeat (every 0.25s)".
    std::string displayName() const;

    // Same case and, for repeat, numerically equal intervals (-0.0 equals 0.0).
    friend bool operator==(const HotkeyBehavior& a, const HotkeyBehavior& b) {
        return a.kind == b.kind && (a.kind != Kind::repeat || a.interval == b.interval);
    }
};

// The keys that may form a hotkey without modifiers: delete, escape, fn, F1-F20, the three
// media keys and forward delete.
bool mayStandAlone(KeyCode key);

struct Hotkey {
    KeyCode key = KeyCode::a;
    ModifierSet modifiers;
    HotkeyBehavior behavior;

    Hotkey() = default;
    Hotkey(KeyCode key, ModifierSet modifiers, HotkeyBehavior behavior = HotkeyBehavior::tap())
        : key(key), modifiers(modifiers), behavior(behavior) {}

    // Modifiers from key-event flags; bits other than the five modifiers are dropped.
    static Hotkey fromModifierFlags(KeyCode key, std::uint64_t flags,
                                    HotkeyBehavior behavior = HotkeyBehavior::tap());
    // From shortcut text through the shortcut parser; always a tap.
    static std::optional<Hotkey> fromText(std::string_view text);

    KeyCombination keyCombination() const { return {key, modifiers}; }
    // Has a modifier, or its key may stand alone.
    bool isValid() const;

    // Glyph form: "⌃⌥ K" (one space between modifiers and key), "K" without modifiers.
    std::string symbolString() const;
    // Display form: "Ctrl+Option+K".
    std::string displayString() const;
    // Canonical form: "control+alt+k"; the function modifier is never written.
    std::string canonicalString() const;
    // As the Linux desktop writes it, "Ctrl+Alt+K", for the user to read; never stored.
    std::string desktopString() const;
    // Modifier glyphs immediately followed by the key glyph: "⌃⌥K".
    std::string description() const;
    std::string debugDescription() const;

    friend bool operator==(const Hotkey& a, const Hotkey& b) { return a.key == b.key && a.modifiers == b.modifiers; }
};

// The caller's name for one registration, e.g. "orvane.toggle.enabled".
struct HotkeyIdentifier {
    std::string value;

    HotkeyIdentifier() = default;
    HotkeyIdentifier(std::string value) : value(std::move(value)) {}
    HotkeyIdentifier(const char* value) : value(value) {}

    const std::string& description() const { return value; }

    friend bool operator==(const HotkeyIdentifier&, const HotkeyIdentifier&) = default;
};

// {"tap":{}}, {"holdAndRelease":{}}, {"repeat":{"interval":0.25}}.
platform::json::Json encodeHotkeyBehavior(const HotkeyBehavior& behavior);
HotkeyBehavior decodeHotkeyBehavior(const platform::json::Json& value, const platform::json::Path& path);

// {"key":40,"modifiers":9,"behavior":{"tap":{}}}; all three keys required.
platform::json::Json encodeHotkey(const Hotkey& hotkey);
Hotkey decodeHotkey(const platform::json::Json& value, const platform::json::Path& path);

// {"value":"app.action"}.
platform::json::Json encodeHotkeyIdentifier(const HotkeyIdentifier& identifier);
HotkeyIdentifier decodeHotkeyIdentifier(const platform::json::Json& value, const platform::json::Path& path);

}  // namespace hotkeykit

template <>
struct std::hash<hotkeykit::HotkeyBehavior> {
    std::size_t operator()(const hotkeykit::HotkeyBehavior& behavior) const noexcept;
};

template <>
struct std::hash<hotkeykit::Hotkey> {
    std::size_t operator()(const hotkeykit::Hotkey& hotkey) const noexcept {
        return hotkeykit::hashKeyAndModifiers(hotkey.key, hotkey.modifiers);
    }
};

template <>
struct std::hash<hotkeykit::HotkeyIdentifier> {
    std::size_t operator()(const hotkeykit::HotkeyIdentifier& identifier) const noexcept {
        return std::hash<std::string>{}(identifier.value);
    }
};
