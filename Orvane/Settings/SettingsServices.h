#pragma once

// What the settings screens reach beyond the model: the one toast queue, the file panels, the
// profile files, the clipboard, the running applications, the windowing system, the
// application's and the system's descriptions, and the window router. Made by the application
// shell and passed inward.

#include "ComponentKit/Feedback/ToastManager.h"
#include "ComponentKit/Windows/WindowModifiers.h"
#include "Orvane/Application/OrvaneAppModel.h"
#include "Orvane/Settings/BundleInfo.h"
#include "Orvane/Settings/Clipboard.h"
#include "Orvane/Settings/FileDialogs.h"
#include "Orvane/Settings/ProfileTransfer.h"
#include "Platform/Workspace.h"

#include <functional>
#include <string>

namespace orvane::settings {

// The host's part; everything must outlive the screens.
struct SettingsHost {
    componentkit::ToastManager& toasts;
    FileDialogs& fileDialogs;
    ProfileFiles& profileFiles;
    Clipboard& clipboard;
    // Whose applications the exclusion sheet offers.
    const platform::Workspace& workspace;
    componentkit::WindowLocator& windows;
    BundleInfo bundle;
    SystemInfo system;
};

struct SettingsServices {
    OrvaneAppModel& model;
    SettingsHost host;
    // Opens (or raises) the window of a scene; the application is not brought to the front.
    std::function<void(const std::string& sceneID)> openWindow;
};

inline constexpr const char* kOnboardingSceneID = "onboarding";

// A fresh onboarding session first, so that the flow starts over, then its window.
void openOnboarding(const SettingsServices& services);

}  // namespace orvane::settings
