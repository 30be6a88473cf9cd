#pragma once

// A shortcut shown as the row of key caps one would press: the stored hotkey when idle, the
// held modifiers while recording. PhysicalKeysDisplay labels caps with the desktop's
// names ("Ctrl", "K"); PhysicalKeysTextDisplay with short words ("ctrl", "k"). Neither takes input.

#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"
#include "HotkeyKit/Hotkey.h"
#include "HotkeyKit/Views/KeyboardKeyView.h"
#include "Platform/EventFlags.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QHBoxLayout;

namespace hotkeykit {
class TextItem;
}

namespace hotkeykit {

enum class KeyLabelStyle { glyphs, words };

struct KeyInfo {
    std::string label;
    bool isModifier = false;
    friend bool operator==(const KeyInfo&, const KeyInfo&) = default;
};

// The words display's label of a key: "esc", "left", ...; any other key its glyph, lower-cased
// when the glyph is one character.
std::string wordKeyLabel(KeyCode key);

// While recording with modifiers held: their caps alone. Otherwise the stored hotkey's
// modifier caps (control, option, shift, command; never Fn) and its key; empty without one.
std::vector<KeyInfo> physicalKeyList(KeyLabelStyle style, const std::optional<Hotkey>& hotkey, bool isRecording,
                                     platform::EventFlags recordingModifiers);

struct PhysicalKeysLook {
    std::vector<KeyInfo> keys;
    bool capsPressed = false;             // every cap is pressed while recording
    std::optional<componentkit::TextLook> line;  // instead of caps, when there are none
    std::optional<componentkit::TextLook> plus;  // after the caps
    double plusPadding = 0;               // on each side of the "+"
    double spacing = 0;                   // between items of the row
    friend bool operator==(const PhysicalKeysLook&, const PhysicalKeysLook&) = default;
};

PhysicalKeysLook physicalKeysLook(KeyLabelStyle style, const std::optional<Hotkey>& hotkey,
                                  const std::string& placeholder, bool isRecording,
                                  platform::EventFlags recordingModifiers);

class PhysicalKeysDisplay : public QWidget {
    Q_OBJECT

public:
    PhysicalKeysDisplay(std::optional<Hotkey> hotkey, QString placeholder, bool isRecording,
                        platform::EventFlags recordingModifiers, QWidget* parent = nullptr);

    void setState(std::optional<Hotkey> hotkey, QString placeholder, bool isRecording,
                  platform::EventFlags recordingModifiers);

    KeyLabelStyle style() const { return style_; }
    PhysicalKeysLook look() const;
    // The caps on show, in order.
    std::vector<KeyboardKeyView*> caps() const;
    // The text on show: the placeholder or "Press keys...", else the "+" when shown, else empty.
    QString shownText() const;

protected:
    PhysicalKeysDisplay(KeyLabelStyle style, std::optional<Hotkey> hotkey, QString placeholder, bool isRecording,
                        platform::EventFlags recordingModifiers, QWidget* parent);

private:
    void rebuild();

    KeyLabelStyle style_;
    std::optional<Hotkey> hotkey_;
    QString placeholder_;
    bool isRecording_;
    platform::EventFlags recordingModifiers_;
    QHBoxLayout* row_;
    std::vector<KeyboardKeyView*> caps_;
    TextItem* line_;
    TextItem* plus_;
};

class PhysicalKeysTextDisplay final : public PhysicalKeysDisplay {
    Q_OBJECT

public:
    PhysicalKeysTextDisplay(std::optional<Hotkey> hotkey, QString placeholder, bool isRecording,
                            platform::EventFlags recordingModifiers, QWidget* parent = nullptr);
};

}  // namespace hotkeykit
