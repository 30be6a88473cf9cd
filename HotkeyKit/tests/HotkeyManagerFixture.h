/*
 * Shared setup for HotkeyManager tests: a delegate that records failures and conflicts, a fixture
 * that builds a manager over the engine world, and the hotkeys and modifier bits the tests press.
 */
#pragma once

#include "HotkeyKit/HotkeyError.h"
#include "HotkeyKit/HotkeyManager.h"
#include "HotkeyEngineFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace hotkeykit::enginetest {

// Failures and conflicts collect in arrival order. journal is set only by tests that check when a
// conflict arrives.
struct RecordingDelegate : HotkeyManagerDelegate {
    std::vector<EventMonitorError> failures;
    std::vector<HotkeyConflict> conflicts;
    std::vector<std::string>* journal = nullptr;

    void hotkeyManagerDidFailWithError(HotkeyManager&, const EventMonitorError& error) override {
        failures.push_back(error);
    }
    void hotkeyManagerDidDetectConflict(HotkeyManager& manager, const HotkeyConflict& conflict) override {
        conflicts.push_back(conflict);
        // Conflicts are told after the binding: the hotkey is registered by now.
        if (journal) journal->push_back(manager.isRegistered(conflict.hotkey) ? "conflict after bind" : "too early");
    }
};

// HotkeyEngineWorld is a base class, so its loop, binder and debug mode are built before the
// manager member that takes them.
struct ManagerTest : ::testing::Test, HotkeyEngineWorld {
    HotkeyManager manager{loop, binder, debugMode};
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    int runs = 0;

    ManagerTest() { manager.setDelegate(delegate); }

    HotkeyManager::Action counter() {
        return [this] { ++runs; };
    }
    // -1 means no registration exists, which tells a dropped hotkey apart from one that was never
    // triggered.
    std::int64_t triggerCount(const std::string& identifier) const {
        auto registration = manager.registry().registration(HotkeyIdentifier(identifier));
        return registration ? registration->metadata.triggerCount : -1;
    }
    // Runs `attempt` and returns the HotkeyError it throws.
    static HotkeyError thrown(const std::function<void()>& attempt) {
        try {
            attempt();
        } catch (const HotkeyError& error) {
            return error;
        }
        // After recording the failure it returns platformNotSupported, so the caller's kind and
        // text checks still run and fail against it.
        ADD_FAILURE() << "no HotkeyError was thrown";
        return HotkeyError::platformNotSupported();
    }
};

inline const Hotkey kCtrlOptionK{KeyCode::k, {ModifierSet::control, ModifierSet::option}};
inline const Hotkey kCtrlOptionJ{KeyCode::j, {ModifierSet::control, ModifierSet::option}};
inline const Hotkey kFn{KeyCode::function, ModifierSet::empty};
// The modifier mask the binder sees for control with option, as the binding checks for
// kCtrlOptionK show.
inline constexpr std::uint32_t kCtrlOptionBits = 0x1800;

}  // namespace hotkeykit::enginetest
