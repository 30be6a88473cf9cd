/*
 * Drives the simulated hotkey binder through a virtual main loop and checks what clients and flag
 * taps hear. A fixture owns one VirtualMainLoop and one SimulatedHotkeyBinder built on it; tests
 * make clients, bind ids to key and modifier pairs, then call press, release or changeFlags, which
 * queue deliveries that reach handlers only when loop.runUntilIdle runs. Binder hooks such as
 * occupy, refuseBinds, refuseNextInstall and refuseFlagsTaps force error statuses, while calls,
 * bindings and the live counts expose its state. The last test checks that the host binder reports
 * a missing service instead of accepting work.
 */
#include "Platform/HotkeyBinder.h"
#include "Platform/VirtualMainLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace platform;

namespace {

// One delivery: the binding id and whether it was a press or a release.
struct Report {
    std::uint32_t id;
    bool pressed;
    friend bool operator==(const Report&, const Report&) = default;
};

class SimulatedHotkeyBinderTest : public ::testing::Test {
protected:
    // Declared before the binder, so it is built first and outlives it.
    VirtualMainLoop loop;
    SimulatedHotkeyBinder binder{loop};

    // A client whose handler writes into `sink`.
    std::unique_ptr<HotkeyClient> client(std::vector<Report>& sink) {
        // The handler keeps a reference to sink, so sink must outlive the returned client.
        auto made = binder.createClient();
        EXPECT_EQ(made->installHandler([&sink](std::uint32_t id, bool pressed) { sink.push_back({id, pressed}); }),
                  kHotkeyNoError);
        return made;
    }
};

TEST_F(SimulatedHotkeyBinderTest, ReportsPressesAndReleasesOnALaterLoopTurnInOrder) {
    std::vector<Report> reports;
    auto only = client(reports);
    ASSERT_EQ(only->bind(7, 40, hotkeymods::control | hotkeymods::option), kHotkeyNoError);

    EXPECT_TRUE(binder.press(40, 0x1800));
    EXPECT_TRUE(binder.release(40, 0x1800));
    EXPECT_FALSE(binder.press(40, hotkeymods::shift));  // not a bound combination
    // Nothing reaches the handler before the loop runs.
    EXPECT_TRUE(reports.empty());

    loop.runUntilIdle();
    EXPECT_EQ(reports, (std::vector<Report>{{7, true}, {7, false}}));
}

TEST_F(SimulatedHotkeyBinderTest, BindingIdsBelongToTheClientThatMadeThem) {
    std::vector<Report> a;
    std::vector<Report> b;
    auto first = client(a);
    auto second = client(b);
    ASSERT_EQ(first->bind(1, 40, hotkeymods::command), kHotkeyNoError);
    ASSERT_EQ(second->bind(1, 38, hotkeymods::command), kHotkeyNoError);  // the same id, another client

    binder.press(40, hotkeymods::command);
    binder.press(38, hotkeymods::command);
    loop.runUntilIdle();
    EXPECT_EQ(a, (std::vector<Report>{{1, true}}));
    EXPECT_EQ(b, (std::vector<Report>{{1, true}}));

    // The second client unbinds its own id 1; the first client's binding stays.
    EXPECT_EQ(second->unbind(1), kHotkeyNoError);
    // A second unbind of the same id finds nothing to remove.
    EXPECT_EQ(second->unbind(1), kHotkeyEventNotHandledStatus);
    // The leading 1 names the first client, whose binding with id 1 remains.
    EXPECT_EQ(binder.bindings(), (std::vector<SimulatedHotkeyBinder::Binding>{{1, 1, 40, hotkeymods::command}}));

    // Removing one client's handler silences only that client.
    first->removeHandler();
    ASSERT_EQ(second->bind(2, 37, hotkeymods::command), kHotkeyNoError);
    // The first client's binding still matches, but with no handler nothing reaches a.
    binder.press(40, hotkeymods::command);
    binder.press(37, hotkeymods::command);
    loop.runUntilIdle();
    EXPECT_EQ(a.size(), 1u);
    EXPECT_EQ(b, (std::vector<Report>{{1, true}, {2, true}}));
}

TEST_F(SimulatedHotkeyBinderTest, RefusesTakenCombinationsAndReusedIdsAndRecordsEveryCall) {
    auto only = binder.createClient();
    binder.occupy(12, hotkeymods::command);
    EXPECT_EQ(only->bind(1, 12, hotkeymods::command), kHotkeyExistsStatus);
    EXPECT_EQ(only->bind(2, 40, hotkeymods::command), kHotkeyNoError);
    // The same combination is refused even under a new id, and line by line an id already in use
    // is refused for another key.
    EXPECT_EQ(only->bind(3, 40, hotkeymods::command), kHotkeyExistsStatus);
    EXPECT_EQ(only->bind(2, 41, hotkeymods::command), kHotkeyExistsStatus);
    // While set, bind returns this status instead of binding.
    binder.refuseBinds = -50;
    EXPECT_EQ(only->bind(4, 41, 0), -50);
    EXPECT_EQ(only->unbind(2), kHotkeyNoError);

    using Kind = SimulatedHotkeyBinder::Call::Kind;
    // Every call is recorded with its result, refused ones included; the unbind record carries the
    // key and modifiers of the binding it removed.
    EXPECT_EQ(binder.calls(), (std::vector<SimulatedHotkeyBinder::Call>{
                                  {Kind::bind, {1, 1, 12, 0x100}, kHotkeyExistsStatus},
                                  {Kind::bind, {1, 2, 40, 0x100}, kHotkeyNoError},
                                  {Kind::bind, {1, 3, 40, 0x100}, kHotkeyExistsStatus},
                                  {Kind::bind, {1, 2, 41, 0x100}, kHotkeyExistsStatus},
                                  {Kind::bind, {1, 4, 41, 0}, -50},
                                  {Kind::unbind, {1, 2, 40, 0x100}, kHotkeyNoError},
                              }));
    EXPECT_TRUE(binder.bindings().empty());
}

TEST_F(SimulatedHotkeyBinderTest, ADestroyedClientLeavesNoBindingAndHearsNothingQueued) {
    std::vector<Report> reports;
    auto only = client(reports);
    only->bind(1, 40, 0x100);
    binder.press(40, 0x100);
    // The client is destroyed after the press was queued but before the loop delivers it.
    only.reset();
    loop.runUntilIdle();
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(binder.bindings().empty());
    EXPECT_EQ(binder.installedHandlerCount(), 0u);
    EXPECT_EQ(binder.liveClientCount(), 0u);
}

TEST_F(SimulatedHotkeyBinderTest, ARefusedInstallLeavesNoHandler) {
    auto only = binder.createClient();
    binder.refuseNextInstall = -108;
    // The refusal applies to one install only, so the next one succeeds.
    EXPECT_EQ(only->installHandler([](std::uint32_t, bool) {}), -108);
    EXPECT_EQ(binder.installedHandlerCount(), 0u);
    EXPECT_EQ(only->installHandler([](std::uint32_t, bool) {}), kHotkeyNoError);
    EXPECT_EQ(binder.installedHandlerCount(), 1u);
}

TEST_F(SimulatedHotkeyBinderTest, FlagsTapSeesChangesWhileEnabledAndHearsWhenTheServiceDisablesIt) {
    std::vector<FlagsTapEvent> seen;
    auto tap = binder.createFlagsTap([&](const FlagsTapEvent& event) { seen.push_back(event); });
    ASSERT_TRUE(tap);
    EXPECT_TRUE(tap->isEnabled());

    binder.changeFlags(eventflags::function);
    // Turns the tap off and queues a disable event that carries zero flags.
    binder.disableTaps(FlagsTapEvent::Kind::disabledByTimeout);
    binder.changeFlags(0);  // unseen: the tap is off
    loop.runUntilIdle();
    EXPECT_FALSE(tap->isEnabled());

    // Enabling again resumes delivery of flag changes.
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
    // The tap is destroyed before the loop delivers the queued change.
    tap.reset();
    loop.runUntilIdle();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(binder.liveTapCount(), 0u);

    binder.refuseFlagsTaps = true;
    // A refused tap comes back as nullptr.
    EXPECT_EQ(binder.createFlagsTap([](const FlagsTapEvent&) {}), nullptr);
}

TEST(HostHotkeyBinder, RefusesHonestlyWithoutAHotkeyService) {
    HostHotkeyBinder binder;
    // A client is still made; the missing service shows up in the statuses of its calls.
    auto client = binder.createClient();
    ASSERT_TRUE(client);
    EXPECT_EQ(client->installHandler([](std::uint32_t, bool) {}), kHotkeyServiceUnavailableStatus);
    EXPECT_NE(client->bind(1, 40, 0x1800), kHotkeyNoError);
    EXPECT_EQ(binder.createFlagsTap([](const FlagsTapEvent&) {}), nullptr);
}

}  // namespace
