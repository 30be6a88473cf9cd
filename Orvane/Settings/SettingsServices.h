#pragma once

// What the settings screens reach beyond the model: the one toast queue, the file panels, the
// profile files, the clipboard, the application's and the system's descriptions, and the
// window router's onboarding opener. Made by the application shell and passed inward.

#include "ComponentKit/Feedback/ToastManager.h"
#include "Orvane/Application/OrvaneAppModel.h"
#include "Orvane/Settings/BundleInfo.h"
#include "Orvane/Settings/Clipboard.h"
#include "Orvane/Settings/FileDialogs.h"
#include "Orvane/Settings/ProfileTransfer.h"

#include <functional>

namespace orvane::settings {

struct SettingsServices {
    OrvaneAppModel& model;
    componentkit::ToastManager& toasts;
    FileDialogs& fileDialogs;
    ProfileFiles& profileFiles;
    Clipboard& clipboard;
    BundleInfo bundle;
    SystemInfo system;
    // Sets a fresh onboarding session, then opens the "onboarding" window; the application is
    // not brought to the front.
    std::function<void()> openOnboarding;
};

}  // namespace orvane::settings
