#pragma once

// Qt key events in the system's own terms: virtual key codes (the raw values every other part
// of the system names keys by) and modifier flags. One table answers both directions, so the
// recorder here and the hotkey views agree on every key.

#include "Platform/EventFlags.h"

#include <Qt>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

class QEvent;
class QKeyEvent;

namespace componentkit {

struct QtKeyEntry {
    Qt::Key qtKey;
    bool keypad;  // the key counts only with Qt::KeypadModifier
    std::uint16_t virtualKey;
};

// Every row. A virtual key may have several rows (the shifted symbols of a US layout name the
// same key); its first row is the unshifted one.
std::span<const QtKeyEntry> qtKeyTable();

// The virtual key of a Qt key. Keypad rows are preferred when `keypad` is set; a keypad key
// without its own row (Home with Num Lock off) falls back to the main rows.
std::optional<std::uint16_t> virtualKeyForQtKey(int qtKey, bool keypad);
// The Qt key that types `virtualKey` unshifted, and whether it needs Qt::KeypadModifier.
std::optional<std::pair<Qt::Key, bool>> qtKeyForVirtualKey(std::uint16_t virtualKey);

// Shift, Control, Alt and Meta; Qt's keypad and group-switch modifiers carry no flag.
platform::EventFlags flagsForQtModifiers(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers qtModifiersForFlags(platform::EventFlags flags);

// Command, Shift, Caps Lock, Option, Control (left and right) and Fn: their presses change
// the flags and are not key-downs of their own.
bool isModifierVirtualKey(std::uint16_t virtualKey);

// A key press as the system sees it.
struct TranslatedKeyPress {
    std::optional<std::uint16_t> virtualKey;  // none for a key the table lacks
    platform::EventFlags flags = 0;
    // The characters of the key ignoring every modifier but Shift, as UTF-8: the key's own
    // character, else the control text Qt reports for it (a carriage return for Return),
    // else empty (arrows, function keys).
    std::string characters;
    bool isModifierKey = false;
};

TranslatedKeyPress translateKeyPress(const QKeyEvent& event);

// For a focused view that records keys: takes shortcut overrides (so no application shortcut
// fires) and hands Tab and Backtab to `keyPress` before they can move the focus. True when the
// event was taken.
bool takeRecordingKey(QEvent* event, const std::function<void(QKeyEvent*)>& keyPress);

}  // namespace componentkit
