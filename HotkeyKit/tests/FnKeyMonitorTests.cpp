/*
 * Tests `FnKeyMonitor` against the simulated binder and virtual loop supplied by the engine
 * fixture. The monitor opens a flags tap through the binder, watches only the function flag, and
 * calls its handler with the new state on a later loop turn. The last Fn state seen is kept in one
 * static place (`lastFnState`). That shared state survives stop and start, and when several
 * monitors run, a change is reported once in total. Further tests cover a repeated start, a
 * refused tap throwing status -1, re-enabling a tap the service disabled, and teardown in the
 * destructor.
 */
#include "HotkeyKit/FnKeyMonitor.h"

#include "HotkeyKit/CarbonHotkeyMonitor.h"
#include "HotkeyEngineFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace hotkeykit;
namespace eventflags = platform::eventflags;
using platform::FlagsTapEvent;

namespace {

// Base classes construct before members, so the loop, binder and logger from `HotkeyEngineWorld`
// exist before `monitor` takes them.
struct FnMonitorTest : ::testing::Test, enginetest::HotkeyEngineWorld {
    FnKeyMonitor monitor{loop, binder, logger};
    std::vector<bool> reports;

    // The handler captures `this`, so it must not outlive the fixture.
    FnKeyMonitor::Handler recorder() {
        return [this](bool pressed) { reports.push_back(pressed); };
    }
};

TEST_F(FnMonitorTest, ReportsEachPressAndReleaseOnceOnALaterTurnAndIgnoresOtherModifiers) {
    monitor.start(recorder());
    // Five flag changes contain only two transitions of the function bit; changes to shift alone
    // are not transitions.
    binder.changeFlags(eventflags::function);
    binder.changeFlags(eventflags::function | eventflags::shift);  // shift while Fn is held
    binder.changeFlags(eventflags::function);
    binder.changeFlags(0);
    binder.changeFlags(eventflags::shift);
    loop.runOne();  // the tap's own turn only
    EXPECT_TRUE(reports.empty());
    loop.runUntilIdle();
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
    // `record` looks up the logged record by message; the press is logged with event "pressed".
    EXPECT_EQ(record("Fn key state changed")["metadata"]["event"], "pressed");
}

TEST_F(FnMonitorTest, ASecondStartKeepsTheFirstHandler) {
    monitor.start(recorder());
    bool secondCalled = false;
    // The second start is refused with a warning and its handler is dropped, leaving one tap.
    monitor.start([&](bool) { secondCalled = true; });
    binder.changeFlags(eventflags::function);
    loop.runUntilIdle();
    EXPECT_EQ(reports, (std::vector<bool>{true}));
    EXPECT_FALSE(secondCalled);
    EXPECT_EQ(binder.liveTapCount(), 1u);
    EXPECT_EQ(record("Fn key monitor already active")["level"], "warning");
}

TEST_F(FnMonitorTest, TheLastStateSurvivesARestart) {
    monitor.start(recorder());
    binder.changeFlags(eventflags::function);
    loop.runUntilIdle();
    monitor.stop();
    binder.changeFlags(0);  // Fn released while stopped: unseen
    loop.runUntilIdle();
    monitor.start(recorder());
    // Any later flag change is compared with the stored held state, so the release that happened
    // while stopped is reported now as false.
    binder.changeFlags(eventflags::shift);
    loop.runUntilIdle();
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
}

TEST_F(FnMonitorTest, MonitorsShareTheLastStateSoOnlyTheFirstToSeeAChangeReportsIt) {
    std::vector<bool> otherReports;
    {
        // The inner scope destroys `other` before the later part of the test runs.
        FnKeyMonitor other{loop, binder, logger};
        other.start([&](bool pressed) { otherReports.push_back(pressed); });
        monitor.start(recorder());
        binder.changeFlags(eventflags::function);
        binder.changeFlags(0);
        loop.runUntilIdle();
        // Which monitor reports depends on the order the taps run, so only the total is checked.
        EXPECT_EQ(reports.size() + otherReports.size(), 2u) << "each change is reported once in all";
        binder.changeFlags(eventflags::function);
        loop.runUntilIdle();
        EXPECT_TRUE(FnKeyMonitor::lastFnState());
    }
    // A monitor made later starts from what the process last saw: Fn held.
    monitor.stop();
    reports.clear();
    otherReports.clear();
    FnKeyMonitor later{loop, binder, logger};
    later.start(recorder());
    // The function bit is still set, matching the stored held state, so only the next change
    // reports false.
    binder.changeFlags(eventflags::function | eventflags::shift);
    binder.changeFlags(0);
    loop.runUntilIdle();
    EXPECT_EQ(reports, (std::vector<bool>{false}));
    EXPECT_FALSE(FnKeyMonitor::lastFnState());
}

TEST_F(FnMonitorTest, AChangeQueuedBeforeAStopStillReachesItsHandler) {
    monitor.start(recorder());
    binder.changeFlags(eventflags::function);
    loop.runOne();  // seen by the tap, handler call queued
    // The stop removes the tap, but the handler call already queued still runs on the next turn.
    monitor.stop();
    loop.runUntilIdle();
    EXPECT_EQ(reports, (std::vector<bool>{true}));
    EXPECT_EQ(binder.liveTapCount(), 0u);
}

TEST_F(FnMonitorTest, ARefusedTapThrowsStatusMinusOneAndLeavesTheMonitorIdle) {
    // With taps refused, `createFlagsTap` returns null, and the monitor turns that into
    // `failedToCreateEventHandler` with status -1.
    binder.refuseFlagsTaps = true;
    try {
        monitor.start(recorder());
        FAIL() << "the tap should be refused";
    } catch (const EventMonitorError& error) {
        EXPECT_EQ(error, EventMonitorError::failedToCreateEventHandler(-1));
        EXPECT_EQ(error.errorDescription(), "Failed to create Carbon event handler. Status: -1");
    }
    EXPECT_FALSE(monitor.isMonitoring());
    // Stopping a monitor that never started writes no stop record.
    monitor.stop();  // silent
    EXPECT_FALSE(wrote("Fn key monitor stopped"));
}

TEST_F(FnMonitorTest, ATapTheServiceDisablesIsEnabledAgain) {
    monitor.start(recorder());
    // A timeout-disabled tap is switched back on, and the reason is logged as "timeout".
    binder.disableTaps(FlagsTapEvent::Kind::disabledByTimeout);
    loop.runUntilIdle();
    EXPECT_EQ(binder.enabledTapCount(), 1u);
    EXPECT_EQ(record("Fn key monitor tap re-enabled")["metadata"]["reason"], "timeout");

    // A tap disabled by user input is re-enabled too, which is why the later Fn press is still
    // reported.
    binder.disableTaps(FlagsTapEvent::Kind::disabledByUserInput);
    loop.runUntilIdle();
    binder.changeFlags(eventflags::function);
    loop.runUntilIdle();
    EXPECT_EQ(reports, (std::vector<bool>{true}));
}

TEST_F(FnMonitorTest, DestroyingARunningMonitorTearsTheTapDown) {
    {
        // Destroying a running monitor stops it, removing the tap and logging the stop.
        FnKeyMonitor local{loop, binder, logger};
        local.start(recorder());
        EXPECT_EQ(binder.liveTapCount(), 1u);
    }
    EXPECT_EQ(binder.liveTapCount(), 0u);
    EXPECT_TRUE(wrote("Fn key monitor stopped"));
}

}  // namespace
