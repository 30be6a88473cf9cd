#pragma once

// Reads shortcut text back into a hotkey: the word form with plus signs ("cmd+shift+k", and
// the display form "Shift+Cmd+K"), the glyph form ("⇧⌘K", "⇧⌘ K") and a single key ("f5").
// Shortcut text is outside input: anything unreadable gives nothing, never an error.

#include "HotkeyKit/Hotkey.h"
#include "HotkeyKit/KeyCode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hotkeykit::HotkeyParser {

// The parsed key and modifiers with behaviour tap, or nothing.
std::optional<Hotkey> parse(std::string_view text);
// The entry the application uses to read its stored toggle shortcut; the same as parse.
std::optional<Hotkey> parseShortcut(std::string_view text);

// The key one text names: its name token, an alias ("esc", "↩", "caps") or its glyph, after
// lower-casing. Not trimmed.
std::optional<KeyCode> key(std::string_view text);
// The glyph of the key with this virtual code.
std::optional<std::string> glyph(std::uint16_t keyCode);
// The virtual code of key(text).
std::optional<std::uint16_t> keyCode(std::string_view text);

}  // namespace hotkeykit::HotkeyParser
