/*
 * Translates between Qt key events and the system's virtual key codes and modifier flags using one
 * table of rows that pair a Qt key and keypad flag with a virtual key. Lookups in either direction
 * scan that table in order, so its row order decides which row wins: keypad rows ahead of main
 * rows when asked for a keypad key, and the first row of a virtual key when going the other way.
 * translateKeyPress combines the table with the modifier mapping and derives the key's characters,
 * and takeRecordingKey lets a focused recording view claim shortcut overrides and Tab before Qt
 * acts on them.
 */
#include "ComponentKit/Forms/QtKeyTranslation.h"

#include <QKeyEvent>
#include <QString>

#include <algorithm>
#include <array>

namespace componentkit {

namespace {

// Main rows first, then keypad rows. Within a virtual key the unshifted Qt key comes first.
// Insert stands for Help and Num Lock for the keypad's Clear, as the Linux key table has it.
constexpr QtKeyEntry kTable[] = {
    {Qt::Key_A, false, 0},          {Qt::Key_S, false, 1},          {Qt::Key_D, false, 2},
    {Qt::Key_F, false, 3},          {Qt::Key_H, false, 4},          {Qt::Key_G, false, 5},
    {Qt::Key_Z, false, 6},          {Qt::Key_X, false, 7},          {Qt::Key_C, false, 8},
    {Qt::Key_V, false, 9},          {Qt::Key_B, false, 11},         {Qt::Key_Q, false, 12},
    {Qt::Key_W, false, 13},         {Qt::Key_E, false, 14},         {Qt::Key_R, false, 15},
    {Qt::Key_Y, false, 16},         {Qt::Key_T, false, 17},
    {Qt::Key_1, false, 18},         {Qt::Key_Exclam, false, 18},
    {Qt::Key_2, false, 19},         {Qt::Key_At, false, 19},
    {Qt::Key_3, false, 20},         {Qt::Key_NumberSign, false, 20},
    {Qt::Key_4, false, 21},         {Qt::Key_Dollar, false, 21},
    {Qt::Key_6, false, 22},         {Qt::Key_AsciiCircum, false, 22},
    {Qt::Key_5, false, 23},         {Qt::Key_Percent, false, 23},
    {Qt::Key_Equal, false, 24},     {Qt::Key_Plus, false, 24},
    {Qt::Key_9, false, 25},         {Qt::Key_ParenLeft, false, 25},
    {Qt::Key_7, false, 26},         {Qt::Key_Ampersand, false, 26},
    {Qt::Key_Minus, false, 27},     {Qt::Key_Underscore, false, 27},
    {Qt::Key_8, false, 28},         {Qt::Key_Asterisk, false, 28},
    {Qt::Key_0, false, 29},         {Qt::Key_ParenRight, false, 29},
    {Qt::Key_BracketRight, false, 30}, {Qt::Key_BraceRight, false, 30},
    {Qt::Key_O, false, 31},         {Qt::Key_U, false, 32},
    {Qt::Key_BracketLeft, false, 33}, {Qt::Key_BraceLeft, false, 33},
    {Qt::Key_I, false, 34},         {Qt::Key_P, false, 35},         {Qt::Key_Return, false, 36},
    {Qt::Key_L, false, 37},         {Qt::Key_J, false, 38},
    {Qt::Key_Apostrophe, false, 39}, {Qt::Key_QuoteDbl, false, 39},
    {Qt::Key_K, false, 40},
    {Qt::Key_Semicolon, false, 41}, {Qt::Key_Colon, false, 41},
    {Qt::Key_Backslash, false, 42}, {Qt::Key_Bar, false, 42},
    {Qt::Key_Comma, false, 43},     {Qt::Key_Less, false, 43},
    {Qt::Key_Slash, false, 44},     {Qt::Key_Question, false, 44},
    {Qt::Key_N, false, 45},         {Qt::Key_M, false, 46},
    {Qt::Key_Period, false, 47},    {Qt::Key_Greater, false, 47},
    {Qt::Key_Tab, false, 48},       {Qt::Key_Backtab, false, 48},
    {Qt::Key_Space, false, 49},
    {Qt::Key_QuoteLeft, false, 50}, {Qt::Key_AsciiTilde, false, 50},
    {Qt::Key_Backspace, false, 51}, {Qt::Key_Escape, false, 53},
    {Qt::Key_Super_R, false, 54},   {Qt::Key_Meta, false, 55},      {Qt::Key_Super_L, false, 55},
    {Qt::Key_Shift, false, 56},     {Qt::Key_CapsLock, false, 57},  {Qt::Key_Alt, false, 58},
    {Qt::Key_Control, false, 59},   {Qt::Key_AltGr, false, 61},
    {Qt::Key_F17, false, 64},       {Qt::Key_VolumeUp, false, 72},  {Qt::Key_VolumeDown, false, 73},
    {Qt::Key_VolumeMute, false, 74}, {Qt::Key_F18, false, 79},      {Qt::Key_F19, false, 80},
    {Qt::Key_F20, false, 90},       {Qt::Key_F5, false, 96},        {Qt::Key_F6, false, 97},
    {Qt::Key_F7, false, 98},        {Qt::Key_F3, false, 99},        {Qt::Key_F8, false, 100},
    {Qt::Key_F9, false, 101},       {Qt::Key_F11, false, 103},      {Qt::Key_F13, false, 105},
    {Qt::Key_F16, false, 106},      {Qt::Key_F14, false, 107},      {Qt::Key_F10, false, 109},
    {Qt::Key_F12, false, 111},      {Qt::Key_F15, false, 113},
    {Qt::Key_Insert, false, 114},   {Qt::Key_Help, false, 114},
    {Qt::Key_Home, false, 115},     {Qt::Key_PageUp, false, 116},   {Qt::Key_Delete, false, 117},
    {Qt::Key_F4, false, 118},       {Qt::Key_End, false, 119},      {Qt::Key_F2, false, 120},
    {Qt::Key_PageDown, false, 121}, {Qt::Key_F1, false, 122},       {Qt::Key_Left, false, 123},
    {Qt::Key_Right, false, 124},    {Qt::Key_Down, false, 125},     {Qt::Key_Up, false, 126},
    // Enter and Clear exist only on the keypad, whatever the modifier says.
    {Qt::Key_Enter, false, 76},     {Qt::Key_Clear, false, 71},     {Qt::Key_NumLock, false, 71},

    {Qt::Key_Period, true, 65},     {Qt::Key_Comma, true, 65},      {Qt::Key_Asterisk, true, 67},
    {Qt::Key_Plus, true, 69},       {Qt::Key_Clear, true, 71},      {Qt::Key_NumLock, true, 71},
    {Qt::Key_Slash, true, 75},      {Qt::Key_Enter, true, 76},      {Qt::Key_Minus, true, 78},
    {Qt::Key_Equal, true, 81},      {Qt::Key_0, true, 82},          {Qt::Key_1, true, 83},
    {Qt::Key_2, true, 84},          {Qt::Key_3, true, 85},          {Qt::Key_4, true, 86},
    {Qt::Key_5, true, 87},          {Qt::Key_6, true, 88},          {Qt::Key_7, true, 89},
    {Qt::Key_8, true, 91},          {Qt::Key_9, true, 92},
};

// A linear scan returning the first row with both the Qt key and the keypad flag matching; the
// table is small and scanned per key press.
const QtKeyEntry* findRow(int qtKey, bool keypad) {
    const auto* row = std::find_if(std::begin(kTable), std::end(kTable), [&](const QtKeyEntry& entry) {
        return entry.qtKey == qtKey && entry.keypad == keypad;
    });
    return row == std::end(kTable) ? nullptr : row;
}

struct ModifierFlag {
    Qt::KeyboardModifier qt;
    platform::EventFlags flag;
};

// Qt's Meta is the Super key on Linux: the key the system treats as Command.
constexpr std::array<ModifierFlag, 4> kModifiers{{
    {Qt::ShiftModifier, platform::eventflags::shift},
    {Qt::ControlModifier, platform::eventflags::control},
    {Qt::AltModifier, platform::eventflags::option},
    {Qt::MetaModifier, platform::eventflags::command},
}};

}  // namespace

// Exposes the table itself, so callers see rows in the same order the lookups here depend on.
std::span<const QtKeyEntry> qtKeyTable() { return kTable; }

// Keypad rows are tried only when asked for: Key_Period with the keypad modifier gives 65, and
// Key_Home with it has no keypad row and falls back to the main row, 115.
std::optional<std::uint16_t> virtualKeyForQtKey(int qtKey, bool keypad) {
    // A keypad key never matches a main row first, so the keypad Period is not mistaken for the
    // main Period, 47.
    const QtKeyEntry* row = keypad ? findRow(qtKey, true) : nullptr;
    if (!row) row = findRow(qtKey, false);
    if (!row) return std::nullopt;
    return row->virtualKey;
}

// Returns the first row in table order, which is why each virtual key lists its unshifted Qt key
// first: 18 gives Key_1, not Key_Exclam.
std::optional<std::pair<Qt::Key, bool>> qtKeyForVirtualKey(std::uint16_t virtualKey) {
    for (const QtKeyEntry& entry : kTable) {
        // Main rows precede keypad rows, so 71 and 76 give the main Key_Clear and Key_Enter rows
        // with no keypad flag, while 65 finds only its keypad row.
        if (entry.virtualKey == virtualKey) return std::pair{entry.qtKey, entry.keypad};
    }
    return std::nullopt;
}

// Only the four pairs in kModifiers are checked, so Qt's keypad and group-switch modifiers drop
// out here.
platform::EventFlags flagsForQtModifiers(Qt::KeyboardModifiers modifiers) {
    platform::EventFlags flags = 0;
    for (const ModifierFlag& m : kModifiers) {
        if (modifiers & m.qt) flags |= m.flag;
    }
    return flags;
}

// The inverse mapping; flag bits outside the four are ignored, so a round trip keeps only Shift,
// Control, Option and Command.
Qt::KeyboardModifiers qtModifiersForFlags(platform::EventFlags flags) {
    Qt::KeyboardModifiers modifiers;
    for (const ModifierFlag& m : kModifiers) {
        if (flags & m.flag) modifiers |= m.qt;
    }
    return modifiers;
}

// An inclusive range, 54 through 63; the table rows for Shift, Control, Alt, Meta, Super, AltGr
// and Caps Lock all fall inside it.
bool isModifierVirtualKey(std::uint16_t virtualKey) { return virtualKey >= 54 && virtualKey <= 63; }

TranslatedKeyPress translateKeyPress(const QKeyEvent& event) {
    TranslatedKeyPress press;
    const int key = event.key();
    // Qt sets KeypadModifier on keypad keys, which is the only thing separating the keypad rows
    // from the main ones.
    press.virtualKey = virtualKeyForQtKey(key, event.modifiers() & Qt::KeypadModifier);
    press.flags = flagsForQtModifiers(event.modifiers());
    // A key missing from the table is never treated as a modifier key.
    press.isModifierKey = press.virtualKey && isModifierVirtualKey(*press.virtualKey);
    // Qt codes its special keys from 0x01000000 up, so anything below is a character key named by
    // its code point.
    if (key > 0 && key < 0x01000000) {
        // Qt names a character key by its upper-case code point; Shift alone decides the case.
        const char32_t code = char32_t(key);
        QString character = QString::fromUcs4(&code, 1);
        // Ctrl+Shift+K gives Key_K and "K", Ctrl+K gives "k"; Control and the other modifiers
        // never change the case.
        if (!(event.modifiers() & Qt::ShiftModifier)) character = character.toLower();
        press.characters = character.toStdString();
    } else if (!press.isModifierKey) {
        press.characters = event.text().toStdString();
    }
    return press;
}

// Returns false for any other event, so the caller's normal handling still runs.
bool takeRecordingKey(QEvent* event, const std::function<void(QKeyEvent*)>& keyPress) {
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting a shortcut override makes Qt deliver the key to the focused view as a key
        // press instead of firing a shortcut.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab and Backtab would otherwise be taken by focus navigation before the view's own key
        // handling sees them.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPress(key);
            return true;
        }
    }
    return false;
}

}  // namespace componentkit
