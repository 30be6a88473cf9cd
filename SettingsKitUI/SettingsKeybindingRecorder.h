#pragma once

// A settings row that records a shortcut by pressing it: title and description leading, and
// trailing a field showing the recorded text, "Click to record" when there is none, or
// "Recording..." while it listens. The shortcut is kept as display text in the binding: the
// symbols of command, option, shift and control in that order, then the key's English name,
// separated by single blanks ("⌘ ⇧ K").
//
// A click starts a recording (again, when one runs). While recording, held modifiers show as
// "⌘ ⇧ + "; the first key-down of a named key other than Escape is recorded and ends it;
// Escape, with any modifiers, cancels it, as does the time-out ten seconds after its start.
// Keys arrive through a key view behind the field, which takes the focus while recording.
//
//   new KeybindingRecorder(tr("Toggle"), tr("Turns the remapper on and off"), shortcut, loop);

#include "ComponentKit/Binding.h"
#include "ComponentKit/Color.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Font.h"
#include "ComponentKit/Look.h"
#include "Platform/EventFlags.h"
#include "Platform/SystemAppearance.h"
#include "SettingsKitUI/SettingsTheme.h"
#include "Platform/MainLoop.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace settingskitui {

// "⌘", "⌥", "⇧", "⌃" for the modifiers present, in that order; Caps Lock and Fn never count.
// Then the key name, all joined by single blanks.
std::string keybindingText(platform::EventFlags modifiers, const std::string& keyName);
// The held modifiers' symbols joined by blanks, then " + "; empty when none is held.
std::string partialKeybindingText(platform::EventFlags modifiers);

// A keyboard event as the recorder sees it, in virtual key codes and modifier flags.
struct RecorderKeyEvent {
    enum class Type { keyDown, keyUp, flagsChanged };
    Type type = Type::keyDown;
    std::optional<std::uint16_t> keyCode;  // none for a key without a virtual key code
    platform::EventFlags flags = 0;
    friend bool operator==(const RecorderKeyEvent&, const RecorderKeyEvent&) = default;
};

// The settings theme's fields that the recorder reads, its colours resolved for a scheme.
struct KeybindingRecorderTheme {
    double spacing = 0;
    double padding = 0;
    double cornerRadius = 0;
    double borderWidth = 0;
    componentkit::Font titleFont;
    componentkit::Font bodyFont;
    componentkit::Color primaryText;
    componentkit::Color secondaryText;
    componentkit::Color accentColor;
    componentkit::Color borderColor;
    componentkit::Color primaryBackground;

    static KeybindingRecorderTheme from(const SettingsTheme& theme, platform::ColorScheme scheme);
    // The settings theme above the reader (Metallic where none is written).
    static KeybindingRecorderTheme read(componentkit::EnvReader& env);
    friend bool operator==(const KeybindingRecorderTheme&, const KeybindingRecorderTheme&) = default;
};

struct KeybindingRecorderLook {
    componentkit::TextLook title;
    componentkit::TextLook description;
    double labelSpacing = 4;     // between title and description
    double spacing = 0;          // between the labels and the field
    double verticalPadding = 4;  // above and below the row
    componentkit::ShapeLook field;
    componentkit::TextLook fieldText;
    double fieldPaddingH = 0;
    double fieldPaddingV = 0;
    friend bool operator==(const KeybindingRecorderLook&, const KeybindingRecorderLook&) = default;
};

KeybindingRecorderLook keybindingRecorderLook(const KeybindingRecorderTheme& theme, const std::string& title,
                                              const std::string& description, const std::string& displayText,
                                              bool isRecording, bool isHovering);

// Takes the keyboard while recording: key-downs and modifier changes go to the callback and no
// further, ShortcutOverride is accepted so no shortcut fires first, and Tab and Backtab are
// keys rather than focus moves. While not recording it handles keys as any widget does.
class KeyEventView final : public QWidget {
    Q_OBJECT

public:
    using Callback = std::function<void(const RecorderKeyEvent&)>;

    explicit KeyEventView(Callback onKeyEvent, QWidget* parent = nullptr);

    bool isRecording() const { return recording_; }
    void setRecording(bool recording) { recording_ = recording; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    bool recording_ = false;
    Callback onKeyEvent_;
};

class KeybindingRecorder final : public QWidget {
    Q_OBJECT

public:
    static constexpr platform::Nanoseconds kTimeout = std::chrono::seconds(10);
    static inline const std::string kIdleText = "Click to record";
    static inline const std::string kRecordingText = "Recording...";

    // The time-out and the focus request run on `loop`, which must outlive the row.
    KeybindingRecorder(const QString& title, const QString& description, componentkit::Binding<std::string> keybinding,
                       platform::MainLoop& loop, QWidget* parent = nullptr);
    ~KeybindingRecorder() override;

    bool isRecording() const { return recording_; }
    bool isHovering() const { return hovering_; }
    // What the field shows. A change of the binding from outside shows only after the next
    // recording.
    const std::string& displayText() const { return displayText_; }

    // The field's click: starts a recording, with a time-out of its own.
    void beginRecording();
    void cancelRecording();
    // Each event the key view passes on; ignored unless recording.
    void handleKeyEvent(const RecorderKeyEvent& event);

    KeybindingRecorderLook look();
    // The field's border colour and width drawn now: hovering fades it, recording sets it.
    std::pair<QColor, double> shownBorder() const;
    QAbstractButton* field() const { return field_; }
    KeyEventView* keyView() const { return keyView_; }

private:
    friend class KeybindingField;

    void setHovering(bool hovering);
    void endRecording(std::string displayText);
    void changed();
    std::string restingText() const;

    QString title_;
    QString description_;
    componentkit::Binding<std::string> keybinding_;
    platform::MainLoop& loop_;
    bool recording_ = false;
    bool hovering_ = false;
    std::string displayText_;
    // Each recording's number: only the latest recording's time-out ends it.
    std::uint64_t generation_ = 0;
    platform::MainLoop::Token timeout_;
    platform::MainLoop::Token focusRequest_;
    componentkit::EnvReader* env_;
    QAbstractButton* field_;
    KeyEventView* keyView_;
};

}  // namespace settingskitui
