#include "Orvane/App/HostServices.h"

#include "Orvane/App/BuildTree.h"

#include "HotkeyKit/HotkeyManager.h"
#include "Orvane/App/UpdateBuildSettings.h"
#include "Orvane/Application/Updates/FeedSoftwareUpdater.h"
#include "Orvane/Engine/RemapDebugLogSink.h"
#include "Orvane/InputService/ServiceProgram.h"
#include "Platform/HotkeyBinder.h"
#include "Platform/LocalService.h"
#include "Platform/ProcessEnvironment.h"
#include "Platform/StandardOutput.h"
#include "Platform/UnifiedLog.h"
#include "Platform/X11Hosts.h"

#include <QDir>
#include <QStandardPaths>

#include <string>

namespace orvane {

namespace {

std::unique_ptr<platform::SoftwareUpdater> makeUpdater(platform::Defaults& defaults, platform::Workspace& workspace,
                                                       UpdateUserDriver& window) {
    if (std::string_view(ORVANE_UPDATE_FEED_URL).empty()) {
        return std::make_unique<platform::UnconfiguredSoftwareUpdater>(defaults);
    }
    FeedUpdaterOptions options;
    options.currentVersion = ORVANE_VERSION;
    options.publicKeyBase64 = ORVANE_UPDATE_PUBLIC_KEY;
    options.downloadDirectory =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)).filePath("Orvane/Updates");
    return std::make_unique<FeedSoftwareUpdater>(std::move(options), defaults, workspace, window);
}

}  // namespace

HostServices::HostServices()
    : defaults_(platform::FileDefaults::pathForDomain(kDefaultsDomain), platform::StderrUnifiedLog::shared()),
      loop_(platform::SystemClock::shared()),
      loginItems_(platform::HostLoginItems::forApplication(buildTreeProgram(), ORVANE_INSTALLED_PROGRAM,
                                                           platform::StderrUnifiedLog::shared())),
      x11_(platform::X11Hosts::open(loop_, workspace_, platform::StderrUnifiedLog::shared(),
                                    platform::HostProcessEnvironment::shared())),
      desktopFrontmost_(loop_, workspace_, x11_ ? &x11_->frontmost() : nullptr, platform::StderrUnifiedLog::shared(),
                        platform::HostProcessEnvironment::shared()),
      inputConnector_(inputservice::ServiceConnector::Options{
          inputservice::kSocketPath,
          platform::firstExecutable(inputservice::ServiceConnector::childProgramCandidates(
              platform::HostProcessEnvironment::shared(), platform::HostLoginItems::currentExecutablePath())),
          {},
          [this] { return deviceAccess_.canReadKeyboardDevices() && deviceAccess_.isTrustedToPostEvents(); }}),
      input_(loop_, [this] { return inputConnector_.connect(); }, workspace_, platform::StderrUnifiedLog::shared(),
             // The lines the user switched on, about their own typing, into their private file.
             [](std::string line) { RemapDebugLogSink::shared().write(std::move(line)); },
             inputservice::InputServiceClient::Options{}),
      hotkeys_(input_, x11_ ? x11_->hotkeys() : platform::HostHotkeyBinder::shared()),
      updater_(makeUpdater(defaults_, workspace_, updateWindow_)),
      updateManager_(*updater_, loop_, ORVANE_UPDATE_FEED_URL) {
    // Without an X display the layout is unknown: Right Alt is taken for AltGr, which keeps an
    // Alt hot key from firing on AltGr's characters.
    input_.setRightAltIsAlt(x11_ && x11_->display().rightAltIsAlt());
    // A key typed right after a focus change is judged by the new application.
    input_.followFrontmost(desktopFrontmost_);
    input_.connect();
}

HostServices::~HostServices() { hotkeykit::HotkeyManager::resetShared(); }

OrvaneAppServices HostServices::services() {
    auto& loop = loop_;
    // Hot keys come from the service, which reads every keyboard: they work under Wayland and
    // on the console as well as in X11 windows.
    platform::HotkeyBinder& hotkeys = hotkeys_;
    return OrvaneAppServices{
        defaults_,
        input_,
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
        [this] { return std::make_unique<RemapEngineControlReference>(input_); },
        &desktopFrontmost_,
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
