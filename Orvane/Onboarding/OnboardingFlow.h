#pragma once

// The onboarding window's root: a five-step wizard (welcome, the two permissions, a starter
// preset, ready) with a header of back button and step dots, the step's page, and a footer
// with the primary button. Finishing it stores that onboarding was completed, syncs the
// engine and closes the window.

#include "ComponentKit/Environment.h"
#include "Orvane/Application/OrvaneAppModel.h"
#include "Orvane/Configuration/OnboardingPreset.h"
#include "Platform/Uuid.h"

#include <QIcon>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane::onboarding {

class OnboardingBackButton;
class OnboardingButton;
class OnboardingProgressDots;
class RuledBand;
class StepArea;

enum class OnboardingStep : int { welcome = 0, accessibility = 1, inputMonitoring = 2, presets = 3, ready = 4 };

inline constexpr std::array<OnboardingStep, 5> kOnboardingSteps{OnboardingStep::welcome, OnboardingStep::accessibility,
                                                               OnboardingStep::inputMonitoring, OnboardingStep::presets,
                                                               OnboardingStep::ready};
// Accepts 0 to 4; anything else is no step.
std::optional<OnboardingStep> onboardingStep(int rawValue);
const char* nameOf(OnboardingStep step);

struct PermissionFlags {
    bool accessibility = false;
    bool inputMonitoring = false;
};

// Whether the step shows the header and the footer (all but ready).
bool showsChrome(OnboardingStep step);
bool showsBackButton(OnboardingStep step);
// The footer's title; none on ready, which has no footer.
std::optional<std::string> primaryButtonTitle(OnboardingStep step, PermissionFlags flags);

enum class PrimaryAction { goToNextStep, grantAccessibility, grantInputMonitoring, applyPresetThenGoToNextStep, none };
PrimaryAction primaryActionFor(OnboardingStep step, PermissionFlags flags);

// The application's icon; else the generic application icon of the icon theme; else none.
QIcon applicationIcon();

class OnboardingFlowView final : public QWidget {
    Q_OBJECT

public:
    // `dismissWindow` closes the "onboarding" window; it may run after the flow is gone (the
    // farewell outlives a closed window), so it must not refer to the flow. The delayed calls
    // run on the model's loop through its permission manager, and end with it.
    OnboardingFlowView(OrvaneAppModel& model, std::function<void()> dismissWindow, QWidget* parent = nullptr);
    ~OnboardingFlowView() override;

    OnboardingStep step() const { return step_; }
    OnboardingPreset selectedPreset() const { return selectedPreset_; }
    const platform::Uuid& sessionID() const { return sessionID_; }

    void goToNextStep();
    void goBack();
    void primaryAction();
    void grantAccessibility();
    void grantInputMonitoring();

    // The parts, for tests and reviews.
    QWidget* header() const;
    QWidget* footer() const;
    OnboardingBackButton* backButton() const { return back_; }
    OnboardingProgressDots* dots() const { return dots_; }
    OnboardingButton* primaryButton() const { return primary_; }
    QWidget* page() const;

protected:
    // The window's content is shown: back to the first step, then everything re-read.
    void showEvent(QShowEvent* event) override;

private:
    PermissionFlags flags() const;
    void setStep(OnboardingStep step);
    void resetToStart();
    void sessionChanged(const platform::Uuid& session);
    void permissionsChanged();
    void updateChrome();
    // The tokens changed above the window: the bands take the new spacing, and the page is
    // built again with them.
    void applyTokens();
    QWidget* makePage(OnboardingStep step, QWidget* parent);
    void refreshEverything();
    void refreshAfterDelay();

    OrvaneAppModel& model_;
    std::function<void()> dismissWindow_;
    platform::Uuid sessionID_;
    OnboardingStep step_ = OnboardingStep::welcome;
    OnboardingPreset selectedPreset_ = OnboardingPreset::orvaneHJKLPlusSymbols;

    RuledBand* header_ = nullptr;
    RuledBand* footer_ = nullptr;
    OnboardingBackButton* back_ = nullptr;
    OnboardingProgressDots* dots_ = nullptr;
    OnboardingButton* primary_ = nullptr;
    StepArea* stepArea_ = nullptr;
    std::vector<Subscription> subscriptions_;
    componentkit::EnvReader env_;
};

}  // namespace orvane::onboarding
