/*
 * Checks KeybindingRecorder, a field that starts recording on a click. It installs a handler on a
 * LocalKeyMonitor and schedules a ten-second time-out on the main loop. It then writes the first
 * key-down that carries a modifier as text such as "Ctrl+K" and swallows that key. Escape or a
 * second click cancels, and hiding or destroying the field removes both the handler and the
 * time-out. FakeKeyMonitor and VirtualMainLoop let a table of steps drive keys and time directly.
 * The last test runs the real ApplicationKeyMonitor against Qt key events and shortcuts.
 */
#include "ComponentKit/Forms/KeybindingRecorder.h"
#include "ComponentKit/Tokens.h"
#include "ControlFormsTesting.h"
#include "Platform/VirtualMainLoop.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QShortcut>
#include <QTest>

#include <chrono>
#include <map>
#include <memory>

using namespace componentkit;
using namespace std::chrono_literals;
using componentkit::testing::FormWindow;
using componentkit::testing::WriteLog;
namespace flags = platform::eventflags;

namespace {

// Hands key-downs to the installed handlers, latest first, as the application monitor does.
class FakeKeyMonitor final : public LocalKeyMonitor {
public:
    // When refuses is set, returns a default Token and installs nothing, standing for a monitor
    // that cannot be installed. Otherwise keys count up from 1, so each install gets a fresh key
    // even after removals.
    Token add(Handler handler) override {
        if (refuses) return {};
        handlers_[next_] = std::move(handler);
        return Token{next_++};
    }
    // Erasing an unknown or already removed token leaves the map unchanged.
    void remove(Token token) override { handlers_.erase(token.value); }

    KeyDisposition press(const KeyDown& key) {
        // Walks from the highest key down, so the newest handler sees a key first, and the first
        // swallow stops the walk.
        for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
            if (it->second(key) == KeyDisposition::swallow) return KeyDisposition::swallow;
        }
        return KeyDisposition::deliver;
    }
    // Counts live handlers, for checking that a finished session leaves none behind.
    std::size_t installed() const { return handlers_.size(); }

    bool refuses = false;

private:
    std::map<std::uint64_t, Handler> handlers_;
    std::uint64_t next_ = 1;
};

// loop and monitor are declared before window, so they are destroyed after the recorder that holds
// them.
struct RecorderFixture {
    explicit RecorderFixture(std::string initial = "") {
        text.value = std::move(initial);
        recorder = window.add(new KeybindingRecorder(text.binding(), monitor, loop));
        window.activate();
    }
    // QTest clicks at the widget's centre by default.
    void click() { QTest::mouseClick(recorder, Qt::LeftButton); }

    platform::VirtualMainLoop loop;
    FakeKeyMonitor monitor;
    WriteLog<std::string> text;  // outlives the window that writes it
    FormWindow window;
    KeybindingRecorder* recorder;
};

constexpr auto swallow = KeyDisposition::swallow;
constexpr auto deliver = KeyDisposition::deliver;

// One step of a recording session: a click, a key with the disposition it must get, time
// passing, or a look at the state.
struct Step {
    // kind picks which members matter: down and expected for a key, duration for a wait. The
    // others keep their defaults.
    enum Kind { click, key, wait, recording, idle } kind;
    KeyDown down{};
    KeyDisposition expected = deliver;
    platform::Nanoseconds duration{};
};
Step click() { return {Step::click}; }
Step key(std::uint16_t code, platform::EventFlags f, std::string chars, KeyDisposition expected) {
    return {Step::key, KeyDown{code, f, std::move(chars)}, expected};
}
Step wait(platform::Nanoseconds d) { return {Step::wait, {}, deliver, d}; }
Step isRecording() { return {Step::recording}; }
Step isIdle() { return {Step::idle}; }

}  // namespace

TEST(KeybindingRecorder, StateTable) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> writes;
        bool refuseMonitor = false;
    };
    // Time-out arithmetic. After 9999ms the field is still recording, and 1ms more reaches 10s and
    // ends it. In the stale case, the second click cancels at 6s and the third restarts at 6s. At
    // 12s the first session's 10s deadline has passed without ending the new one, and 4s more, at
    // 16s, ends it. With a refusing monitor, keys are delivered and only the time-out ends
    // recording.
    const std::vector<Case> cases{
        {"control K is recorded and swallowed",
         {click(), isRecording(), key(40, flags::control, "k", swallow), isIdle(), key(40, flags::control, "k", deliver)},
         {"Ctrl+K"}},
        {"a key without a modifier is delivered and recording goes on",
         {click(), key(0, 0, "a", deliver), key(36, 0, "\r", deliver), isRecording()},
         {}},
        {"caps lock, fn and device bits are not modifiers",
         {click(), key(0, flags::capsLock | flags::function | flags::leftCommandDown, "a", deliver), isRecording()},
         {}},
        {"escape cancels, whatever is held",
         {click(), key(53, flags::command, "\x1b", swallow), isIdle(), click(), key(53, 0, "\x1b", swallow), isIdle()},
         {}},
        {"a second click cancels", {click(), click(), isIdle(), key(40, flags::control, "k", deliver)}, {}},
        {"shift alone is enough", {click(), key(0, flags::shift, "A", swallow)}, {"Shift+A"}},
        {"the names keep the desktop's order", {click(), key(40, flags::command | flags::shift | flags::control, "k", swallow)},
         {"Ctrl+Shift+Super+K"}},
        {"no characters record a question mark", {click(), key(123, flags::option, "", swallow)}, {"Alt+?"}},
        {"space is a key piece of its own", {click(), key(49, flags::command, " ", swallow)}, {"Super+ "}},
        {"upper-casing may lengthen", {click(), key(27, flags::control, "ß", swallow)}, {"Ctrl+SS"}},
        {"the time-out ends recording after ten seconds",
         {click(), wait(9999ms), isRecording(), wait(1ms), isIdle(), key(40, flags::control, "k", deliver)},
         {}},
        {"a stale time-out does not end a newer recording",
         {click(), wait(6s), click(), click(), wait(6s), isRecording(), wait(4s), isIdle()},
         {}},
        {"without a monitor only a click or the time-out ends recording",
         {click(), key(40, flags::control, "k", deliver), isRecording(), wait(10s), isIdle()},
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The binding starts non-empty, so the write log holds only what the case itself recorded.
        RecorderFixture f("⌘ J");
        // Set before any click, because the recorder calls add only when recording starts.
        f.monitor.refuses = c.refuseMonitor;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            switch (step.kind) {
                case Step::click: f.click(); break;
                case Step::key: EXPECT_EQ(f.monitor.press(step.down), step.expected); break;
                case Step::wait: f.loop.advanceBy(step.duration); break;
                case Step::recording: EXPECT_TRUE(f.recorder->isRecording()); break;
                // Idle also means no handler is installed and no time-out is pending, so a
                // cancelled session leaves nothing to fire later.
                case Step::idle:
                    EXPECT_FALSE(f.recorder->isRecording());
                    EXPECT_EQ(f.monitor.installed(), 0u);
                    EXPECT_EQ(f.loop.pendingCount(), 0u);
                    break;
            }
        }
        EXPECT_EQ(f.text.writes, c.writes);
    }
}

TEST(KeybindingRecorder, HidingOrDestroyingTheFieldEndsRecordingAndLeavesNothingBehind) {
    // Each way must remove the handler and the time-out at once. The 20s advance and the later
    // Ctrl+K then show that nothing fires and nothing is written.
    for (const char* how : {"field hidden", "window hidden", "field destroyed"}) {
        SCOPED_TRACE(how);
        RecorderFixture f;
        f.click();
        ASSERT_EQ(f.monitor.installed(), 1u);
        if (std::string_view(how) == "field hidden") f.recorder->hide();
        if (std::string_view(how) == "window hidden") f.window.root.hide();
        if (std::string_view(how) == "field destroyed") delete f.recorder;
        EXPECT_EQ(f.monitor.installed(), 0u);
        EXPECT_EQ(f.loop.pendingCount(), 0u);
        f.loop.advanceBy(20s);
        EXPECT_EQ(f.monitor.press(KeyDown{40, flags::control, "k"}), deliver);
        EXPECT_TRUE(f.text.writes.empty());
    }
}

TEST(KeybindingRecorder, LooksFollowTheStateAndTheTokens) {
    RecorderFixture f;
    // The red tint set on the root is the colour used for the recording dot and stroke.
    EnvScope::on(&f.window.root).write(env::tintColor, Color::systemRed());
    const KeybindingRecorderLook empty = f.recorder->look();
    EXPECT_EQ(empty.text.text, "Click to record");
    EXPECT_EQ(empty.text.color, Color::secondary());
    EXPECT_FALSE(empty.dot);
    EXPECT_EQ(empty.shape.fill, ShapeStyle(Color::primary().opacity(0.05)));
    // At rest, the stroke is primary at 0.08×1.5 opacity and width 0.8. While recording, it is the
    // tint at 0.7 with width 0.8×1.5. The fill is unchanged.
    EXPECT_EQ(empty.shape.stroke, (StrokeLook{Color::primary().opacity(0.08 * 1.5), 0.8}));
    const QSize emptySize = f.recorder->sizeHint();

    f.click();
    const KeybindingRecorderLook recording = f.recorder->look();
    EXPECT_EQ(recording.text.text, "Press shortcut…");
    EXPECT_EQ(recording.dot, Color::systemRed());
    EXPECT_EQ(recording.dotSize, 6);
    EXPECT_EQ(recording.gap, 6);
    EXPECT_EQ(recording.shape.fill, empty.shape.fill);
    EXPECT_EQ(recording.shape.stroke, (StrokeLook{Color::systemRed().opacity(0.7), 0.8 * 1.5}));

    // The key goes through the fake monitor directly. It is written as "Ctrl+K" and ends
    // recording, returning the shape to its resting look.
    f.monitor.press(KeyDown{40, flags::control, "k"});
    const KeybindingRecorderLook recorded = f.recorder->look();
    EXPECT_EQ(recorded.text.text, "Ctrl+K");
    EXPECT_EQ(recorded.text.font.design, FontDesign::monospaced);
    EXPECT_EQ(recorded.text.color, Color::primary());
    EXPECT_EQ(recorded.shape, empty.shape);
    // The field takes the natural size of what it shows.
    EXPECT_NE(f.recorder->sizeHint().width(), emptySize.width());
    EXPECT_EQ(recorded.paddingH, 10);
    EXPECT_EQ(recorded.paddingV, 6);
}

// The application monitor against real Qt key events: a shortcut on the same keys must not
// run while recording, and must run again afterwards.
TEST(KeybindingRecorder, ApplicationShortcutsWaitWhileRecording) {
    platform::VirtualMainLoop loop;
    // The real application monitor, whose isFiltering shows whether its filter is in place.
    ApplicationKeyMonitor monitor;
    WriteLog<std::string> text;
    FormWindow window;
    auto* edit = window.add(new QLineEdit);
    auto* recorder = window.add(new KeybindingRecorder(text.binding(), monitor, loop));
    int fired = 0;
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), &window.root);
    QObject::connect(shortcut, &QShortcut::activated, [&] { ++fired; });
    window.activate();
    // Focus sits on the edit, to show that recording never moves it.
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());

    QTest::mouseClick(recorder, Qt::LeftButton);
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_TRUE(edit->hasFocus()) << "the field never takes focus";
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_EQ(edit->text(), "a") << "a key without a modifier reaches the focus widget";
    int plainFired = 0;
    auto* plain = new QShortcut(QKeySequence(Qt::Key_F5), &window.root);
    QObject::connect(plain, &QShortcut::activated, [&] { ++plainFired; });
    // F5 carries no modifier, so it passes the filter and reaches its shortcut while recording
    // goes on.
    QTest::keyClick(edit, Qt::Key_F5);
    EXPECT_EQ(plainFired, 1) << "and a shortcut without a modifier runs as usual";
    EXPECT_TRUE(recorder->isRecording());
    QTest::keyClick(edit, Qt::Key_B);
    EXPECT_EQ(edit->text(), "ab");
    // In a QLineEdit, Ctrl+K deletes to the end of the line. With the cursor at 0 it would clear
    // "ab", so the unchanged text shows the key never arrived.
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(edit->text(), "ab") << "the recorded key reaches no widget either";
    EXPECT_EQ(text.writes, std::vector<std::string>{"Ctrl+K"});
    // Writing the shortcut ends recording and takes the filter down.
    EXPECT_FALSE(monitor.isFiltering());
    // The same keys now reach the shortcut.
    QTest::keyClick(edit, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(fired, 1);

    // Modifier presses alone are not key-downs; Escape cancels through the same road.
    QTest::mouseClick(recorder, Qt::LeftButton);
    // A modifier pressed alone produces no key-down for the recorder, so recording goes on.
    QTest::keyPress(edit, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(recorder->isRecording());
    // Escape cancels even with Meta held, and the log keeps its single write.
    QTest::keyClick(edit, Qt::Key_Escape, Qt::MetaModifier);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(text.writes.size(), 1u);

    // Destroyed mid-recording, it leaves no filter: the shortcut runs again.
    QTest::mouseClick(recorder, Qt::LeftButton);
    ASSERT_TRUE(monitor.isFiltering());
    // Deleting the field mid-recording takes the filter down, so Ctrl+K reaches the shortcut
    // again.
    delete recorder;
    EXPECT_FALSE(monitor.isFiltering());
    QTest::keyClick(edit, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(fired, 2);
    // No time-out is left on the loop after the deletion.
    EXPECT_EQ(loop.pendingCount(), 0u);
}
