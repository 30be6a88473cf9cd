#pragma once

// The last page: a check-mark emblem, the title, one sentence and "Get Started". A press plays
// the farewell (the content fades out while drifting up, then the window stays blank for a
// moment) and only then calls onGetStarted, once.

#include "ComponentKit/Animator.h"
#include "Platform/MainLoop.h"

#include <QWidget>

#include <chrono>
#include <functional>

class QGraphicsOpacityEffect;

namespace orvane::onboarding {

class OnboardingButton;

inline constexpr const char* kReadyTitle = "Orvane is ready";
inline constexpr const char* kReadySentence = "Open Settings to fine-tune your rules and app targeting.";
inline constexpr const char* kGetStartedTitle = "Get Started";

// Runs a function after a delay on the main loop.
using DelayedCall = std::function<void(platform::Nanoseconds, std::function<void()>)>;

// The content's place in the farewell: opacity 1 and no offset at rest, 0 and 14 points up
// once it has faded.
struct ReadyContentLook {
    double opacity = 1;
    double offsetY = 0;
    friend bool operator==(const ReadyContentLook&, const ReadyContentLook&) = default;
};
// `progress` runs 0 to 1 over the fade; the curve eases in and out.
ReadyContentLook readyContentLook(double progress);
// The ease-in-out timing curve (cubic Bézier (0.42, 0), (0.58, 1)) at `t` in 0..1.
double easeInOut(double t);

class ReadyOnboardingStepView final : public QWidget {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kFinishFadeDuration{550};
    static constexpr std::chrono::milliseconds kFinishBlankPauseDuration{280};

    ReadyOnboardingStepView(std::function<void()> onGetStarted, DelayedCall after, QWidget* parent);

    // The button's action: the first call starts the farewell and schedules onGetStarted; any
    // later call does nothing.
    void finish();

    bool isFinishing() const { return finishing_; }
    ReadyContentLook presentedLook() const { return readyContentLook(fade_.value()); }
    OnboardingButton* getStartedButton() const { return button_; }
    QWidget* content() const { return content_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    std::function<void()> onGetStarted_;
    DelayedCall after_;
    bool finishing_ = false;
    QWidget* content_ = nullptr;
    OnboardingButton* button_ = nullptr;
    QGraphicsOpacityEffect* opacity_ = nullptr;
    componentkit::Animator fade_;
};

}  // namespace orvane::onboarding
