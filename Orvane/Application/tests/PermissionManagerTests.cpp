/*
 * Checks how the permission manager turns probes of the simulated trust object into observable
 * flags. A virtual main loop lets the tests step through the one-second re-read after a request
 * exactly. The fixture subscribes to both flags at construction and counts each notification, so a
 * test can assert that observers hear only real changes. Trust, workspace and loop are declared
 * before the manager, so they are built before it and destroyed after it.
 */
#include "Orvane/Application/PermissionManager.h"

#include "Platform/VirtualMainLoop.h"

#include <gtest/gtest.h>

using namespace orvane;
using namespace std::chrono_literals;

namespace {

struct PermissionFixture : ::testing::Test {
    platform::SimulatedAccessTrust trust;
    platform::SimulatedWorkspace workspace;
    platform::VirtualMainLoop loop;
    PermissionManager manager{trust, workspace, loop};
    int accessibilityNotices = 0;
    int inputNotices = 0;
    // The subscriptions are members so the observers stay attached for the whole test. They come
    // after the counters in declaration order, so the counters already exist when a notice
    // arrives.
    Subscription a = manager.hasAccessibility().observe([this](bool) { ++accessibilityNotices; });
    Subscription b = manager.hasInputMonitoring().observe([this](bool) { ++inputNotices; });
};

}  // namespace

TEST_F(PermissionFixture, FlagsNotifyOnlyWhenTheyChange) {
    EXPECT_FALSE(manager.hasAccessibility().get());
    manager.refresh();
    EXPECT_EQ(accessibilityNotices + inputNotices, 0) << "unchanged permissions notify nobody";

    // Only the keyboard-readable probe changes here. So only the input-monitoring flag flips from
    // false to true and notifies, once; the next refresh finds nothing new.
    trust.keyboardReadable = true;
    manager.refresh();
    EXPECT_TRUE(manager.hasInputMonitoring().get());
    EXPECT_EQ(inputNotices, 1);
    EXPECT_EQ(accessibilityNotices, 0);
    manager.refresh();
    EXPECT_EQ(inputNotices, 1);
}

TEST_F(PermissionFixture, RequestPromptsAndReReadsOneSecondLaterOnly) {
    trust.postingTrusted = true;
    manager.requestAccessibility();
    EXPECT_EQ(trust.prompts, 1);
    EXPECT_FALSE(manager.hasAccessibility().get()) << "the request never sets a flag by itself";
    // At 999 ms the re-read scheduled by the request has not run; the further 1 ms reaches exactly
    // one second and runs it.
    loop.advanceBy(999ms);
    EXPECT_FALSE(manager.hasAccessibility().get());
    loop.advanceBy(1ms);
    EXPECT_TRUE(manager.hasAccessibility().get());
}

TEST_F(PermissionFixture, WithoutASystemPromptTheStandInShowsUntilPostingIsAllowed) {
    int shown = 0;
    manager.setPromptStandIn([&shown] { ++shown; });
    manager.requestAccessibility();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(trust.prompts, 1);
    EXPECT_FALSE(manager.hasAccessibility().get()) << "the request never sets a flag by itself";
    trust.postingTrusted = true;
    manager.requestAccessibility();
    EXPECT_EQ(shown, 1) << "no prompt once posting is allowed";
    loop.advanceBy(1s);
    EXPECT_TRUE(manager.hasAccessibility().get());
}

TEST_F(PermissionFixture, EachDelayedRefreshReadsOnceAndReportsCompletion) {
    bool done = false;
    manager.requestAccessibility();
    manager.refreshAfterDelay([&] { done = true; });
    loop.advanceBy(1s);
    EXPECT_TRUE(done);
    // Two probes: one from the re-read the request scheduled and one from the explicit delayed
    // refresh, both due at one second. Neither leaves work queued afterwards.
    EXPECT_EQ(trust.keyboardProbes, 2);
    EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST(PermissionManager, PendingReReadsDieWithTheManager) {
    platform::SimulatedAccessTrust trust;
    platform::SimulatedWorkspace workspace;
    platform::VirtualMainLoop loop;
    {
        PermissionManager manager{trust, workspace, loop};
        manager.requestAccessibility();
    }
    // The manager left scope before the loop advanced, so its scheduled re-read had to be dropped
    // with it rather than run against a destroyed manager.
    loop.advanceBy(2s);
    EXPECT_EQ(trust.keyboardProbes, 0);
}

TEST_F(PermissionFixture, SettingsPanesOpenTheirAddresses) {
    manager.openAccessibilitySettings();
    manager.openInputMonitoringSettings();
    EXPECT_EQ(workspace.openedAddresses,
              (std::vector<std::string>{"x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility",
                                        "x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent"}));
}
