/*
 * Tests the manager's debug snapshot and the test helpers. `debugInfo` gathers the registration
 * count, identifier-to-hotkey map, monitoring and permission flags, and an optional last error.
 * `encodeDebugInfo` writes these as JSON in a fixed key order and omits `lastError` when absent;
 * `decodeDebugInfo` reads them back, accepts a null `lastError`, and throws `keyNotFound` for a
 * missing required key. The helper tests cover simulated triggers, resetting the debug
 * configuration, the deferred clearing of the shared manager, and synthetic key events.
 */
#include "HotkeyKit/HotkeyDebugSnapshot.h"
#include "HotkeyKit/HotkeyTestHelpers.h"
#include "HotkeyManagerFixture.h"

#include <gtest/gtest.h>

using namespace hotkeykit;
using namespace hotkeykit::enginetest;
namespace json = platform::json;

namespace {

TEST_F(ManagerTest, TheSnapshotOfAnEmptyManagerHasNoLastError) {
    auto info = manager.debugInfo();
    // With no last error recorded, the key is left out of the encoding.
    EXPECT_EQ(json::dump(encodeDebugInfo(info)),
              R"({"registeredShortcutsCount":0,"registeredShortcuts":{},"isMonitoring":false,)"
              R"("hasAccessibilityPermissions":true})");
}

TEST_F(ManagerTest, TheSnapshotListsIdentifiersWithTheirHotkeysAndReadsBack) {
    // Registering starts monitoring, which is why the snapshot below reports `isMonitoring` as
    // true.
    manager.registerHotkey("orvane.toggle.enabled", kCtrlOptionK, counter());
    manager.registerHotkey("r", Hotkey(KeyCode::r, ModifierSet::commandShift, HotkeyBehavior::repeat(0.5)),
                           HotkeyBehavior::repeat(0.5), counter());
    auto encoded = encodeDebugInfo(manager.debugInfo());
    EXPECT_EQ(json::dump(encoded),
              R"({"registeredShortcutsCount":2,"registeredShortcuts":{)"
              R"("orvane.toggle.enabled":{"key":40,"modifiers":6,"behavior":{"tap":{}}},)"
              R"("r":{"key":15,"modifiers":9,"behavior":{"repeat":{"interval":0.5}}}},)"
              R"("isMonitoring":true,"hasAccessibilityPermissions":true})");
    // Decoding the encoding gives back a value equal to the live snapshot.
    EXPECT_EQ(decodeDebugInfo(encoded), manager.debugInfo());
}

TEST(DebugInfoDecoding, RequiresTheFirstFourKeysAndAcceptsANullLastError) {
    auto decoded = decodeDebugInfo(json::parse(
        R"({"registeredShortcutsCount":0,"registeredShortcuts":{},"isMonitoring":false,)"
        R"("hasAccessibilityPermissions":false,"lastError":null})"));
    EXPECT_FALSE(decoded.hasAccessibilityPermissions);
    EXPECT_EQ(decoded.lastError, std::nullopt);
    EXPECT_EQ(decodeDebugInfo(json::parse(R"({"registeredShortcutsCount":0,"registeredShortcuts":{},)"
                                          R"("isMonitoring":false,"hasAccessibilityPermissions":true,)"
                                          R"("lastError":"x"})"))
                  .lastError,
              "x");
    try {
        decodeDebugInfo(json::parse(R"({"registeredShortcutsCount":0,"registeredShortcuts":{},"isMonitoring":false})"));
        FAIL() << "a missing key must fail";
    } catch (const json::DecodingError& error) {
        EXPECT_EQ(error.kind(), json::DecodingError::Kind::keyNotFound);
    }
}

TEST_F(ManagerTest, SimulatedTriggerRunsOnlyThePressActionAndIsGated) {
    // Debug mode is enabled so the helper's log lines are written and can be checked.
    debugMode.enable();
    int releases = 0;
    manager.registerHotkey("h", kCtrlOptionK, HotkeyBehavior::holdAndRelease(), counter(), [&] { ++releases; });
    // `simulateTrigger` runs only the press action and counts the trigger; an unregistered hotkey
    // is logged and runs nothing.
    HotkeyTestHelper::simulateTrigger(kCtrlOptionK, manager);
    HotkeyTestHelper::simulateTrigger(kCtrlOptionJ, manager);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(releases, 0);
    EXPECT_EQ(triggerCount("h"), 1);
    EXPECT_TRUE(wrote("Simulating trigger for hotkey: ⌃⌥K"));
    EXPECT_TRUE(wrote("Received event for unregistered hotkey: ⌃⌥J"));
}

TEST_F(ManagerTest, ResettingTheDebugConfigurationLeavesTheLoggerAlone) {
    debugMode.enable();
    // The helper resets the mode only, so the logger keeps the `{true, trace}` that `enable` set.
    HotkeyTestHelper::resetDebugConfiguration(debugMode);
    EXPECT_FALSE(debugMode.current().isEnabled);
    EXPECT_EQ(debugMode.current().minimumLevel, HotkeyLogLevel::debug);
    EXPECT_EQ(logger.configuration(), (HotkeyLoggingConfiguration{true, HotkeyLogLevel::trace}));
}

TEST(HotkeyTestHelper, ClearedSharedManagerClearsOnALaterTurn) {
    HotkeyEngineWorld world;
    // `installShared` takes ownership of the manager.
    HotkeyManager::installShared(std::make_unique<HotkeyManager>(world.loop, world.binder, world.debugMode));
    HotkeyManager::shared().registerHotkey("a", kCtrlOptionK, [] {});

    // The helper returns the shared manager and queues the clearing, so the registration survives
    // until the loop runs.
    auto& cleared = HotkeyTestHelper::clearedSharedManager();
    EXPECT_EQ(&cleared, &HotkeyManager::shared());
    EXPECT_EQ(cleared.registry().count(), 1u);
    world.loop.runUntilIdle();
    EXPECT_EQ(cleared.registry().count(), 0u);
    EXPECT_FALSE(cleared.isMonitoring());

    HotkeyTestHelper::clearedSharedManager();
    HotkeyManager::resetShared();  // the queued clearing must not touch the destroyed manager
    world.loop.runUntilIdle();
}

TEST(HotkeyTestHelper, CreateKeyEventBuildsAKeyDownWithEmptyText) {
    auto event = HotkeyTestHelper::createKeyEvent(40, 0x120000);
    ASSERT_TRUE(event);
    SyntheticKeyEvent expected;
    expected.keyCode = 40;
    expected.modifierFlags = 0x120000;
    // Comparing with a default-built event fixes every field other than key code and flags at its
    // default, including type 10 and empty characters.
    EXPECT_EQ(*event, expected);
    EXPECT_EQ(event->type, 10);
    EXPECT_TRUE(event->characters.empty());
}

}  // namespace
