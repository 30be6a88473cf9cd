#pragma once

// The world a hotkey engine test runs in: a virtual loop, a simulated hot-key service, and a
// logger at trace that captures every record.

#include "HotkeyKit/FnKeyMonitor.h"
#include "HotkeyKit/HotkeyDebugMode.h"
#include "HotkeyKit/HotkeyLogger.h"
#include "Platform/HotkeyBinder.h"
#include "Platform/Json.h"
#include "Platform/UnifiedLog.h"
#include "Platform/VirtualMainLoop.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace hotkeykit::enginetest {

struct HotkeyEngineWorld {
    platform::VirtualMainLoop loop;
    platform::SimulatedHotkeyBinder binder{loop};
    std::shared_ptr<platform::CapturingUnifiedLog> log = std::make_shared<platform::CapturingUnifiedLog>();
    HotkeyLogger logger{log, std::shared_ptr<const platform::Clock>(std::shared_ptr<void>(), &loop.clock()),
                        {true, HotkeyLogLevel::trace}};
    HotkeyDebugMode debugMode{logger};

    // The last Fn state is the process's: every test starts with Fn seen up, as a release
    // seen by any monitor leaves it.
    HotkeyEngineWorld() {
        FnKeyMonitor releaser{loop, binder, logger};
        releaser.start([](bool) {});
        binder.changeFlags(platform::eventflags::function);
        binder.changeFlags(0);
        loop.runUntilIdle();
        releaser.stop();
        log->clear();
    }

    // Every record written, parsed.
    std::vector<platform::json::Json> records() const {
        std::vector<platform::json::Json> result;
        for (const auto& line : log->messages()) result.push_back(platform::json::parse(line));
        return result;
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> result;
        for (const auto& record : records()) result.push_back(record["message"].get<std::string>());
        return result;
    }
    bool wrote(const std::string& message) const {
        auto all = messages();
        return std::find(all.begin(), all.end(), message) != all.end();
    }
    bool wroteStartingWith(const std::string& prefix) const {
        auto all = messages();
        return std::any_of(all.begin(), all.end(), [&](const std::string& m) { return m.starts_with(prefix); });
    }
    // The first record with this message; null when there is none.
    platform::json::Json record(const std::string& message) const {
        for (const auto& record : records())
            if (record["message"] == message) return record;
        return nullptr;
    }
};

}  // namespace hotkeykit::enginetest
