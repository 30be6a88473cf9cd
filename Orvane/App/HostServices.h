#pragma once

// The Linux implementations of every service the model needs, owned together for the life of
// the application.

#include "ComponentKit/Feedback/ToastManager.h"
#include "ComponentKit/QtSystemAppearance.h"
#include "ComponentKit/Windows/QtWindowSystem.h"
#include "Orvane/Application/OrvaneAppModel.h"
#include "Orvane/Application/QtMainLoop.h"
#include "Orvane/App/UpdateWindow.h"
#include "Orvane/Application/UpdateManager.h"
#include "Orvane/Settings/Clipboard.h"
#include "Orvane/Settings/FileDialogs.h"
#include "Orvane/Settings/ProfileTransfer.h"
#include "Orvane/Settings/SettingsServices.h"
#include "Platform/AccessTrust.h"
#include "Platform/Defaults.h"
#include "Platform/DesktopFrontmost.h"
#include "Orvane/InputService/FallbackHotkeyBinder.h"
#include "Orvane/InputService/InputServiceClient.h"
#include "Orvane/InputService/ServiceConnector.h"
#include "Platform/HostWorkspace.h"
#include "Platform/LoginItems.h"
#include "Platform/SoftwareUpdater.h"

#include <memory>

namespace platform {
class X11Hosts;
}

namespace orvane {

class HostServices {
public:
    static constexpr const char* kDefaultsDomain = "com.plexwyn.Orvane";

    // Needs the Qt application object: the main loop is Qt's.
    HostServices();
    // Drops the process's hotkey manager, which runs on this loop and binder.
    ~HostServices();
    HostServices(const HostServices&) = delete;
    HostServices& operator=(const HostServices&) = delete;

    OrvaneAppServices services();
    platform::MainLoop& loop() { return loop_; }
    platform::SystemAppearance& appearance() { return appearance_; }
    // The one toast queue: handed to every screen that reports and to every toast overlay.
    componentkit::ToastManager& toasts() { return toasts_; }
    // What the settings window needs of the host.
    settings::SettingsHost settingsHost();

private:
    platform::FileDefaults defaults_;
    QtMainLoop loop_;
    // Whether this user could run the input service as a child: can open the devices.
    platform::HostAccessTrust deviceAccess_;
    platform::HostLoginItems loginItems_;
    platform::HostWorkspace workspace_;
    // The frontmost application, and hot keys while the input service is not there; null
    // without an X display.
    std::unique_ptr<platform::X11Hosts> x11_;
    // Where the frontmost application comes from in this session: GNOME Shell's extension,
    // KWin's script, a wlroots window list, or the X server.
    platform::DesktopFrontmost desktopFrontmost_;
    // The keyboards are read, remapped and written by the input service, a process of its own:
    // no stall of this one delays a key. Its client is the engine, the hot-key binder and the
    // two input permissions.
    inputservice::ServiceConnector inputConnector_;
    inputservice::InputServiceClient input_;
    // Hot keys from the service; from the display while the service is not there.
    inputservice::FallbackHotkeyBinder hotkeys_;
    // The updater's own window outlives the updater, which closes it when it goes.
    UpdateWindow updateWindow_;
    // Checks the build's update feed, or, in a build without one, cannot check at all.
    std::unique_ptr<platform::SoftwareUpdater> updater_;
    OrvaneUpdateManager updateManager_;
    componentkit::QtSystemAppearance appearance_;
    componentkit::ToastManager toasts_{loop_};
    componentkit::QtWindowSystem windows_;
    settings::QtFileDialogs fileDialogs_;
    settings::HostProfileFiles profileFiles_;
    settings::QtClipboard clipboard_;
};

}  // namespace orvane
