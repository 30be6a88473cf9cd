#pragma once

// The root of the "settings" window: the settings library's view with the four tabs General,
// Rules, Advanced and About in its sidebar, under the Metallic settings theme, with the toast
// overlay on top and "Open Onboarding" in the header area. Each time the window is shown it
// re-reads the permissions and the launch-at-login status, then syncs the engine.

#include "ComponentKit/Buttons/Button.h"
#include "ComponentKit/Feedback/ToastContainer.h"
#include "Orvane/Settings/ProfileTransfer.h"
#include "Orvane/Settings/SettingsServices.h"
#include "SettingsKit/SettingsConfiguration.h"
#include "SettingsKitUI/SettingsView.h"

#include <QSize>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::settings {

enum class OrvaneSettingsTab { general, rules, advanced, about };

inline constexpr std::array<OrvaneSettingsTab, 4> kAllSettingsTabs{
    OrvaneSettingsTab::general, OrvaneSettingsTab::rules, OrvaneSettingsTab::advanced, OrvaneSettingsTab::about};

// "general", "rules", "advanced", "about": also the tab's section id.
std::string_view rawValue(OrvaneSettingsTab tab);
// Exactly one of the four raw values, case-sensitive; none otherwise.
std::optional<OrvaneSettingsTab> settingsTabFromRawValue(std::string_view text);
std::string_view title(OrvaneSettingsTab tab);
// The symbol drawn in the sidebar row and the header.
std::string_view iconName(OrvaneSettingsTab tab);

// A tab as a section of the settings library.
class OrvaneSettingsSection final : public settingskit::SettingsSection {
public:
    explicit OrvaneSettingsSection(OrvaneSettingsTab tab) : tab_(tab) {}
    OrvaneSettingsTab tab() const { return tab_; }
    std::string id() const override { return std::string(rawValue(tab_)); }
    std::string title() const override { return std::string(settings::title(tab_)); }
    std::string icon() const override { return std::string(iconName(tab_)); }

private:
    OrvaneSettingsTab tab_;
};

// The four tabs in order, "Orvane Settings", 800 × 500 and a corner radius of 12. The scene
// sizes the real window (820 × 600); the library's own window opener is not used.
class OrvaneSettingsConfiguration final : public settingskit::SettingsConfiguration {
public:
    settingskit::SettingsSectionList sections() const override;
    std::string windowTitle() const override { return "Orvane Settings"; }
    settingskit::WindowSize initialWindowSize() const override { return {800, 500}; }
    double windowCornerRadius() const override { return 12; }
};

class SettingsWindow final : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize kMinimumSize{760, 520};

    explicit SettingsWindow(SettingsServices services, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    // The tab's content view, or null for a section that is no tab of this window.
    QWidget* tabContent(const settingskit::SettingsSection& section);
    // "Open Onboarding": a fresh onboarding session, then the onboarding window.
    void openOnboarding();
    // What showing the window does: permissions, launch at login, then the engine sync.
    void refreshState();

    settingskitui::SettingsView* view() const { return view_; }
    componentkit::Button* onboardingButton() const { return onboarding_; }
    componentkit::ToastContainer* toastOverlay() const { return toasts_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    SettingsServices services_;
    std::unique_ptr<ProfileTransfer> profiles_;
    Subscription saveFailures_;
    settingskitui::SettingsView* view_ = nullptr;
    componentkit::Button* onboarding_ = nullptr;
    componentkit::ToastContainer* toasts_ = nullptr;
};

}  // namespace orvane::settings
