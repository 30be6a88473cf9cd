#pragma once

// An application model over simulators: every system service is one a test can steer.

#include "HotkeyKit/HotkeyDebugMode.h"
#include "HotkeyKit/HotkeyLogger.h"
#include "HotkeyKit/HotkeyManager.h"
#include "Orvane/Application/OrvaneAppModel.h"
#include "Platform/AccessTrust.h"
#include "Platform/EventSession.h"
#include "Platform/HidManager.h"
#include "Platform/HotkeyBinder.h"
#include "Platform/LoginItems.h"
#include "Platform/ModifierLockService.h"
#include "Platform/ProcessEnvironment.h"
#include "Platform/SoftwareUpdater.h"
#include "Platform/StandardOutput.h"
#include "Platform/Testing/TemporaryFolder.h"
#include "Platform/UnifiedLog.h"
#include "Platform/VirtualMainLoop.h"
#include "Platform/Workspace.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvane::testing {

class ModelFixture : public ::testing::Test {
protected:
    ~ModelFixture() override {
        model.reset();
        debugSink.reset();
    }

    void grantPermissions() {
        trust.postingTrusted = true;
        trust.keyboardReadable = true;
    }

    OrvaneAppModel& launch() {
        model = std::make_unique<OrvaneAppModel>(OrvaneAppServices{
            defaults, trust, loginItems, workspace, loop, environment, output,
            [this]() -> hotkeykit::HotkeyManager& { return hotkeys; }, updates,
            localEngine(RemapEngineServices{loop, session, hid, locks, workspace, engineLog, *debugSink}),
            &desktopFrontmost});
        return *model;
    }
    // Launch, and let the queued toggle-hotkey registration run.
    OrvaneAppModel& launchAndSettle() {
        launch();
        loop.runUntilIdle();
        return *model;
    }
    std::string storedJSON() { return defaults.string("remapConfigurationJSON").value_or(""); }

    // The hotkey library's process-wide logger and debug mode are captured for the fixture's
    // whole life, so nothing a test switches on leaks into the next or onto the console.
    struct HotkeyLoggingGuard {
        explicit HotkeyLoggingGuard(std::shared_ptr<platform::UnifiedLog> log) {
            hotkeykit::HotkeyLogger::resetShared(
                hotkeykit::HotkeyLogger(std::move(log), std::make_shared<platform::VirtualClock>(), {}));
            hotkeykit::HotkeyDebugMode::shared().resetCurrent();
        }
        ~HotkeyLoggingGuard() {
            hotkeykit::HotkeyDebugMode::shared().resetCurrent();
            hotkeykit::HotkeyLogger::resetShared();
        }
    };

    platform::SimulatedDesktopFrontmostStatus desktopFrontmost;
    std::shared_ptr<platform::CapturingUnifiedLog> hotkeyLog = std::make_shared<platform::CapturingUnifiedLog>();
    HotkeyLoggingGuard hotkeyLogging{hotkeyLog};
    testkit::TemporaryFolder stateHome;
    platform::VirtualMainLoop loop;
    platform::MemoryDefaults defaults;
    platform::SimulatedAccessTrust trust;
    platform::SimulatedLoginItems loginItems;
    platform::SimulatedWorkspace workspace;
    platform::SimulatedProcessEnvironment environment{{{"XDG_STATE_HOME", stateHome.path()}}};
    platform::CapturingStandardOutput output;
    platform::SimulatedHotkeyBinder binder{loop};
    hotkeykit::HotkeyManager hotkeys{loop, binder, hotkeykit::HotkeyDebugMode::shared()};
    platform::SimulatedSoftwareUpdater updater;
    OrvaneUpdateManager updates{updater, loop};
    platform::SimulatedEventSession session{loop};
    platform::SimulatedHidService hid{loop};
    platform::SimulatedModifierLockService locks;
    platform::CapturingUnifiedLog engineLog;
    // A clock of its own: the sink's worker reads it while the test thread moves the loop's.
    platform::VirtualClock debugSinkClock;
    std::unique_ptr<RemapDebugLogSink> debugSink = std::make_unique<RemapDebugLogSink>(environment, debugSinkClock);
    std::unique_ptr<OrvaneAppModel> model;
};

}  // namespace orvane::testing
