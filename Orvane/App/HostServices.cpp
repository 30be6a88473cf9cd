#include "Orvane/App/HostServices.h"

#include "HotkeyKit/HotkeyManager.h"
#include "Orvane/Engine/RemapDebugLogSink.h"
#include "Platform/HotkeyBinder.h"
#include "Platform/ModifierLockService.h"
#include "Platform/ProcessEnvironment.h"
#include "Platform/StandardOutput.h"
#include "Platform/UnifiedLog.h"
#include "Platform/X11Hosts.h"

namespace orvane {

HostServices::HostServices()
    : defaults_(platform::FileDefaults::pathForDomain(kDefaultsDomain), platform::StderrUnifiedLog::shared()),
      loop_(platform::SystemClock::shared()),
      input_(inputKernel_, loop_, platform::EvdevInput::Options{}),
      loginItems_(platform::HostLoginItems::forApplication(ORVANE_BUILD_TREE_PROGRAM, ORVANE_INSTALLED_PROGRAM,
                                                           platform::StderrUnifiedLog::shared())),
      x11_(platform::X11Hosts::open(loop_, workspace_, platform::StderrUnifiedLog::shared(),
                                    platform::HostProcessEnvironment::shared())),
      updater_(defaults_),
      updateManager_(updater_, loop_) {}

HostServices::~HostServices() { hotkeykit::HotkeyManager::resetShared(); }

OrvaneAppServices HostServices::services() {
    auto& loop = loop_;
    platform::HotkeyBinder& hotkeys = x11_ ? x11_->hotkeys() : platform::HostHotkeyBinder::shared();
    platform::ModifierLockService& modifierLocks =
        x11_ ? x11_->modifierLocks() : platform::HostModifierLockService::shared();
    return OrvaneAppServices{
        defaults_,
        accessTrust_,
        loginItems_,
        workspace_,
        loop_,
        platform::HostProcessEnvironment::shared(),
        platform::HostStandardOutput::shared(),
        [&loop, &hotkeys]() -> hotkeykit::HotkeyManager& {
            // Made on first use, after the model has set the hotkey library's logging
            // environment.
            if (!hotkeykit::HotkeyManager::hasShared()) {
                hotkeykit::HotkeyManager::installShared(
                    std::make_unique<hotkeykit::HotkeyManager>(loop, hotkeys, hotkeykit::HotkeyDebugMode::shared()));
            }
            return hotkeykit::HotkeyManager::shared();
        },
        updateManager_,
        RemapEngineServices{loop_, input_, input_,
                            modifierLocks, workspace_,
                            platform::StderrUnifiedLog::shared(), RemapDebugLogSink::shared()},
    };
}

settings::SettingsHost HostServices::settingsHost() {
    settings::BundleInfo bundle{
        .displayName = std::nullopt,
        .name = std::string(settings::kDefaultAppName),
        .shortVersion = std::string(ORVANE_VERSION),
        .buildNumber = std::nullopt,
    };
    return settings::SettingsHost{toasts_, fileDialogs_,          profileFiles_, clipboard_, workspace_,
                                  windows_, std::move(bundle), settings::SystemInfo::host()};
}

}  // namespace orvane
