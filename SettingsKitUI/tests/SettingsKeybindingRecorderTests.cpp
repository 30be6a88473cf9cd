/*
 * Tests key-code naming, keybinding text, and the keybinding recorder's state machine, key
 * handling and border look. The recorder writes a finished binding through its Binding to a
 * WriteLog and times recordings out on a VirtualMainLoop, so the scripts advance time exactly
 * instead of waiting. RecorderFixture feeds scripted clicks, flag changes, key downs and waits,
 * and drains the loop after each one. Later tests send real Qt key and hover events to the
 * recorder's key view and field. Looks come either from the pure keybindingRecorderLook function
 * or from a live recorder under a written theme.
 */
#include "ComponentKit/Environment.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/tests/ControlFormsTesting.h"
#include "Platform/EventFlags.h"
#include "Platform/VirtualMainLoop.h"
#include "SettingsKitUI/KeyCodeMapping.h"
#include "SettingsKitUI/SettingsKeybindingRecorder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <QTest>

#include <chrono>
#include <variant>

using namespace settingskitui;
using componentkit::Color;
using componentkit::testing::FormWindow;
using componentkit::testing::WriteLog;
using namespace std::chrono_literals;
namespace flags = platform::eventflags;

namespace {

// Short names for the four modifier flags the tests combine.
constexpr platform::EventFlags kCommand = flags::command, kOption = flags::option, kShift = flags::shift,
                               kControl = flags::control;

}  // namespace

TEST(KeyCodeMapping, NamesTheKeysOfEachGroupAndNothingElse) {
    struct Case {
        std::uint16_t code;
        const char* name;
    };
    // Pairs of key code and expected name. The empty-name cases are codes the mapping leaves
    // unnamed, including the largest 16-bit code.
    for (const Case& c : {Case{0, "A"}, Case{11, "B"}, Case{46, "M"}, Case{22, "6"}, Case{23, "5"}, Case{29, "0"},
                          Case{39, "'"}, Case{42, "\\"}, Case{50, "`"}, Case{24, "="}, Case{36, "Return"},
                          Case{48, "Tab"}, Case{49, "Space"}, Case{117, "Forward Delete"}, Case{126, "Up Arrow"},
                          Case{54, "Right Command"}, Case{63, "Function"}, Case{65, "Keypad ."},
                          Case{76, "Keypad Enter"}, Case{92, "Keypad 9"}, Case{122, "F1"}, Case{96, "F5"},
                          Case{64, "F17"}, Case{90, "F20"},
                          // No name: the gaps, and everything past the last code.
                          Case{10, ""}, Case{66, ""}, Case{93, ""}, Case{112, ""}, Case{127, ""}, Case{0xFFFF, ""}}) {
        EXPECT_EQ(KeyCodeMapping::displayName(c.code), c.name) << "code " << c.code;
    }
    int named = 0;
    // Walks every 16-bit code, so the total catches any extra or missing name that the spot checks
    // miss.
    for (int code = 0; code <= 0xFFFF; ++code) named += !KeyCodeMapping::displayName(std::uint16_t(code)).empty();
    EXPECT_EQ(named, 111);
}

TEST(KeybindingText, WritesCommandOptionShiftControlInThatOrderAndNeverCapsLockOrFn) {
    struct Case {
        platform::EventFlags modifiers;
        const char* full;     // with the key K
        const char* partial;  // while held
    };
    // In whatever order the flags are combined, the text lists ⌘, ⌥, ⇧ and ⌃ in that order, each
    // followed by a space. The partial form ends in "+ " instead of the key and is empty when no
    // modifier is held. Caps lock, function and leftControlDown add no symbol.
    for (const Case& c : {Case{0, "K", ""}, Case{kCommand | kShift, "⌘ ⇧ K", "⌘ ⇧ + "},
                          Case{kControl | kOption, "⌥ ⌃ K", "⌥ ⌃ + "},
                          Case{kControl | kShift | kOption | kCommand, "⌘ ⌥ ⇧ ⌃ K", "⌘ ⌥ ⇧ ⌃ + "},
                          Case{flags::capsLock | flags::function, "K", ""},
                          Case{flags::capsLock | kControl | flags::leftControlDown, "⌃ K", "⌃ + "}}) {
        EXPECT_EQ(keybindingText(c.modifiers, "K"), c.full);
        EXPECT_EQ(partialKeybindingText(c.modifiers), c.partial);
    }
}

// --- The recording state machine, driven by fake events and virtual time -------------------

namespace {

// The step kinds of a script: a click on the field, a change of flags, a key down with code and
// flags, and a wait on virtual time.
struct Click {};
struct Flags {
    platform::EventFlags flags;
};
struct KeyDown {
    std::uint16_t code;
    platform::EventFlags flags = 0;
};
struct Wait {
    platform::Nanoseconds by;
};
using Step = std::variant<Click, Flags, KeyDown, Wait>;

// The state checked after a step: the text shown, whether recording is on, and the stored binding.
struct Expect {
    std::string shown;
    bool recording;
    std::string binding;
};

// A named sequence of steps from an initial binding, each paired with what must hold after it.
struct Script {
    const char* name;
    std::string initial;
    std::vector<std::pair<Step, Expect>> steps;
};

struct RecorderFixture {
    // The body runs after all members are built, so the loop and the log are ready when the
    // recorder is created with them.
    explicit RecorderFixture(const std::string& initial) {
        log.value = initial;
        recorder = window.add(new KeybindingRecorder("Toggle", "Turns the remapper on and off", log.binding(), loop));
        window.activate();
    }
    // Dispatches the step by its type, then drains the loop so any timer due at the new virtual
    // time fires before the checks.
    void run(const Step& step) {
        std::visit(
            [&](const auto& s) {
                using S = std::decay_t<decltype(s)>;
                if constexpr (std::is_same_v<S, Click>) QTest::mouseClick(recorder->field(), Qt::LeftButton);
                if constexpr (std::is_same_v<S, Flags>)
                    recorder->handleKeyEvent({RecorderKeyEvent::Type::flagsChanged, std::nullopt, s.flags});
                if constexpr (std::is_same_v<S, KeyDown>)
                    recorder->handleKeyEvent({RecorderKeyEvent::Type::keyDown, s.code, s.flags});
                if constexpr (std::is_same_v<S, Wait>) loop.advanceBy(s.by);
            },
            step);
        loop.runUntilIdle();
    }

    // Declared before the window, so it is destroyed after the window that holds the recorder it
    // was given.
    platform::VirtualMainLoop loop;
    WriteLog<std::string> log;
    FormWindow window;
    KeybindingRecorder* recorder;
};

}  // namespace

TEST(KeybindingRecorder, RecordsCancelsAndTimesOutAsScripted) {
    const std::string idle = "Click to record", rec = "Recording...";
    // The time-out is exactly ten seconds: at 10s − 1ns the recorder is still recording, and the
    // next nanosecond ends it. Each new click restarts the ten seconds, so the first start's
    // deadline at 10s has no effect. A recording ended by a key leaves no time-out that could end
    // a later recording early.
    const std::vector<Script> scripts = {
        {"held modifiers show as partial text, released ones leave it empty",
         "",
         {{Click{}, {rec, true, ""}},
          {Flags{kCommand | kShift}, {"⌘ ⇧ + ", true, ""}},
          {Flags{0}, {"", true, ""}}}},
        {"escape cancels even with modifiers held, and keeps the binding",
         "⌃ K",
         {{Click{}, {rec, true, "⌃ K"}},
          {Flags{kCommand | kShift}, {"⌘ ⇧ + ", true, "⌃ K"}},
          {KeyDown{53, kCommand | kShift}, {"⌃ K", false, "⌃ K"}}}},
        {"a key without a name is ignored and recording goes on",
         "",
         {{Click{}, {rec, true, ""}}, {KeyDown{10}, {rec, true, ""}}, {KeyDown{49}, {"Space", false, "Space"}}}},
        {"a function key records alone", "", {{Click{}, {rec, true, ""}}, {KeyDown{96}, {"F5", false, "F5"}}}},
        {"control, option and A",
         "",
         {{Click{}, {rec, true, ""}}, {KeyDown{0, kControl | kOption | flags::capsLock}, {"⌥ ⌃ A", false, "⌥ ⌃ A"}}}},
        {"ten seconds without a key end the recording",
         "⌘ K",
         {{Click{}, {rec, true, "⌘ K"}},
          {Wait{10s - 1ns}, {rec, true, "⌘ K"}},
          {Wait{1ns}, {"⌘ K", false, "⌘ K"}}}},
        {"an empty binding times out to the idle text",
         "",
         {{Click{}, {rec, true, ""}}, {Wait{10s}, {idle, false, ""}}}},
        {"only the latest recording's time-out ends it",
         "",
         {{Click{}, {rec, true, ""}},
          {Wait{6s}, {rec, true, ""}},
          {Click{}, {rec, true, ""}},
          {Wait{4s}, {rec, true, ""}},  // the first start's ten seconds are over
          {Wait{6s - 1ns}, {rec, true, ""}},
          {Wait{1ns}, {idle, false, ""}}}},
        {"a recording ended by a key is not ended again by its time-out",
         "",
         {{Click{}, {rec, true, ""}},
          {KeyDown{40, kCommand}, {"⌘ K", false, "⌘ K"}},
          {Wait{5s}, {"⌘ K", false, "⌘ K"}},
          {Click{}, {rec, true, "⌘ K"}},
          {Wait{9s}, {rec, true, "⌘ K"}},
          {Wait{1s}, {"⌘ K", false, "⌘ K"}}}},
        {"events outside a recording do nothing",
         "",
         {{Flags{kCommand}, {idle, false, ""}}, {KeyDown{40, kCommand}, {idle, false, ""}}}},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        RecorderFixture f(script.initial);
        // Before any step, the field shows the initial binding, or the idle text when the binding
        // is empty.
        EXPECT_EQ(f.recorder->displayText(), script.initial.empty() ? idle : script.initial);
        for (std::size_t i = 0; i < script.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            // Runs each step, then checks all three parts of the state.
            const auto& [step, expect] = script.steps[i];
            f.run(step);
            EXPECT_EQ(f.recorder->displayText(), expect.shown);
            EXPECT_EQ(f.recorder->isRecording(), expect.recording);
            EXPECT_EQ(f.log.value, expect.binding);
        }
    }
}

TEST(KeybindingRecorder, AnOutsideChangeOfTheBindingShowsAfterTheNextRecording) {
    RecorderFixture f("⌘ K");
    // Changing log.value directly writes nothing through the binding and does not update the
    // field.
    f.log.value = "⌥ J";
    EXPECT_EQ(f.recorder->displayText(), "⌘ K");
    f.run(Click{});
    // Key 53 ends the recording without a write, as in the escape script above; the field then
    // reads the binding again and shows the new value.
    f.run(KeyDown{53});
    EXPECT_EQ(f.recorder->displayText(), "⌥ J");
    EXPECT_TRUE(f.log.writes.empty());
}

// --- Real Qt key events through the key view ---------------------------------------------

TEST(KeybindingRecorder, TakesTheKeyboardWhileRecordingAndGivesItBackAfter) {
    RecorderFixture f("");
    int fired = 0;
    // A window shortcut on the same chord, counted to show that the recorder keeps it from firing.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), &f.window.root);
    QObject::connect(shortcut, &QShortcut::activated, [&] { ++fired; });
    KeyEventView* view = f.recorder->keyView();

    // While idle, the view leaves the shortcut override unaccepted, so Qt may still dispatch the
    // shortcut.
    QKeyEvent idleOverride(QEvent::ShortcutOverride, Qt::Key_K, Qt::ControlModifier);
    QApplication::sendEvent(view, &idleOverride);
    EXPECT_FALSE(idleOverride.isAccepted());

    f.run(Click{});
    // The click gives the key view the focus it needs to receive key events.
    ASSERT_TRUE(view->hasFocus());
    QKeyEvent recordingOverride(QEvent::ShortcutOverride, Qt::Key_K, Qt::ControlModifier);
    QApplication::sendEvent(view, &recordingOverride);
    // Accepting the override while recording makes Qt deliver the chord as a key event instead of
    // firing the shortcut.
    EXPECT_TRUE(recordingOverride.isAccepted());

    // Modifier presses and releases are flag changes; Qt reports the modifiers before them.
    struct Modifier {
        QEvent::Type type;
        Qt::Key key;
        Qt::KeyboardModifiers before;
        const char* shown;
    };
    // before holds the modifiers reported with the event, which exclude the key's own change. The
    // view must therefore add a pressed modifier and drop a released one: pressing Shift with Meta
    // held shows ⌘ ⇧, and releasing Meta leaves ⇧. Caps lock changes nothing shown.
    for (const Modifier& m : {Modifier{QEvent::KeyPress, Qt::Key_Meta, Qt::NoModifier, "⌘ + "},
                              Modifier{QEvent::KeyPress, Qt::Key_Shift, Qt::MetaModifier, "⌘ ⇧ + "},
                              Modifier{QEvent::KeyPress, Qt::Key_CapsLock, Qt::MetaModifier | Qt::ShiftModifier, "⌘ ⇧ + "},
                              Modifier{QEvent::KeyRelease, Qt::Key_Meta, Qt::MetaModifier | Qt::ShiftModifier, "⇧ + "},
                              Modifier{QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier, ""}}) {
        QKeyEvent event(m.type, m.key, m.before);
        QApplication::sendEvent(view, &event);
        EXPECT_EQ(f.recorder->displayText(), m.shown);
        EXPECT_TRUE(f.recorder->isRecording());
    }

    // Tab is a key to record, not a move of the focus; the shortcut never fires meanwhile.
    QTest::keyClick(view, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    // A key that is not a modifier ends the recording and writes control with alt as ⌥ ⌃ K.
    EXPECT_EQ(f.log.value, "⌥ ⌃ K");
    f.run(Click{});
    // Backtab with Shift is recorded as shift plus Tab, and the view keeps the focus.
    QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(f.log.value, "⇧ Tab");
    EXPECT_TRUE(view->hasFocus());
    EXPECT_EQ(fired, 0);

    f.run(Click{});
    // Escape cancels even with control held and leaves the earlier binding in place.
    QTest::keyClick(view, Qt::Key_Escape, Qt::ControlModifier);
    EXPECT_FALSE(f.recorder->isRecording());
    EXPECT_EQ(f.log.value, "⇧ Tab");

    // Idle again: the key view lets keys and shortcuts through.
    QKeyEvent afterOverride(QEvent::ShortcutOverride, Qt::Key_K, Qt::ControlModifier);
    QApplication::sendEvent(view, &afterOverride);
    EXPECT_FALSE(afterOverride.isAccepted());
}

TEST(KeybindingRecorder, TheFieldBorderFollowsRecordingAndHover) {
    // A theme derived from the metallic settings theme in dark mode; the cases compare against its
    // fields.
    const auto theme = KeybindingRecorderTheme::from(SettingsTheme::metallic(), platform::ColorScheme::dark);
    struct Case {
        const char* name;
        bool recording;
        bool hovering;
        Color border;
        double width;
        Color text;
    };
    // Hover alone tints the border with the accent at half opacity. Recording uses the full accent
    // at width 2, with accent text, whether hovered or not.
    for (const Case& c : {Case{"idle", false, false, theme.borderColor, theme.borderWidth, theme.secondaryText},
                          Case{"hovered", false, true, theme.accentColor.opacity(0.5), theme.borderWidth,
                               theme.secondaryText},
                          Case{"recording", true, false, theme.accentColor, 2, theme.accentColor},
                          Case{"recording, hovered", true, true, theme.accentColor, 2, theme.accentColor}}) {
        SCOPED_TRACE(c.name);
        const KeybindingRecorderLook look = keybindingRecorderLook(theme, "Title", "Description", "⌘ K", c.recording,
                                                                   c.hovering);
        ASSERT_TRUE(look.field.stroke);
        EXPECT_EQ(look.field.stroke->color, c.border);
        EXPECT_EQ(look.field.stroke->width, c.width);
        EXPECT_EQ(look.fieldText.color, c.text);
        EXPECT_EQ(look.field.cornerRadius, 6);
        // Both paddings derive from 12: 8.04 horizontally and 3.96 vertically.
        EXPECT_DOUBLE_EQ(look.fieldPaddingH, 12 * 0.67);
        EXPECT_DOUBLE_EQ(look.fieldPaddingV, 12 * 0.33);
    }
}

TEST(KeybindingRecorder, TakesItsLookFromTheSettingsThemeAbove) {
    struct Case {
        const char* name;
        std::optional<SettingsTheme> theme;
        double cornerRadius;
        double borderWidth;
        Color accent;
    };
    // With no theme written, the recorder looks as it does under Metallic, with radius 6 and
    // border 1. The dark theme gives radius 10 and border 0.8.
    for (const Case& c : {Case{"no theme written: Metallic", std::nullopt, 6, 1, Color::rgb(0.3, 0.85, 0.4)},
                          Case{"Dark", SettingsTheme::dark(), 10, 0.8, Color::rgb(0, 0.5, 1)}}) {
        SCOPED_TRACE(c.name);
        platform::VirtualMainLoop loop;
        FormWindow window;
        if (c.theme) applySettingsTheme(&window.root, *c.theme);
        auto* recorder = window.add(new KeybindingRecorder("Toggle", "", componentkit::Binding<std::string>::stored(""), loop));
        KeybindingRecorderLook look = recorder->look();
        EXPECT_EQ(look.field.cornerRadius, c.cornerRadius);
        EXPECT_EQ(look.field.stroke->width, c.borderWidth);
        EXPECT_EQ(look.spacing, 16);
        // Starting a recording directly switches the stroke to the theme's accent and the text to
        // the recording prompt.
        recorder->beginRecording();
        look = recorder->look();
        EXPECT_EQ(look.field.stroke->color, c.accent);
        EXPECT_EQ(look.fieldText.text, "Recording...");
    }
}

TEST(KeybindingRecorder, TheBorderFadesWithThePointerAndJumpsWithRecording) {
    RecorderFixture f("");
    const auto theme = KeybindingRecorderTheme::from(SettingsTheme::metallic(), platform::ColorScheme::light);
    // Reads the border color and width as currently drawn, which can lag behind the look while a
    // fade runs.
    auto shown = [&] { return f.recorder->shownBorder(); };
    const QColor idle = componentkit::toQColor(theme.borderColor, {});
    const QColor hovered = componentkit::toQColor(theme.accentColor.opacity(0.5), {});
    const QColor accent = componentkit::toQColor(theme.accentColor, {});
    EXPECT_EQ(shown(), std::make_pair(idle, 1.0));

    // The local, window and global positions are all (2, 2), inside the field.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(f.recorder->field(), &enter);
    EXPECT_TRUE(f.recorder->isHovering());
    EXPECT_EQ(shown().first, idle);  // on its way
    // settle lets the fade finish, after which the border is the accent at half opacity.
    f.window.settle();
    EXPECT_EQ(shown(), std::make_pair(hovered, 1.0));

    f.run(Click{});
    // Recording shows the accent at width 2 at once, with no settle.
    EXPECT_EQ(shown(), std::make_pair(accent, 2.0));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(f.recorder->field(), &leave);
    EXPECT_FALSE(f.recorder->isHovering());
    f.window.settle();
    // Leaving the field while recording keeps the accent border.
    EXPECT_EQ(shown(), std::make_pair(accent, 2.0));
    f.run(KeyDown{53});
    // Ending the recording with key 53 returns to the idle border at once, without a fade.
    EXPECT_EQ(shown(), std::make_pair(idle, 1.0));
}
