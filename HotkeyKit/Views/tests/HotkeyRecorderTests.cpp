/*
 * Tests HotkeyRecorder, a field that starts recording on a click, turns key events into a Hotkey
 * written through a Binding, and shows the result as text or as key caps. make builds a recorder
 * over a shared stored value, logging each write, with a VirtualMainLoop standing in for time;
 * send feeds the recorder's own key events directly, while qtKey and QTest go through Qt event
 * delivery. Expected strings use the recorder's display names, such as Super for command and Alt
 * for option.
 */
#include "ComponentKit/Tokens.h"
#include "HotkeyKit/Views/HotkeyRecorder.h"
#include "HotkeyKit/Views/PhysicalKeysDisplay.h"
#include "Platform/VirtualMainLoop.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>

#include <chrono>
#include <memory>
#include <vector>

using namespace hotkeykit;
using namespace componentkit;
using namespace std::chrono_literals;
namespace flags = platform::eventflags;
using Type = HotkeyKeyEvent::Type;

namespace {

const Hotkey kShiftCommandK{KeyCode::k, {ModifierSet::shift, ModifierSet::command}};

struct RecorderTest : ::testing::Test {
    platform::VirtualMainLoop loop;
    // Shared by the binding's getter and setter and by the test; setting *stored directly models
    // an owner's write and adds nothing to writes.
    std::shared_ptr<std::optional<Hotkey>> stored = std::make_shared<std::optional<Hotkey>>();
    std::vector<std::optional<Hotkey>> writes;
    QWidget root;
    HotkeyRecorder* recorder = nullptr;

    void make(HotkeyDisplayMode mode = HotkeyDisplayMode::symbols, std::optional<Hotkey> initial = std::nullopt,
              bool enabled = true) {
        *stored = initial;
        // The getter reads stored on every call, so refresh picks up a value changed from outside.
        Binding<std::optional<Hotkey>> binding([this] { return *stored; },
                                               [this](const std::optional<Hotkey>& value) {
                                                   *stored = value;
                                                   writes.push_back(value);
                                               });
        // Parented to root, so each make adds another recorder under root and the pointer moves to
        // the newest one.
        recorder = new HotkeyRecorder(binding, QStringLiteral("Click to set"), enabled, mode, loop, &root);
    }
    void click() { QTest::mouseClick(recorder, Qt::LeftButton); }
    // One Qt key event exactly as given (QTest would add presses of the modifiers).
    void qtKey(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(type, key, modifiers);
        QApplication::sendEvent(recorder, &event);
    }
    void send(Type type, std::uint16_t code, platform::EventFlags eventFlags = 0) {
        // Skips Qt entirely: the raw code and flags go straight to handleKeyEvent.
        recorder->handleKeyEvent({type, code, eventFlags});
    }
};

}  // namespace

TEST_F(RecorderTest, CommandShiftKWritesTheBindingAndShowsItAsTheDesktopWritesIt) {
    make();
    EXPECT_EQ(recorder->displayText(), "Click to set");
    click();
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_EQ(recorder->displayText(), "Press keys...");
    // Caps Lock in the flags is dropped, so code 40 with shift and command writes exactly
    // kShiftCommandK, as a tap, and ends recording.
    send(Type::keyDown, 40, flags::command | flags::shift | flags::capsLock);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], kShiftCommandK);
    EXPECT_EQ(writes[0]->behavior, HotkeyBehavior::tap());
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(recorder->displayText(), "Shift+Super+K");
    // Running the loop after acceptance leaves the shown text unchanged.
    loop.runUntilIdle();
    EXPECT_EQ(recorder->displayText(), "Shift+Super+K");

    // Accepting the same hotkey again changes no value and shows the same text.
    click();
    send(Type::keyDown, 40, flags::command | flags::shift);
    loop.runUntilIdle();
    EXPECT_EQ(recorder->displayText(), "Shift+Super+K");
}

TEST_F(RecorderTest, QtKeyPressesBecomeKeyDownsAndFlagsChanges) {
    make();
    root.show();
    click();
    // A Meta press reaches the recorder as a flags change to command, shown as the live prefix
    // "Super+".
    qtKey(QEvent::KeyPress, Qt::Key_Meta, Qt::NoModifier);
    EXPECT_EQ(recorder->recordingModifiers(), flags::command);
    EXPECT_EQ(recorder->displayText(), "Super+");
    qtKey(QEvent::KeyPress, Qt::Key_Shift, Qt::MetaModifier);
    EXPECT_EQ(recorder->displayText(), "Shift+Super+");
    // The release of the Shift key removes shift even though the event's modifiers still include
    // it.
    qtKey(QEvent::KeyRelease, Qt::Key_Shift, Qt::MetaModifier | Qt::ShiftModifier);
    EXPECT_EQ(recorder->displayText(), "Super+");
    qtKey(QEvent::KeyRelease, Qt::Key_K, Qt::MetaModifier);  // key-ups are not recorded
    EXPECT_TRUE(recorder->isRecording());
    // Backtab is Shift-Tab, and Tab moves no focus while recording.
    qtKey(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    // Only the Backtab press is written, and the hotkey holds shift alone even though Meta was
    // last reported held.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], Hotkey(KeyCode::tab, ModifierSet::shift));

    click();
    // The override arrives ignored and leaves accepted, so the recorder claims Control-Q before an
    // application shortcut can take it.
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Q, Qt::ControlModifier);
    override.ignore();
    QApplication::sendEvent(recorder, &override);
    EXPECT_TRUE(override.isAccepted());
    QTest::keyClick(recorder, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(*stored, Hotkey(KeyCode::q, ModifierSet::control));
}

TEST_F(RecorderTest, KeysAloneNeedToBeAllowedAlone) {
    struct Case {
        const char* name;
        std::uint16_t code;
        platform::EventFlags flags;
        std::optional<Hotkey> written;
        const char* text;
    };
    // K and Return alone, or with only Caps Lock, keep recording with the hint; F5, Delete, mute
    // and F1 are accepted alone, with the Fn flag dropped from F1; a code that names no key
    // changes nothing.
    const Case cases[] = {
        {"K alone", 40, 0, std::nullopt, "Hold Ctrl, Alt or Super with the key"},
        {"Caps Lock is no modifier", 40, flags::capsLock, std::nullopt, "Hold Ctrl, Alt or Super with the key"},
        {"Return alone", 36, 0, std::nullopt, "Hold Ctrl, Alt or Super with the key"},
        {"code that names no key", 52, flags::command, std::nullopt, "Press keys..."},
        {"F5", 96, 0, Hotkey(KeyCode::f5, ModifierSet::empty), "F5"},
        {"Delete", 51, 0, Hotkey(KeyCode::deleteKey, ModifierSet::empty), "Delete"},
        {"Fn held with F1", 122, flags::function, Hotkey(KeyCode::f1, ModifierSet::empty), "F1"},
        {"mute", 74, 0, Hotkey(KeyCode::mute, ModifierSet::empty), "MUTE"},
        {"Control-Return", 36, flags::control, Hotkey(KeyCode::returnKey, ModifierSet::control), "Ctrl+Return"},
    };
    // Each case makes a fresh recorder, since an accepted key ends recording.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writes.clear();
        make();
        click();
        send(Type::keyDown, c.code, c.flags);
        EXPECT_EQ(writes.empty() ? std::optional<Hotkey>() : writes.back(), c.written);
        EXPECT_EQ(recorder->isRecording(), !c.written.has_value());
        EXPECT_EQ(recorder->displayText(), c.text);
    }
}

TEST_F(RecorderTest, EscapeCancelsWithOrWithoutModifiers) {
    // Escape cancels whether or not command is held and whether or not a value is stored; the text
    // falls back to the stored hotkey or the placeholder.
    for (platform::EventFlags held : {platform::EventFlags(0), flags::command}) {
        for (std::optional<Hotkey> initial : {std::optional<Hotkey>(), std::optional<Hotkey>(kShiftCommandK)}) {
            make(HotkeyDisplayMode::symbols, initial);
            click();
            send(Type::keyDown, 53, held);
            EXPECT_FALSE(recorder->isRecording());
            EXPECT_EQ(recorder->displayText(), initial ? "Shift+Super+K" : "Click to set");
            EXPECT_TRUE(writes.empty());
        }
    }
}

TEST_F(RecorderTest, LiveModifiersAndFnOnRelease) {
    make();
    click();
    send(Type::flagsChanged, 55, flags::command);
    // Caps Lock is dropped from the live modifiers, leaving command and option, shown as
    // "Alt+Super+".
    send(Type::flagsChanged, 58, flags::command | flags::option | flags::capsLock);
    EXPECT_EQ(recorder->recordingModifiers(), flags::command | flags::option);
    EXPECT_EQ(recorder->displayText(), "Alt+Super+");
    send(Type::flagsChanged, 58, flags::command);
    send(Type::flagsChanged, 55, 0);
    EXPECT_EQ(recorder->displayText(), "");  // "Press keys..." does not come back
    // A key-up while recording writes nothing and keeps recording.
    send(Type::keyUp, 40, flags::command);
    EXPECT_TRUE(recorder->isRecording());

    // Fn counts on its release, alone, whatever is held with it.
    send(Type::flagsChanged, 55, flags::command);
    // Pressing Fn writes nothing; its release writes the function key with no modifiers even with
    // command held, and clears the live modifiers.
    send(Type::flagsChanged, 63, flags::command | flags::function);
    EXPECT_TRUE(recorder->isRecording());
    send(Type::flagsChanged, 63, flags::command);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], Hotkey(KeyCode::function, ModifierSet::empty));
    EXPECT_EQ(recorder->displayText(), "fn");
    EXPECT_EQ(recorder->recordingModifiers(), 0u);

    // Live names always come in the order Ctrl, Alt, Shift, Super, each followed by "+".
    EXPECT_EQ(liveModifierText(flags::control | flags::shift | flags::option | flags::command), "Ctrl+Alt+Shift+Super+");
}

TEST_F(RecorderTest, TheTimeOutEndsOnlyTheRecordingThatSetIt) {
    make(HotkeyDisplayMode::symbols, kShiftCommandK);
    click();
    // Timeline: first click at 0 s, Control-J accepted at 5 s, second click at 20 s; the first
    // click's 30 s limit finds a newer recording at 30 s and leaves it alone.
    loop.advanceBy(5s);
    send(Type::keyDown, 38, flags::control);  // accepted at 5 s
    loop.advanceBy(15s);
    click();  // 20 s
    loop.advanceBy(10s);  // 30 s: the first click's time-out has no recording of its own left
    EXPECT_TRUE(recorder->isRecording());
    send(Type::flagsChanged, 55, flags::command);  // modifier changes do not extend the time
    // The second recording began at 20 s, so it ends exactly at 50 s; one nanosecond earlier it is
    // still running.
    loop.advanceBy(20s - 1ns);
    EXPECT_TRUE(recorder->isRecording());
    loop.advanceBy(1ns);
    EXPECT_FALSE(recorder->isRecording());
    // Ending by time-out writes nothing, so the Ctrl+J accepted at 5 s stays shown and stored.
    EXPECT_EQ(recorder->displayText(), "Ctrl+J");
    EXPECT_EQ(*stored, Hotkey(KeyCode::j, ModifierSet::control));

    // A click during a recording starts the 30 seconds again.
    click();
    // The second click at 25 s restarts the limit: still recording 50 s after the first click,
    // stopped by 55 s.
    loop.advanceBy(25s);
    click();
    loop.advanceBy(25s);
    EXPECT_TRUE(recorder->isRecording());
    loop.advanceBy(5s);
    EXPECT_FALSE(recorder->isRecording());
}

TEST_F(RecorderTest, ADisabledFieldIgnoresClicksAndHover) {
    make(HotkeyDisplayMode::symbols, std::nullopt, false);
    click();
    EXPECT_FALSE(recorder->isRecording());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(recorder, &enter);
    EXPECT_FALSE(recorder->isHovering());
    // A disabled field keeps the resting border, secondary at 0.3 opacity, even when the pointer
    // enters.
    EXPECT_EQ(recorder->look().field.stroke->color, Color::secondary().opacity(0.3));

    recorder->setFieldEnabled(true);
    QApplication::sendEvent(recorder, &enter);
    EXPECT_TRUE(recorder->isHovering());
    click();
    recorder->setFieldEnabled(false);  // does not end the recording
    EXPECT_TRUE(recorder->isRecording());
    // Keys still record after disabling; the F5 code accepted alone in the earlier table is
    // written here.
    send(Type::keyDown, 96);
    EXPECT_EQ(*stored, Hotkey(KeyCode::f5, ModifierSet::empty));
}

TEST_F(RecorderTest, AnOwnersWriteShowsAtOnceEvenWhileRecording) {
    make(HotkeyDisplayMode::symbols, kShiftCommandK);
    click();
    *stored = std::nullopt;
    // refresh rereads the binding, so the placeholder shows at once while recording goes on.
    recorder->refresh();
    EXPECT_EQ(recorder->displayText(), "Click to set");
    EXPECT_TRUE(recorder->isRecording());
}

TEST_F(RecorderTest, BorderAndContentByState) {
    struct Case {
        bool recording, hovering;
        Color color;
        double width;
    };
    // Recording wins over hovering with accent at width 2; hovering alone gives accent at half
    // opacity, width 1; rest gives secondary at 0.3, width 1.
    for (const Case& c : {Case{true, true, Color::accent(), 2}, Case{true, false, Color::accent(), 2},
                          Case{false, true, Color::accent().opacity(0.5), 1},
                          Case{false, false, Color::secondary().opacity(0.3), 1}}) {
        const HotkeyRecorderLook look =
            hotkeyRecorderLook(platform::ColorScheme::light, HotkeyDisplayMode::symbols, c.recording, c.hovering, "x");
        EXPECT_EQ(look.field.stroke, (StrokeLook{c.color, c.width}));
        EXPECT_EQ(look.field.cornerRadius, 6);
        EXPECT_EQ(look.waveform.has_value(), c.recording);
        EXPECT_EQ(look.text->color, c.recording ? Color::accent() : Color::secondary());
        EXPECT_EQ(look.text->font.design, FontDesign::monospaced);
    }
    // In physicalKeys mode the look has no text, no waveform and does not stretch, leaving the
    // caps to show the state.
    const HotkeyRecorderLook keys =
        hotkeyRecorderLook(platform::ColorScheme::dark, HotkeyDisplayMode::physicalKeys, true, false, "x");
    EXPECT_FALSE(keys.stretches);
    EXPECT_FALSE(keys.waveform);
    EXPECT_FALSE(keys.text);

    // In the key-cap modes the field hugs its caps: their row plus 24.
    make(HotkeyDisplayMode::physicalKeys, kShiftCommandK);
    click();
    // While recording with option held, the display shows one Alt cap in place of the three stored
    // ones.
    send(Type::flagsChanged, 58, flags::option);
    ASSERT_EQ(recorder->keysDisplay()->caps().size(), 1u);
    EXPECT_EQ(recorder->keysDisplay()->caps()[0]->label(), QStringLiteral("Alt"));
    EXPECT_EQ(recorder->sizeHint().width(), recorder->keysDisplay()->sizeHint().width() + 24);
}
