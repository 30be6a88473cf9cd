#pragma once

// The application model over simulators, with the settings screens' seams as fakes a test
// steers: file panels that answer as told, a clipboard that takes or refuses, a fixed bundle
// and system, and the one toast queue.

#include "ComponentKit/AppTheme.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Feedback/ToastManager.h"
#include "ComponentKit/tests/WindowTestSupport.h"
#include "Orvane/Application/tests/ModelFixture.h"
#include "Orvane/Settings/BundleInfo.h"
#include "Orvane/Settings/Clipboard.h"
#include "Orvane/Settings/FileDialogs.h"
#include "Orvane/Settings/ProfileTransfer.h"
#include "Orvane/Settings/SettingsServices.h"
#include "Platform/Testing/TemporaryFolder.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

namespace orvane::testing {

class FakeFileDialogs final : public settings::FileDialogs {
public:
    std::optional<std::string> chooseSaveLocation(const settings::SaveDialogOptions& options) override {
        saveShown.push_back(options);
        return answer;
    }
    std::optional<std::string> chooseFileToOpen(const settings::OpenDialogOptions& options) override {
        openShown.push_back(options);
        return answer;
    }

    std::optional<std::string> answer;  // none: the user cancels
    std::vector<settings::SaveDialogOptions> saveShown;
    std::vector<settings::OpenDialogOptions> openShown;
};

class FakeClipboard final : public settings::Clipboard {
public:
    bool setText(const std::string& value) override {
        if (!accepts) return false;
        text = value;
        return true;
    }
    bool accepts = true;
    std::string text;
};

struct ShownToast {
    std::string message;
    componentkit::ToastStyle style;
    double duration;
    friend bool operator==(const ShownToast&, const ShownToast&) = default;
    friend std::ostream& operator<<(std::ostream& out, const ShownToast& toast) {
        return out << "{\"" << toast.message << "\", style " << int(toast.style) << ", " << toast.duration << " s}";
    }
};

inline ShownToast successToast(std::string message) {
    return {std::move(message), componentkit::ToastStyle::success, 3.0};
}
inline ShownToast errorToast(std::string message) { return {std::move(message), componentkit::ToastStyle::error, 4.0}; }

class SettingsFixture : public ModelFixture {
protected:
    std::vector<ShownToast> shownToasts() const {
        std::vector<ShownToast> shown;
        for (const auto& toast : toasts.toasts()) shown.push_back({toast.message, toast.style, toast.duration});
        return shown;
    }
    // A scene root as the application gives one: the standard theme above the screen.
    static void theme(QWidget& root) {
        componentkit::EnvScope::on(&root).append(componentkit::writes::appTheme(componentkit::AppTheme::standard()));
    }
    // The wall time of the loop's clock, in Unix seconds.
    void setWallTime(std::int64_t unixSeconds) {
        loop.virtualClock().setWallOrigin(unixSeconds * 1'000'000'000LL);
    }

    // The screens' services over the fakes; each opened window is noted with the onboarding
    // session that was current when it opened.
    settings::SettingsServices services() {
        return settings::SettingsServices{
            *model,
            settings::SettingsHost{toasts, dialogs, files, clipboard, workspace, windows, bundle, system},
            [this](const std::string& id) { openedWindows.push_back({id, model->onboardingSessionID().get()}); }};
    }

    struct OpenedWindow {
        std::string id;
        platform::Uuid sessionAtOpening;
    };

    componentkit::ToastManager toasts{loop};
    componentkit::testing::SimWindowLocator windows;
    std::vector<OpenedWindow> openedWindows;
    FakeFileDialogs dialogs;
    FakeClipboard clipboard;
    settings::HostProfileFiles files;
    testkit::TemporaryFolder folder;
    settings::BundleInfo bundle{.displayName = std::nullopt, .name = "Orvane", .shortVersion = "1.2", .buildNumber = "45"};
    settings::SystemInfo system{"Debian GNU/Linux 12 (bookworm)", "6.1.0-18-amd64"};
};

}  // namespace orvane::testing
