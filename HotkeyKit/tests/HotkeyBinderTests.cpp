/*
 * Tests `SimulatedHotkeyBinder`, an in-memory binder driven by `VirtualMainLoop`. `bind` ties an
 * id to a key and modifier mask, and `press`/`release` look for a matching binding and queue a
 * report for the most recently installed handler. Reports arrive only when the loop runs. Every
 * bind and unbind is recorded with its status, and switches such as `occupy`, `refuseBinds`,
 * `refuseNextInstall` and `refuseFlagsTaps` force failures. The binder also drives flags taps that
 * the service side can disable. `HostHotkeyBinder` is checked to refuse every request when no
 * hotkey service exists.
 */
#include "Platform/HotkeyBinder.h"
#include "Platform/VirtualMainLoop.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace platform;

namespace {

// Defaulted equality lets whole report vectors be compared in one assertion.
struct Report {
    std::uint32_t id;
    bool pressed;
    friend bool operator==(const Report&, const Report&) = default;
};

class SimulatedHotkeyBinderTest : public ::testing::Test {
protected:
    VirtualMainLoop loop;
    SimulatedHotkeyBinder binder{loop};
    std::vector<Report> reports;

    // The handler captures the sink by reference, so the sink must stay alive while reports can
    // still be delivered. The returned token is what `removeHandler` takes.
    HotkeyBinder::HandlerToken install(std::vector<Report>& sink) {
        auto result = binder.installHandler([&sink](std::uint32_t id, bool pressed) { sink.push_back({id, pressed}); });
        EXPECT_EQ(result.status, kHotkeyNoError);
        return result.token;
    }
};

TEST_F(SimulatedHotkeyBinderTest, ReportsPressesAndReleasesOnALaterLoopTurnInOrder) {
    install(reports);
    ASSERT_EQ(binder.bind(7, 40, hotkeymods::control | hotkeymods::option), kHotkeyNoError);

    // `press` returns true only when key and modifiers match a binding, yet the report itself
    // waits for the loop.
    EXPECT_TRUE(binder.press(40, 0x1800));
    EXPECT_TRUE(binder.release(40, 0x1800));
    EXPECT_TRUE(reports.empty());

    loop.runUntilIdle();
    EXPECT_EQ(reports, (std::vector<Report>{{7, true}, {7, false}}));
}

TEST_F(SimulatedHotkeyBinderTest, UnboundCombinationsAndUnboundIdsReportNothing) {
    install(reports);
    binder.bind(1, 40, hotkeymods::command);
    // Shift does not match the Command binding, and after `unbind` the former combination matches
    // nothing either.
    EXPECT_FALSE(binder.press(40, hotkeymods::shift));
    binder.unbind(1);
    EXPECT_FALSE(binder.press(40, hotkeymods::command));
    loop.runUntilIdle();
    EXPECT_TRUE(reports.empty());
}

TEST_F(SimulatedHotkeyBinderTest, RefusesACombinationThatIsTakenAndRecordsEveryCall) {
    // `occupy` marks a combination as taken outside the binder, so binding it returns
    // `kHotkeyExistsStatus`, as does reusing the combination id 2 holds.
    binder.occupy(12, hotkeymods::command);
    EXPECT_EQ(binder.bind(1, 12, hotkeymods::command), kHotkeyExistsStatus);
    EXPECT_EQ(binder.bind(2, 40, hotkeymods::command), kHotkeyNoError);
    EXPECT_EQ(binder.bind(3, 40, hotkeymods::command), kHotkeyExistsStatus);
    // A set `refuseBinds` makes `bind` return that status.
    binder.refuseBinds = -50;
    EXPECT_EQ(binder.bind(4, 41, 0), -50);
    EXPECT_EQ(binder.unbind(2), kHotkeyNoError);

    using Kind = SimulatedHotkeyBinder::Call::Kind;
    // Refused binds are recorded as well, and the unbind record carries the key and mask id 2 was
    // bound with.
    EXPECT_EQ(binder.calls(), (std::vector<SimulatedHotkeyBinder::Call>{
                                  {Kind::bind, {1, 12, 0x100}, kHotkeyExistsStatus},
                                  {Kind::bind, {2, 40, 0x100}, kHotkeyNoError},
                                  {Kind::bind, {3, 40, 0x100}, kHotkeyExistsStatus},
                                  {Kind::bind, {4, 41, 0}, -50},
                                  {Kind::unbind, {2, 40, 0x100}, kHotkeyNoError},
                              }));
    // Refused binds were never stored and id 2 was unbound, so nothing remains.
    EXPECT_TRUE(binder.bindings().empty());
}

TEST_F(SimulatedHotkeyBinderTest, TheNewestInstalledHandlerReceivesReportsUntilRemoved) {
    std::vector<Report> older;
    install(older);
    auto newer = install(reports);
    binder.bind(1, 40, 0x100);

    binder.press(40, 0x100);
    loop.runUntilIdle();
    // Removing the newer handler hands later reports to the older one, so each sink sees exactly
    // one press.
    binder.removeHandler(newer);
    binder.press(40, 0x100);
    loop.runUntilIdle();

    EXPECT_EQ(reports, (std::vector<Report>{{1, true}}));
    EXPECT_EQ(older, (std::vector<Report>{{1, true}}));
}

TEST_F(SimulatedHotkeyBinderTest, ARefusedInstallGivesItsStatusAndNoToken) {
    // The refusal applies to one install only; the next one succeeds.
    binder.refuseNextInstall = -108;
    auto refused = binder.installHandler([](std::uint32_t, bool) {});
    EXPECT_EQ(refused.status, -108);
    EXPECT_FALSE(refused.token);
    EXPECT_EQ(binder.installedHandlerCount(), 0u);
    EXPECT_EQ(binder.installHandler([](std::uint32_t, bool) {}).status, kHotkeyNoError);
}

TEST_F(SimulatedHotkeyBinderTest, FlagsTapSeesChangesWhileEnabledAndHearsWhenTheServiceDisablesIt) {
    std::vector<FlagsTapEvent> seen;
    auto tap = binder.createFlagsTap([&](const FlagsTapEvent& event) { seen.push_back(event); });
    ASSERT_TRUE(tap);
    EXPECT_TRUE(tap->isEnabled());

    binder.changeFlags(eventflags::function);
    // Disabling delivers a disabled event with flags 0 and turns the tap off, so it needs
    // `setEnabled(true)` before it sees changes again.
    binder.disableTaps(FlagsTapEvent::Kind::disabledByTimeout);
    binder.changeFlags(0);  // unseen: the tap is off
    loop.runUntilIdle();
    EXPECT_FALSE(tap->isEnabled());

    tap->setEnabled(true);
    binder.changeFlags(eventflags::shift);
    loop.runUntilIdle();

    using Kind = FlagsTapEvent::Kind;
    EXPECT_EQ(seen, (std::vector<FlagsTapEvent>{{Kind::flagsChanged, eventflags::function},
                                                {Kind::disabledByTimeout, 0},
                                                {Kind::flagsChanged, eventflags::shift}}));
}

TEST_F(SimulatedHotkeyBinderTest, ADestroyedTapReceivesNothingQueuedForIt) {
    int calls = 0;
    auto tap = binder.createFlagsTap([&](const FlagsTapEvent&) { ++calls; });
    binder.changeFlags(eventflags::function);
    // Destroying the tap before the loop runs drops the event already queued for it.
    tap.reset();
    loop.runUntilIdle();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(binder.liveTapCount(), 0u);

    binder.refuseFlagsTaps = true;
    EXPECT_EQ(binder.createFlagsTap([](const FlagsTapEvent&) {}), nullptr);
}

TEST(HostHotkeyBinder, RefusesHonestlyWithoutAHotkeyService) {
    // With no hotkey service, installing fails with `kHotkeyServiceUnavailableStatus` and no
    // token, binding fails, and no tap is created.
    HostHotkeyBinder binder;
    auto result = binder.installHandler([](std::uint32_t, bool) {});
    EXPECT_EQ(result.status, kHotkeyServiceUnavailableStatus);
    EXPECT_FALSE(result.token);
    EXPECT_NE(binder.bind(1, 40, 0x1800), kHotkeyNoError);
    EXPECT_EQ(binder.createFlagsTap([](const FlagsTapEvent&) {}), nullptr);
}

}  // namespace
