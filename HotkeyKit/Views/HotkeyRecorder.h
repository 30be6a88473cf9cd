#pragma once

// A click-to-record field for a global hotkey. A click arms it; the next key press holding
// Shift, Control, Option or Command, or a key that may stand alone (F1-F20, Delete, Forward
// Delete, the media keys, Fn on release), becomes the bound hotkey. Escape, or 30 seconds
// after the click, ends the recording and leaves the binding alone. The field neither
// validates nor registers what it records: the binding's owner does.
//
//   auto* recorder = new HotkeyRecorder(toggleBinding, tr("Click to set"), true,
//                                       HotkeyDisplayMode::physicalKeys, loop);
//
// The field only hears of its own writes; whoever writes the binding elsewhere calls refresh().

#include "ComponentKit/Accessibility/AccessibleControl.h"
#include "ComponentKit/Binding.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Forms/FormSupport.h"
#include "ComponentKit/Look.h"
#include "HotkeyKit/Hotkey.h"
#include "HotkeyKit/Views/KeyboardKeyView.h"
#include "Platform/EventFlags.h"
#include "Platform/MainLoop.h"

#include <QWidget>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

class QHBoxLayout;

namespace componentkit {
class FocusRing;
}

namespace hotkeykit {

class PhysicalKeysDisplay;
class TextItem;

// A key event as the recorder reads it: a virtual key code and the platform's modifier flags.
struct HotkeyKeyEvent {
    // The platform's event type numbers.
    enum class Type : int { keyDown = 10, keyUp = 11, flagsChanged = 12 };

    Type type = Type::keyDown;
    std::uint16_t keyCode = 0;
    platform::EventFlags flags = 0;
};

// The held modifiers by name in the order Ctrl, Alt, Shift, Super, joined by "+", then "+"
// ("Ctrl+Alt+"); empty when none is held.
std::string liveModifierText(platform::EventFlags modifiers);

struct HotkeyRecorderLook {
    componentkit::ShapeLook field;  // background and border, one rounded rectangle
    double paddingH = 12;
    double paddingV = 8;
    double spacing = 4;
    // The symbols mode's text; the key-cap modes draw their own.
    std::optional<componentkit::TextLook> text;
    bool stretches = false;  // a spacer after the display: the field takes the width offered
    std::optional<componentkit::Color> waveform;  // the symbols mode's recording mark
    friend bool operator==(const HotkeyRecorderLook&, const HotkeyRecorderLook&) = default;
};

// `hovering` counts only for an enabled field, and recording outranks it.
HotkeyRecorderLook hotkeyRecorderLook(platform::ColorScheme scheme, HotkeyDisplayMode mode, bool isRecording,
                                      bool hovering, const std::string& displayText);

// From the keyboard it is a Tab stop: Space or Enter starts a recording, Escape cancels it.
// Screen readers see a button, named by whoever places it, whose value is the shortcut shown.
class HotkeyRecorder final : public QWidget, public componentkit::AccessibleControl {
    Q_OBJECT

public:
    static constexpr platform::Nanoseconds kTimeout = std::chrono::seconds(30);

    // `loop` must outlive the field.
    HotkeyRecorder(componentkit::Binding<std::optional<Hotkey>> hotkey, QString placeholder, bool isEnabled,
                   HotkeyDisplayMode displayMode, platform::MainLoop& loop, QWidget* parent = nullptr);
    ~HotkeyRecorder() override;

    bool isRecording() const { return isRecording_; }
    bool isHovering() const { return isHovering_; }
    bool isFieldEnabled() const { return isEnabled_; }
    // Disabling stops clicks and hover, not a recording that runs.
    void setFieldEnabled(bool isEnabled);
    HotkeyDisplayMode displayMode() const { return displayMode_; }
    const std::string& displayText() const { return displayText_; }
    platform::EventFlags recordingModifiers() const { return recordingModifiers_; }

    // The click: arms the field, or re-arms it during a recording with a fresh time-out.
    void startRecording();
    // Ends a recording without writing the binding.
    void cancelRecording();
    // One key-down or flags-changed event while recording; everything else is ignored.
    void handleKeyEvent(const HotkeyKeyEvent& event);
    // Takes up a value written to the binding by someone else.
    void refresh();
    // Why the last recording was not taken, in a sentence: a screen reader hears it as the
    // field's description, in place of the shortcut, until a recording is taken or it is
    // cleared with an empty text.
    void setProblem(std::string problem);
    const std::string& problem() const { return problem_; }

    HotkeyRecorderLook look();
    // The caps display of the physicalKeys and text modes; null in the symbols mode.
    PhysicalKeysDisplay* keysDisplay() const { return keys_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    QAccessible::Role accessibleRole() override { return QAccessible::Button; }
    QString accessibleValueText() override { return QString::fromStdString(displayText_); }
    void addAccessibleStates(QAccessible::State& state) override { state.disabled = state.disabled || !isEnabled_; }
    QStringList accessibleActionNames() override;
    void doAccessibleAction(const QString&) override { startRecording(); }
    // The row around it names it; its text is its value.
    bool exposesChildWidgets() override { return false; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void accept(KeyCode key, ModifierSet modifiers, std::string compactText);
    void setHovering(bool hovering);
    // The binding's value moved from the last one seen: show it.
    void takeBindingValue();
    // Shows what the binding holds, also when a refused recording left it as it was.
    void showBindingValue();
    void sync();

    componentkit::Binding<std::optional<Hotkey>> hotkey_;
    QString placeholder_;
    bool isEnabled_;
    HotkeyDisplayMode displayMode_;
    platform::MainLoop& loop_;

    bool isRecording_ = false;
    bool isHovering_ = false;
    bool pressedInside_ = false;
    std::string displayText_;
    platform::EventFlags recordingModifiers_ = 0;
    std::optional<Hotkey> seen_;
    // Each recording's own number: a time-out ends only the recording that scheduled it.
    std::uint64_t generation_ = 0;
    platform::MainLoop::Token timeout_;
    // Modifier flags as the key presses and releases have left them.
    platform::EventFlags heldFlags_ = 0;

    componentkit::EnvReader* env_;
    componentkit::WidgetMotion hover_;
    QHBoxLayout* row_;
    TextItem* text_ = nullptr;
    PhysicalKeysDisplay* keys_ = nullptr;
    QWidget* waveform_ = nullptr;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
    componentkit::FocusRing* ring_ = nullptr;
    std::string announced_;
    std::string problem_;
};

}  // namespace hotkeykit
