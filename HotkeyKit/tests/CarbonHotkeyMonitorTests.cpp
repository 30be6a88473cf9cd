/*
 * Tests CarbonEventMonitor against a simulated binder. The monitor converts a hotkey's modifiers
 * to Carbon bits and binds the key under a fresh numeric id. When the binder delivers an event for
 * that id, the monitor reports the bound hotkey and whether it was pressed to the handler given to
 * start. The fixture shares the binder, logger and loop of HotkeyEngineWorld; delivered events
 * queue on the loop and reach the handler only after runUntilIdle. The tests cover id numbering,
 * duplicate keys, repeated start and stop, refused installs, binds and unbinds, unknown ids, two
 * monitors on one binder, and teardown on destruction.
 */
#include "HotkeyKit/CarbonHotkeyMonitor.h"

#include "HotkeyEngineFixture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace hotkeykit;
using platform::SimulatedHotkeyBinder;

namespace {

// One handler callback: the hotkey reported and whether it was a press.
struct Report {
    Hotkey hotkey;
    bool pressed;
};

struct CarbonMonitorTest : ::testing::Test, enginetest::HotkeyEngineWorld {
    CarbonEventMonitor monitor{binder, logger};
    std::vector<Report> reports;

    CarbonEventMonitor::Handler recorder() {
        return [this](const Hotkey& hotkey, bool pressed) { reports.push_back({hotkey, pressed}); };
    }
    // Lists the ids of every bind call in order, refused ones included, unlike bindings(), which
    // lists only live bindings.
    std::vector<std::uint32_t> boundIds() const {
        std::vector<std::uint32_t> ids;
        for (const auto& call : binder.calls())
            if (call.kind == SimulatedHotkeyBinder::Call::Kind::bind) ids.push_back(call.binding.id);
        return ids;
    }
};

const Hotkey kCommandK{KeyCode::k, ModifierSet::command};
const Hotkey kCommandJ{KeyCode::j, ModifierSet::command};
const Hotkey kCommandL{KeyCode::l, ModifierSet::command};

TEST(CarbonModifiers, MapEachModifierAndDropFunction) {
    struct Case {
        ModifierSet modifiers;
        std::uint32_t bits;
    };
    // Function adds no bits, so function plus command gives command's 0x0100 alone and function by
    // itself gives 0. Shift plus command is 0x0300, control plus option is 0x1800, and all four
    // together are their sum, 0x1B00.
    for (const auto& c : std::vector<Case>{
             {ModifierSet::commandShift, 0x0300},
             {{ModifierSet::function, ModifierSet::command}, 0x0100},
             {{ModifierSet::control, ModifierSet::option}, 0x1800},
             {ModifierSet::commandOptionControlShift, 0x1B00},
             {ModifierSet::function, 0},
         }) {
        EXPECT_EQ(carbonModifiers(c.modifiers), c.bits) << c.modifiers.debugDescription();
    }
}

TEST_F(CarbonMonitorTest, BindsTheVirtualKeyCodeWithCarbonModifiersAndReportsEventsWithTheBoundHotkey) {
    monitor.start(recorder());
    Hotkey repeating{KeyCode::k, ModifierSet::commandShift, HotkeyBehavior::repeat(0.5)};
    monitor.registerHotkey(repeating);
    // The first binding uses id 1 and key code 40, the code that is pressed below to reach k, with
    // the shift-command bits 0x0300.
    ASSERT_EQ(binder.bindings(), (std::vector<SimulatedHotkeyBinder::Binding>{{1, 1, 40, 0x0300}}));

    binder.press(40, 0x0300);
    binder.release(40, 0x0300);
    // Presses and releases only queue until the loop runs.
    loop.runUntilIdle();

    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[0].pressed);
    EXPECT_FALSE(reports[1].pressed);
    // The report carries the registered hotkey, including its repeat behaviour, which the Carbon
    // bits cannot express.
    EXPECT_EQ(reports[0].hotkey.behavior, HotkeyBehavior::repeat(0.5));
    EXPECT_EQ(record("Carbon hotkey registered")["metadata"],
              (platform::json::Json{{"hotkey", "⇧⌘K"}, {"hotkeyID", "1"}}));
}

TEST_F(CarbonMonitorTest, IdentifiersOnlyGrowAcrossFailuresAndStops) {
    monitor.start(recorder());
    monitor.registerHotkey(kCommandK);
    // Makes the next binds fail with kHotkeyExistsStatus, which surfaces as status -9878 in the
    // thrown error.
    binder.refuseBinds = platform::kHotkeyExistsStatus;
    try {
        monitor.registerHotkey(kCommandJ);
        FAIL() << "bind should be refused";
    } catch (const EventMonitorError& error) {
        EXPECT_EQ(error, EventMonitorError::failedToRegisterHotkey(-9878));
        EXPECT_EQ(error.errorDescription(), "Failed to register hotkey. Status: -9878");
    }
    EXPECT_FALSE(monitor.isBound(kCommandJ));
    binder.refuseBinds.reset();
    // Stop unbinds K, yet later ids continue from where they left off. The refused bind used id 2,
    // so J and L get 3 and 4, and only those two remain bound.
    monitor.stop();
    monitor.registerHotkey(kCommandJ);
    monitor.registerHotkey(kCommandL);
    EXPECT_EQ(boundIds(), (std::vector<std::uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(binder.bindings().size(), 2u);
}

TEST_F(CarbonMonitorTest, TheSameKeysTwiceBindOnceWhateverTheBehaviour) {
    monitor.registerHotkey(kCommandK);
    // Same key and modifiers with a different behaviour: no second bind call, only a warning.
    monitor.registerHotkey(Hotkey(KeyCode::k, ModifierSet::command, HotkeyBehavior::holdAndRelease()));
    EXPECT_EQ(binder.calls().size(), 1u);
    EXPECT_EQ(record("Carbon hotkey already registered")["level"], "warning");
}

TEST_F(CarbonMonitorTest, ASecondStartKeepsTheFirstHandler) {
    monitor.start(recorder());
    std::vector<Report> second;
    // A second start neither replaces the handler nor installs another one; it is only logged.
    monitor.start([&](const Hotkey& hotkey, bool pressed) { second.push_back({hotkey, pressed}); });
    monitor.registerHotkey(kCommandK);
    binder.press(40, 0x100);
    loop.runUntilIdle();
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(binder.installedHandlerCount(), 1u);
    EXPECT_TRUE(wrote("CarbonEventMonitor already monitoring"));
}

TEST_F(CarbonMonitorTest, ARefusedInstallThrowsAndALaterStartTriesAgain) {
    // A refused install leaves the monitor not monitoring, so the next start installs again.
    binder.refuseNextInstall = -50;
    EXPECT_THROW(monitor.start(recorder()), EventMonitorError);
    EXPECT_FALSE(monitor.isMonitoring());
    monitor.start(recorder());
    EXPECT_TRUE(monitor.isMonitoring());
}

TEST_F(CarbonMonitorTest, StopUnbindsEverythingRemovesTheHandlerAndIsIdempotent) {
    monitor.start(recorder());
    monitor.registerHotkey(kCommandK);
    monitor.registerHotkey(kCommandJ);
    monitor.stop();
    // Stop is safe to repeat, and it logs "stopped monitoring" on each call, even when nothing is
    // left to undo.
    monitor.stop();
    EXPECT_TRUE(binder.bindings().empty());
    EXPECT_EQ(binder.installedHandlerCount(), 0u);
    EXPECT_FALSE(monitor.isBound(kCommandK));
    auto messages = this->messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "CarbonEventMonitor stopped monitoring"), 2);
}

TEST_F(CarbonMonitorTest, UnknownIdsUnboundHotkeysAndRefusedUnbindsAreOnlyLogged) {
    monitor.start(recorder());
    monitor.registerHotkey(kCommandK);
    // Delivers hotkey id 99, which this monitor never issued, so it is only logged.
    binder.deliver(1, 99, true);
    loop.runUntilIdle();
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(record("Carbon received unknown hotkey ID")["metadata"]["hotkeyID"], "99");

    // J was never registered, so unregistering it is only logged.
    monitor.unregisterHotkey(kCommandJ);
    EXPECT_TRUE(wrote("Carbon hotkey not registered"));

    // A refused unbind is logged with its status, but the monitor still forgets K and logs it as
    // unregistered.
    binder.refuseNextUnbind = -9876;
    monitor.unregisterHotkey(kCommandK);
    EXPECT_EQ(record("Carbon hotkey unregister failed")["metadata"]["status"], "-9876");
    EXPECT_FALSE(monitor.isBound(kCommandK));
    EXPECT_TRUE(wrote("Carbon hotkey unregistered"));
}

TEST_F(CarbonMonitorTest, EventsWithoutAHandlerAreDroppedWithAWarning) {
    monitor.registerHotkey(kCommandK);
    // handleEvent is called directly before any start, so there is no handler and the event is
    // dropped.
    monitor.handleEvent(1, true);
    EXPECT_TRUE(wrote("Carbon has no handler registered"));
}

TEST_F(CarbonMonitorTest, TwoMonitorsOnOneBinderNeverReachEachOthersBindings) {
    CarbonEventMonitor other{binder, logger};
    std::vector<Report> otherReports;
    other.start([&](const Hotkey& hotkey, bool pressed) { otherReports.push_back({hotkey, pressed}); });
    monitor.start(recorder());
    // Both monitors issue id 1, yet a press of K's keys reaches only this monitor, and removing
    // the other's J leaves K bound, with no unknown-id log.
    monitor.registerHotkey(kCommandK);  // id 1 of this monitor
    other.registerHotkey(kCommandJ);    // id 1 of the other

    binder.press(40, 0x100);
    loop.runUntilIdle();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].hotkey, kCommandK);
    EXPECT_TRUE(otherReports.empty());

    other.unregisterHotkey(kCommandJ);
    EXPECT_TRUE(monitor.isBound(kCommandK));
    EXPECT_TRUE(binder.press(40, 0x100));
    loop.runUntilIdle();
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_FALSE(wrote("Carbon received unknown hotkey ID"));
}

TEST_F(CarbonMonitorTest, DestroyingAMonitorUndoesItsBindings) {
    {
        CarbonEventMonitor local{binder, logger};
        local.start(recorder());
        local.registerHotkey(kCommandJ);
        // The press is queued while local is alive; after its destruction, running the loop
        // delivers nothing, and both its binding and its handler are gone.
        binder.press(38, 0x100);  // queued while the monitor still lives
    }
    loop.runUntilIdle();
    EXPECT_TRUE(binder.bindings().empty());
    EXPECT_EQ(binder.installedHandlerCount(), 0u);
    EXPECT_TRUE(reports.empty());
}

}  // namespace
