#include "Orvane/App/HostServices.h"

#include "HotkeyKit/HotkeyManager.h"
#include "Orvane/Engine/RemapDebugLogSink.h"
#include "Platform/EventSession.h"
#include "Platform/HidManager.h"
#include "Platform/HotkeyBinder.h"
#include "Platform/ModifierLockService.h"
#include "Platform/ProcessEnvironment.h"
#include "Platform/StandardOutput.h"
#include "Platform/UnifiedLog.h"

namespace orvane {

HostServices::HostServices()
    : defaults_(platform::FileDefaults::pathForDomain(kDefaultsDomain)),
      loop_(platform::SystemClock::shared()),
      loginItems_(platform::HostLoginItems::defaultAutostartDirectory(),
                  platform::HostLoginItems::currentExecutablePath()),
      updater_(defaults_),
      updateManager_(updater_, loop_) {}

HostServices::~HostServices() { hotkeykit::HotkeyManager::resetShared(); }

OrvaneAppServices HostServices::services() {
    auto& loop = loop_;
    return OrvaneAppServices{
        defaults_,
        accessTrust_,
        loginItems_,
        workspace_,
        loop_,
        platform::HostProcessEnvironment::shared(),
        platform::HostStandardOutput::shared(),
        [&loop]() -> hotkeykit::HotkeyManager& {
            // Made on first use, after the model has set the hotkey library's logging
            // environment.
            if (!hotkeykit::HotkeyManager::hasShared()) {
                hotkeykit::HotkeyManager::installShared(
                    std::make_unique<hotkeykit::HotkeyManager>(loop, platform::HostHotkeyBinder::shared(),
                                                               hotkeykit::HotkeyDebugMode::shared()));
            }
            return hotkeykit::HotkeyManager::shared();
        },
        updateManager_,
        RemapEngineServices{loop_, platform::HostEventSession::shared(), platform::HostHidService::shared(),
                            platform::HostModifierLockService::shared(), workspace_,
                            platform::StderrUnifiedLog::shared(), RemapDebugLogSink::shared()},
    };
}

}  // namespace orvane
