#pragma once

// The About tab: the application's version, a button that copies a plain-text support report,
// and the update settings. While the tab is shown, each new update error of the update manager
// becomes one error toast.

#include "ComponentKit/Accessibility/AccessibleControl.h"
#include "ComponentKit/Binding.h"
#include "ComponentKit/Buttons/Button.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Forms/ControlToggle.h"
#include "ComponentKit/Look.h"
#include "ComponentKit/SpacingScale.h"
#include "ComponentKit/TypographyScale.h"
#include "Orvane/Settings/SettingsServices.h"

#include <QLabel>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

namespace orvane::settings {

inline constexpr const char* kSupportInfoCopied = "Support info copied.";
inline constexpr const char* kSupportInfoNotCopied = "Could not copy support info.";

// "Ready" when both permissions are granted, else "Needs Setup".
std::string permissionSummary(OrvaneAppModel& model);
// "Potential conflict: " and the name, or "No remapper conflicts detected".
std::string conflictLine(const std::optional<std::string>& conflictingRemapper);
// How many behaviours are switched on.
int enabledFeatureCount(OrvaneAppModel& model);
// The label of the stored trigger; Caps Lock's when the name is no supported trigger.
std::string supportTriggerLabel(const std::string& triggerKeyName);
// Ten lines joined by line feeds, none after the last; read from the model at this moment,
// the time from the model's loop clock.
std::string supportInfo(OrvaneAppModel& model, const BundleInfo& bundle, const SystemInfo& system);

// The version text on a tinted capsule.
struct VersionPillLook {
    componentkit::TextLook text;
    double paddingH = 0;
    double paddingV = 0;
    componentkit::ShapeLook capsule;  // corner radius: half the height, whatever it is
    friend bool operator==(const VersionPillLook&, const VersionPillLook&) = default;
};

VersionPillLook versionPillLook(const componentkit::SpacingScale& spacing, const componentkit::TypographyScale& typography,
                                const std::string& text);

// Read by screen readers as static text, its words its name.
class VersionPill final : public QWidget, public componentkit::AccessibleControl {
    Q_OBJECT

public:
    explicit VersionPill(std::string text, QWidget* parent = nullptr);
    VersionPillLook look();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QAccessible::Role accessibleRole() override { return QAccessible::StaticText; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string text_;
    componentkit::EnvReader* env_;
};

class AboutTab final : public QWidget {
    Q_OBJECT

public:
    explicit AboutTab(const SettingsServices& services, QWidget* parent = nullptr);

    std::string supportInfo() const;
    void copySupportInfo();
    // On when the manager has started and the updater checks by itself.
    componentkit::Binding<bool> automaticUpdatesBinding();
    // A new update error while the tab is shown: one toast per message that differs from the
    // last one shown.
    void handleUpdateErrorChange(const std::optional<std::string>& message);

    VersionPill* versionPill() const { return version_; }
    componentkit::Button* copyButton() const { return copy_; }
    componentkit::ControlToggle* automaticUpdatesSwitch() const { return automatic_; }
    // Shown beside the switch while nothing can check for updates.
    QLabel* updatesUnavailableReason() const { return unavailable_; }
    static constexpr const char* kUpdatesUnavailableReason = "This build has no update source";
    componentkit::Button* checkButton() const { return check_; }
    QLabel* lastCheckLabel() const { return lastCheck_; }

private:
    void refresh();

    SettingsServices services_;
    OrvaneAppModel& model_;
    std::optional<std::string> lastShownUpdateError_;
    VersionPill* version_ = nullptr;
    componentkit::Button* copy_ = nullptr;
    componentkit::ControlToggle* automatic_ = nullptr;
    QLabel* unavailable_ = nullptr;  // why the update controls are off
    componentkit::Button* check_ = nullptr;
    QLabel* lastCheck_ = nullptr;
    std::vector<Subscription> subscriptions_;
};

}  // namespace orvane::settings
