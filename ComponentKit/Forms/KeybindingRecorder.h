#pragma once

// A click-to-record field for a keyboard shortcut kept as display text. A click starts
// recording; the next key-down holding Control, Option, Shift or Command becomes text as the
// desktop writes it ("Ctrl+K") in the binding. Escape (with any modifiers), a second click, ten seconds without such
// a key, hiding or destroying the field end recording and leave the binding as it was.
//
//   auto* recorder = new KeybindingRecorder(Binding<std::string>::stored(""), keyMonitor, loop);

#include "ComponentKit/Animation.h"
#include "ComponentKit/Binding.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Forms/FieldChrome.h"
#include "ComponentKit/Forms/KeybindingRecorderMonitor.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/SpacingScale.h"
#include "Platform/MainLoop.h"

#include <QAbstractButton>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace componentkit {

// The names of the four modifiers in the order Ctrl, Alt, Shift, Super, then the characters
// upper-cased, or "?" when that is empty, joined by "+".
std::string formatKeybinding(platform::EventFlags modifiers, std::string_view characters);

struct KeybindingRecorderTokens {
    double cornerRadius = 6;  // inlineCornerRadius
    Color tint = Color::accent();
    double borderWidth = 0.8;
    double borderOpacity = 0.08;
    double fillOpacity = 0.05;
    double paddingH = 10;
    double paddingV = 6;
    Animation animation = Animation::easeOut(0.1);  // motionFast
    SpacingScale spacing = SpacingScale::standard();

    static KeybindingRecorderTokens read(EnvReader& env);
};

struct KeybindingRecorderLook {
    ShapeLook shape;
    std::optional<Color> dot;  // while recording, before the text
    double dotSize = 0;
    double gap = 0;
    TextLook text;
    double paddingH = 0;
    double paddingV = 0;
    friend bool operator==(const KeybindingRecorderLook&, const KeybindingRecorderLook&) = default;
};

KeybindingRecorderLook keybindingRecorderLook(const KeybindingRecorderTokens& tokens, bool recording,
                                              const std::string& keybinding);

class KeybindingRecorder final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr platform::Nanoseconds kTimeout = std::chrono::seconds(10);

    // `monitor` and `loop` must outlive the recorder.
    KeybindingRecorder(Binding<std::string> keybinding, LocalKeyMonitor& monitor, platform::MainLoop& loop,
                       QWidget* parent = nullptr);
    ~KeybindingRecorder() override;

    bool isRecording() const { return recording_; }
    void startRecording();
    void stopRecording();

    KeybindingRecorderLook look();
    // Shows the bound text again after someone else wrote it.
    void refresh();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    KeyDisposition keyDown(const KeyDown& key);

    Binding<std::string> keybinding_;
    LocalKeyMonitor& monitor_;
    platform::MainLoop& loop_;
    EnvReader* env_;
    FieldChromeMotion chrome_;
    bool recording_ = false;
    // Each recording's own number: a time-out acts only on the recording that set it.
    std::uint64_t generation_ = 0;
    LocalKeyMonitor::Token monitorToken_;
    platform::MainLoop::Token timeout_;
};

}  // namespace componentkit
