/*
 * Turns a stored hotkey, or the modifiers held while recording, into a row of key caps and shows
 * it in a widget. physicalKeyList picks the caps and their labels. physicalKeysLook adds the
 * prompt or placeholder line, the "+" and the spacing. PhysicalKeysDisplay keeps the four state
 * values; the constructor and setState both end in rebuild, which lays the row out from look() and
 * reuses caps by position. PhysicalKeysTextDisplay only chooses the words style.
 */
#include "HotkeyKit/Views/PhysicalKeysDisplay.h"

#include "ComponentKit/Forms/FormSupport.h"
#include "HotkeyKit/Views/ViewSupport.h"
#include "Platform/Text.h"

#include <QHBoxLayout>

#include <array>
#include <optional>

namespace hotkeykit {

using namespace componentkit;

namespace {

// Pairs one event flag with its label in each style; the order of kModifierCaps fixes the order in
// which modifier caps appear.
struct ModifierCap {
    platform::EventFlags flag;
    const char* glyph;
    const char* word;
};

// Fn and every other bit give no cap.
constexpr std::array<ModifierCap, 4> kModifierCaps{{
    {platform::eventflags::control, "Ctrl", "ctrl"},
    {platform::eventflags::option, "Alt", "alt"},
    {platform::eventflags::shift, "Shift", "shift"},
    {platform::eventflags::command, "Super", "super"},
}};

// Walks the table rather than the bits, so caps come out in table order: shift|control in glyph
// style gives "Ctrl" then "Shift", whatever order the bits were set in.
void appendModifierCaps(std::vector<KeyInfo>& keys, KeyLabelStyle style, platform::EventFlags flags) {
    for (const ModifierCap& cap : kModifierCaps) {
        if (flags & cap.flag) keys.push_back({style == KeyLabelStyle::glyphs ? cap.glyph : cap.word, true});
    }
}

// A modifier key recorded as the key itself gets the name its modifier cap has.
std::optional<std::string> modifierKeyLabel(KeyLabelStyle style, KeyCode key) {
    // Left and right variants share one flag, so both get one label, taken from the table so it
    // matches the modifier caps.
    platform::EventFlags flag = 0;
    switch (key) {
        case KeyCode::control:
        case KeyCode::rightControl: flag = platform::eventflags::control; break;
        case KeyCode::option:
        case KeyCode::rightOption: flag = platform::eventflags::option; break;
        case KeyCode::shift:
        case KeyCode::rightShift: flag = platform::eventflags::shift; break;
        case KeyCode::command:
        case KeyCode::rightCommand: flag = platform::eventflags::command; break;
        default: return std::nullopt;
    }
    for (const ModifierCap& cap : kModifierCaps) {
        if (cap.flag == flag) return std::string(style == KeyLabelStyle::glyphs ? cap.glyph : cap.word);
    }
    return std::nullopt;
}

// Modifier keys are checked first, so the command key reads "Super" or "super" rather than its own
// glyph.
std::string keyLabel(KeyLabelStyle style, KeyCode key) {
    if (auto modifier = modifierKeyLabel(style, key)) return *modifier;
    switch (style) {
        case KeyLabelStyle::glyphs: return std::string(glyph(key));
        case KeyLabelStyle::words: return wordKeyLabel(key);
    }
    // Reached only for a style value outside the enum; it falls back to the glyph.
    return std::string(glyph(key));
}

}  // namespace

// Named keys get fixed words, with each left and right modifier pair sharing one word.
std::string wordKeyLabel(KeyCode key) {
    switch (key) {
        case KeyCode::returnKey: return "enter";
        case KeyCode::tab: return "tab";
        case KeyCode::space: return "space";
        case KeyCode::deleteKey: return "backspace";
        case KeyCode::escape: return "esc";
        case KeyCode::capsLock: return "caps";
        case KeyCode::function: return "fn";
        case KeyCode::forwardDelete: return "delete";
        case KeyCode::leftArrow: return "left";
        case KeyCode::rightArrow: return "right";
        case KeyCode::downArrow: return "down";
        case KeyCode::upArrow: return "up";
        case KeyCode::control:
        case KeyCode::rightControl: return "ctrl";
        case KeyCode::option:
        case KeyCode::rightOption: return "alt";
        case KeyCode::shift:
        case KeyCode::rightShift: return "shift";
        case KeyCode::command:
        case KeyCode::rightCommand: return "super";
        default: break;
    }
    // Any other key keeps its glyph, lower-cased when it is a single grapheme ("K" gives "k");
    // longer glyphs are kept unchanged.
    const std::string_view symbol = glyph(key);
    return platform::text::graphemeCount(symbol) == 1 ? platform::text::lowercased(symbol) : std::string(symbol);
}

std::vector<KeyInfo> physicalKeyList(KeyLabelStyle style, const std::optional<Hotkey>& hotkey, bool isRecording,
                                     platform::EventFlags recordingModifiers) {
    std::vector<KeyInfo> keys;
    // Held modifiers replace the stored hotkey entirely; recording with none held falls through
    // and shows the stored hotkey.
    if (isRecording && recordingModifiers != 0) {
        appendModifierCaps(keys, style, recordingModifiers);
        return keys;
    }
    // No hotkey gives an empty list, which physicalKeysLook turns into a text line.
    if (!hotkey) return keys;
    appendModifierCaps(keys, style, hotkey->modifiers.modifierFlags());
    // The hotkey's own key always comes last and is never marked as a modifier.
    keys.push_back({keyLabel(style, hotkey->key), false});
    return keys;
}

PhysicalKeysLook physicalKeysLook(KeyLabelStyle style, const std::optional<Hotkey>& hotkey,
                                  const std::string& placeholder, bool isRecording,
                                  platform::EventFlags recordingModifiers) {
    PhysicalKeysLook look;
    look.keys = physicalKeyList(style, hotkey, isRecording, recordingModifiers);
    // Every cap shows as pressed for as long as recording lasts.
    look.capsPressed = isRecording;
    const bool words = style == KeyLabelStyle::words;
    // The words style spaces its items more widely: 6 between items and 4 on each side of "+",
    // against 4 and 2 for glyphs.
    look.spacing = words ? 6 : 4;
    look.plusPadding = words ? 4 : 2;
    // No caps means a line instead: "Press keys..." in the accent colour while recording, else the
    // placeholder in the secondary colour. The early return means a "+" never shows with it.
    if (look.keys.empty()) {
        look.line = isRecording ? TextLook{"Press keys...", kBodyFont, Color::accent()}
                                : TextLook{placeholder, kBodyFont, Color::secondary()};
        return look;
    }
    // The glyph row prompts for the key after a stored shortcut; the word row after held modifiers.
    const bool showsPlus = isRecording && (words ? recordingModifiers != 0 : recordingModifiers == 0);
    // With glyphs, recording with nothing held and a stored Ctrl+K gives Ctrl, K, "+". With words
    // and ctrl held it gives ctrl, "+". Glyphs with ctrl held get no "+".
    if (showsPlus) {
        look.plus = TextLook{localized(QStringLiteral("+")).toStdString(), Font::system(14, FontWeight::medium),
                             Color::accent()};
    }
    return look;
}

PhysicalKeysDisplay::PhysicalKeysDisplay(std::optional<Hotkey> hotkey, QString placeholder, bool isRecording,
                                         platform::EventFlags recordingModifiers, QWidget* parent)
    : PhysicalKeysDisplay(KeyLabelStyle::glyphs, hotkey, std::move(placeholder), isRecording, recordingModifiers,
                          parent) {}

PhysicalKeysDisplay::PhysicalKeysDisplay(KeyLabelStyle style, std::optional<Hotkey> hotkey, QString placeholder,
                                         bool isRecording, platform::EventFlags recordingModifiers, QWidget* parent)
    : QWidget(parent),
      style_(style),
      hotkey_(hotkey),
      placeholder_(std::move(placeholder)),
      isRecording_(isRecording),
      recordingModifiers_(recordingModifiers) {
    // The display takes no clicks, so mouse events go to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The line and the "+" are added once and stay last; rebuild inserts caps in front of them.
    line_ = new TextItem(this);
    plus_ = new TextItem(this);
    row_->addWidget(line_, 0, Qt::AlignVCenter);
    row_->addWidget(plus_, 0, Qt::AlignVCenter);
    // The glyph row keeps its hinted width; the words row may grow horizontally.
    if (style == KeyLabelStyle::glyphs) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    } else {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    rebuild();
}

// Replaces all four state values together, then rebuilds the row from them.
void PhysicalKeysDisplay::setState(std::optional<Hotkey> hotkey, QString placeholder, bool isRecording,
                                   platform::EventFlags recordingModifiers) {
    hotkey_ = hotkey;
    placeholder_ = std::move(placeholder);
    isRecording_ = isRecording;
    recordingModifiers_ = recordingModifiers;
    rebuild();
}

PhysicalKeysLook PhysicalKeysDisplay::look() const {
    return physicalKeysLook(style_, hotkey_, placeholder_.toStdString(), isRecording_, recordingModifiers_);
}

std::vector<KeyboardKeyView*> PhysicalKeysDisplay::caps() const {
    return std::vector<KeyboardKeyView*>(caps_.begin(), caps_.end());
}

// The line is checked first; look() never sets both the line and the "+" together.
QString PhysicalKeysDisplay::shownText() const {
    if (!line_->isHidden()) return line_->text();
    if (!plus_->isHidden()) return plus_->text();
    return {};
}

void PhysicalKeysDisplay::rebuild() {
    const PhysicalKeysLook current = look();
    row_->setSpacing(layoutPoints(current.spacing));
    // Caps are kept by position, so a cap that stays animates its press.
    while (caps_.size() > current.keys.size()) {
        delete caps_.back();
        caps_.pop_back();
    }
    for (std::size_t i = 0; i < current.keys.size(); ++i) {
        const KeyInfo& key = current.keys[i];
        // A cap missing at position i is inserted at layout index i, ahead of the line and the
        // "+".
        if (i == caps_.size()) {
            auto* cap = new KeyboardKeyView(QString::fromStdString(key.label), key.isModifier, current.capsPressed, this);
            row_->insertWidget(int(i), cap, 0, Qt::AlignVCenter);
            caps_.push_back(cap);
        }
        // New caps and existing caps alike are set from the current look, so a reused cap changes
        // its label and press state in place.
        caps_[i]->setLabel(QString::fromStdString(key.label));
        caps_[i]->setModifier(key.isModifier);
        caps_[i]->setPressed(current.capsPressed);
        caps_[i]->show();
    }
    line_->setVisible(current.line.has_value());
    if (current.line) line_->setLook(*current.line);
    plus_->setVisible(current.plus.has_value());
    if (current.plus) {
        plus_->setLook(*current.plus);
        plus_->setContentsMargins(0, 0, 0, 0);
    }
    const int pad = layoutPoints(current.plusPadding);
    // The "+" keeps its padding on both sides inside the row's own spacing.
    row_->setStretch(row_->indexOf(plus_), 0);
    // The "+" gets a fixed width of its hint plus the padding on both sides, converted by
    // layoutPoints; with words that is 4 on each side.
    plus_->setFixedWidth(plus_->sizeHint().width() + 2 * pad);
    updateGeometry();
}

// Same widget, with word labels and the wider word spacing.
PhysicalKeysTextDisplay::PhysicalKeysTextDisplay(std::optional<Hotkey> hotkey, QString placeholder, bool isRecording,
                                                 platform::EventFlags recordingModifiers, QWidget* parent)
    : PhysicalKeysDisplay(KeyLabelStyle::words, hotkey, std::move(placeholder), isRecording, recordingModifiers,
                          parent) {}

}  // namespace hotkeykit
