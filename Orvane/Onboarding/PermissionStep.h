#pragma once

// The page of each permission step: a badge that turns green with a check mark once the
// permission is granted, the title and explanation, and either the three buttons (grant,
// open the settings, refresh) or, once granted, the "Access granted" chip.

#include "ComponentKit/Animator.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Look.h"

#include <QWidget>

#include <functional>
#include <string>

namespace orvane::onboarding {

class OnboardingButton;
class OnboardingStatusChip;
class OnboardingTextButton;

struct PermissionStepTexts {
    std::string icon;
    std::string title;
    std::string detail;
    std::string grantTitle;
    std::string openSettingsTitle;
};
PermissionStepTexts accessibilityStepTexts();
PermissionStepTexts inputMonitoringStepTexts();

inline constexpr const char* kAccessGrantedText = "Access granted";
inline constexpr const char* kRefreshTitle = "Refresh";

struct PermissionBadgeLook {
    componentkit::Color halo;  // 88-point disc
    componentkit::Color ring;  // 1.5-point ring inside a 72-point circle
    componentkit::Color disc;  // 62-point disc
    std::string symbol;
    componentkit::Color symbolColor;
    double symbolSize = 20;
    friend bool operator==(const PermissionBadgeLook&, const PermissionBadgeLook&) = default;
};
PermissionBadgeLook permissionBadgeLook(bool isGranted, const std::string& icon);

// Moves between the missing and granted looks with a spring; the symbols cross-fade.
class PermissionBadge final : public QWidget {
    Q_OBJECT

public:
    PermissionBadge(std::string icon, bool isGranted, QWidget* parent = nullptr);

    void setGranted(bool isGranted);
    bool isGranted() const { return granted_; }
    PermissionBadgeLook targetLook() const { return permissionBadgeLook(granted_, icon_); }
    // 0 shows the missing look, 1 the granted one.
    double presentedProgress() const { return progress_.value(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string icon_;
    bool granted_;
    componentkit::Animator progress_;
    componentkit::EnvReader env_{this};
};

class PermissionOnboardingStepView final : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> grant;
        std::function<void()> openSettings;
        std::function<void()> refresh;
    };

    PermissionOnboardingStepView(PermissionStepTexts texts, bool isGranted, Actions actions, QWidget* parent);

    const PermissionStepTexts& texts() const { return texts_; }
    bool isGranted() const { return badge_->isGranted(); }
    // The badge animates to its new look; the chip and the buttons swap.
    void setGranted(bool isGranted);

    PermissionBadge* badge() const { return badge_; }
    OnboardingButton* grantButton() const { return grant_; }
    OnboardingButton* openSettingsButton() const { return openSettings_; }
    OnboardingTextButton* refreshButton() const { return refresh_; }
    OnboardingStatusChip* chip() const { return chip_; }
    QWidget* buttonColumn() const { return buttons_; }

private:
    PermissionStepTexts texts_;
    PermissionBadge* badge_ = nullptr;
    QWidget* buttons_ = nullptr;
    OnboardingButton* grant_ = nullptr;
    OnboardingButton* openSettings_ = nullptr;
    OnboardingTextButton* refresh_ = nullptr;
    OnboardingStatusChip* chip_ = nullptr;
};

}  // namespace orvane::onboarding
