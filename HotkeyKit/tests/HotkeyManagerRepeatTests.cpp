/*
 * Checks the repeat behaviour: the action runs at the press and then on a timer, once per
 * interval, until the release or the end of the registration. The virtual loop moves time, so each
 * count follows from the interval: at 0.25 s, one second adds four runs.
 */
#include "HotkeyManagerFixture.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace hotkeykit;
using namespace hotkeykit::enginetest;
using namespace std::chrono_literals;

namespace {

// The behaviour is passed again at registration, because the plain registration call registers a
// tap whatever the hotkey carries.
struct RepeatTest : ManagerTest {
    const Hotkey repeating{KeyCode::r, kCtrlOptionK.modifiers, HotkeyBehavior::repeat(0.25)};
    static constexpr std::uint32_t kR = 15;

    void registerRepeat(HotkeyManager::Action action) {
        manager.registerHotkey("r", repeating, HotkeyBehavior::repeat(0.25), std::move(action));
    }
    void press() {
        binder.press(kR, kCtrlOptionBits);
        loop.runUntilIdle();
    }
    void release() {
        binder.release(kR, kCtrlOptionBits);
        loop.runUntilIdle();
    }
};

// The press gives one run, and the timer at 0.25, 0.5, 0.75 and 1 s gives four more, five in all.
// After the release another second adds none. triggerCount counts the press once, not each repeat.
TEST_F(RepeatTest, RunsAtThePressAndEveryIntervalUntilTheRelease) {
    registerRepeat(counter());
    press();
    EXPECT_EQ(runs, 1);
    loop.advanceBy(1s);
    EXPECT_EQ(runs, 5);
    release();
    loop.advanceBy(1s);
    EXPECT_EQ(runs, 5);
    EXPECT_EQ(triggerCount("r"), 1);
    EXPECT_EQ(manager.activeRepeatCount(), 0u);
}

// Each round clears the manager first. 500 ms gives the press plus two timer runs, three, and
// whichever way the registration ends, no later run follows.
TEST_F(RepeatTest, EveryWayOfEndingTheRegistrationStopsTheTimer) {
    struct Case {
        const char* name;
        std::function<void(HotkeyManager&)> end;
    };
    for (const auto& c : std::vector<Case>{
             {"unregister", [](HotkeyManager& m) { m.unregister("r"); }},
             {"unregister by hotkey", [this](HotkeyManager& m) { m.unregisterHotkey(repeating); }},
             {"unregister all", [](HotkeyManager& m) { m.unregisterAll(); }},
             {"stop monitoring", [](HotkeyManager& m) { m.stopMonitoring(); }},
         }) {
        SCOPED_TRACE(c.name);
        manager.unregisterAll();
        runs = 0;
        registerRepeat(counter());
        press();
        loop.advanceBy(500ms);
        EXPECT_EQ(runs, 3);
        c.end(manager);
        loop.advanceBy(1s);
        EXPECT_EQ(runs, 3);
        EXPECT_EQ(manager.activeRepeatCount(), 0u);
    }
}

// A pendingCount of zero shows that no timer was queued at all.
TEST_F(RepeatTest, APressThatEndsDuringItsFirstRunStartsNoTimer) {
    registerRepeat([this] {
        ++runs;
        manager.unregister("r");
    });
    press();
    loop.advanceBy(1s);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(manager.activeRepeatCount(), 0u);
    EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST_F(RepeatTest, ANonPositiveIntervalCannotSpinTheLoop) {
    manager.registerHotkey("z", repeating, HotkeyBehavior::repeat(0), counter());
    press();
    loop.advanceBy(1ms);
    EXPECT_EQ(runs, 11);  // the press, then every 0.1 ms
}

// The Fn press and release come as flag changes, not key events. 500 ms gives three runs, and the
// release stops the timer.
TEST_F(RepeatTest, AnFnRepeatIsStoppedByItsRelease) {
    manager.registerHotkey("fn", kFn, HotkeyBehavior::repeat(0.25), counter());
    binder.changeFlags(platform::eventflags::function);
    loop.runUntilIdle();
    loop.advanceBy(500ms);
    binder.changeFlags(0);
    loop.runUntilIdle();
    loop.advanceBy(1s);
    EXPECT_EQ(runs, 3);
}

}  // namespace
