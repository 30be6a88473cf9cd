#pragma once

// The General tab: the master switch with a badge while another remapper runs, the global
// toggle shortcut, the two permissions, launch at login with its most recent error, and a way
// back into onboarding. Every edit goes to the model at once; the tab keeps only the error of
// a shortcut the model refused, until the next shortcut is stored or cleared.

#include "ComponentKit/Binding.h"
#include "ComponentKit/Buttons/Button.h"
#include "ComponentKit/Forms/ControlToggle.h"
#include "HotkeyKit/Hotkey.h"
#include "HotkeyKit/Views/HotkeyRecorder.h"
#include "Orvane/Settings/SettingsServices.h"
#include "SettingsKitUI/SettingsStatusBadge.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QHBoxLayout;

namespace orvane::settings {

inline constexpr const char* kGrantedText = "Granted";
inline constexpr const char* kNotGrantedText = "Not Granted";

// The permission badge: green "Granted" when held, orange "Not Granted" otherwise.
struct PermissionBadge {
    std::string text;
    componentkit::Color tint;
    friend bool operator==(const PermissionBadge&, const PermissionBadge&) = default;
};
PermissionBadge permissionBadge(bool granted);

class GeneralTab final : public QWidget {
    Q_OBJECT

public:
    explicit GeneralTab(const SettingsServices& services, QWidget* parent = nullptr);

    // Write, sync, persist; an equal value too.
    componentkit::Binding<bool> remapperEnabledBinding();
    // The stored shortcut; a write the model refuses stores nothing and shows its error.
    componentkit::Binding<std::optional<hotkeykit::Hotkey>> toggleHotkeyBinding();
    // On while the service reports the application as enabled.
    componentkit::Binding<bool> launchAtLoginBinding();
    void clearToggleHotkey();
    void setLaunchAtLogin(bool enabled);
    void openOnboarding();

    // Reads the model again now; model changes otherwise redraw on the next loop turn.
    void redraw();

    componentkit::ControlToggle* masterSwitch() const { return master_; }
    // The "… Detected" badge, or null while no conflicting remapper runs.
    settingskitui::SettingsStatusBadge* conflictBadge() const { return conflictBadge_; }
    hotkeykit::HotkeyRecorder* recorder() const { return recorder_; }
    componentkit::Button* clearButton() const { return clear_; }
    // The model's reason for refusing the last recorded shortcut, shown under the recorder.
    QLabel* shortcutErrorLabel() const { return shortcutError_; }
    QWidget* shortcutErrorRow() const { return shortcutErrorRow_; }
    settingskitui::SettingsStatusBadge* accessibilityBadge() const { return accessibilityBadge_; }
    settingskitui::SettingsStatusBadge* inputMonitoringBadge() const { return inputMonitoringBadge_; }
    componentkit::ControlToggle* launchAtLoginSwitch() const { return launchAtLogin_; }
    // The "Launch at Login Error" row; shown only while the model holds an error.
    QWidget* launchAtLoginErrorRow() const { return launchErrorRow_; }
    QLabel* launchAtLoginErrorLabel() const { return launchError_; }
    componentkit::Button* onboardingButton() const { return onboarding_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void scheduleRedraw();
    void makeRecorder();
    // Puts a badge of `text` and `tint` into `holder`'s layout, replacing what was there.
    settingskitui::SettingsStatusBadge* placeBadge(QWidget* holder, settingskitui::SettingsStatusBadge* current,
                                                  const std::string& text, const componentkit::Color& tint);

    SettingsServices services_;
    OrvaneAppModel& model_;
    std::optional<std::string> refusedShortcut_;

    componentkit::ControlToggle* master_ = nullptr;
    QWidget* conflictHolder_ = nullptr;
    settingskitui::SettingsStatusBadge* conflictBadge_ = nullptr;
    QHBoxLayout* shortcutStack_ = nullptr;
    QPointer<hotkeykit::HotkeyRecorder> recorder_;
    componentkit::Button* clear_ = nullptr;
    QWidget* shortcutErrorDivider_ = nullptr;
    QWidget* shortcutErrorRow_ = nullptr;
    QLabel* shortcutError_ = nullptr;
    QWidget* accessibilityHolder_ = nullptr;
    settingskitui::SettingsStatusBadge* accessibilityBadge_ = nullptr;
    QWidget* inputMonitoringHolder_ = nullptr;
    settingskitui::SettingsStatusBadge* inputMonitoringBadge_ = nullptr;
    componentkit::ControlToggle* launchAtLogin_ = nullptr;
    QWidget* launchErrorDivider_ = nullptr;
    QWidget* launchErrorRow_ = nullptr;
    QLabel* launchError_ = nullptr;
    componentkit::Button* onboarding_ = nullptr;

    std::vector<Subscription> subscriptions_;
    bool redrawPending_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvane::settings
