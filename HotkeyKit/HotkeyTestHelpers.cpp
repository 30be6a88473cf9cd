/*
 * Test helpers that drive a manager directly. simulateTrigger logs and then feeds a single press
 * through handleHotkeyEvent. createKeyEvent sets only the key code and flags. clearedSharedManager
 * queues the reset through postGuarded, so the reset runs on a later loop turn, or not at all if
 * the manager's lifetime has ended.
 */
#include "HotkeyKit/HotkeyTestHelpers.h"

namespace hotkeykit {

void HotkeyTestHelper::simulateTrigger(const Hotkey& hotkey, HotkeyManager& target) {
    target.debugMode().log(HotkeyLogLevel::debug, HotkeyLogCategory::keyEvent, DebugRecordKind::keyEvent,
                           "Simulating trigger for hotkey: " + hotkey.description());
    // Only a press is sent, so a repeat hotkey's timer keeps running until something stops it.
    target.handleHotkeyEvent(hotkey, true);
}

// Always returns a value; the other fields keep their defaults, with the type set to key-down.
std::optional<SyntheticKeyEvent> HotkeyTestHelper::createKeyEvent(std::uint16_t keyCode, std::uint64_t modifierFlags) {
    SyntheticKeyEvent event;
    event.modifierFlags = modifierFlags;
    event.keyCode = keyCode;
    return event;
}

void HotkeyTestHelper::resetDebugConfiguration(HotkeyDebugMode& mode) { mode.resetCurrent(); }

HotkeyManager& HotkeyTestHelper::clearedSharedManager() {
    auto& manager = HotkeyManager::shared();
    // Capturing the reference is enough here, because postGuarded skips the task once the
    // manager's lifetime_ has expired.
    manager.postGuarded([&manager] {
        manager.unregisterAll();
        manager.stopMonitoring();
    });
    return manager;
}

}  // namespace hotkeykit
