/*
 * Runs the onboarding flow: free functions map each step to its chrome, primary title and primary
 * action, and OnboardingFlowView puts them together. The view stacks a background and a column in
 * the same grid cell; the column holds a header band with the back button and dots, a StepArea for
 * the page, and a footer band with the primary button. Every change of step goes through setStep,
 * which replaces the page with a cross-fade, moves the focus to the new heading and then calls
 * updateChrome so the bands, back button, dots and title follow. Changes of session, permissions
 * or tokens come in through observers and the environment and send the flow back into these same
 * paths.
 */
#include "Orvane/Onboarding/OnboardingFlow.h"

#include "ComponentKit/Animator.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/QtFrameClock.h"
#include "ComponentKit/SymbolRegistry.h"
#include "ComponentKit/Tokens.h"
#include "Orvane/Onboarding/OnboardingButtons.h"
#include "Orvane/Onboarding/OnboardingChrome.h"
#include "Orvane/Onboarding/OnboardingText.h"
#include "Orvane/Onboarding/OnboardingPalette.h"
#include "Orvane/Onboarding/PermissionStep.h"
#include "Orvane/Onboarding/PresetStep.h"
#include "Orvane/Onboarding/ReadyStep.h"
#include "Orvane/Onboarding/WelcomeStep.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

namespace orvane::onboarding {

using namespace componentkit;
using Palette = OnboardingPalette;

std::optional<OnboardingStep> onboardingStep(int rawValue) {
    // Anything outside the step list gives nullopt; this is what stops goBack at the first step
    // (raw value -1) and goToNextStep at the last one.
    if (rawValue < 0 || rawValue >= int(kOnboardingSteps.size())) return std::nullopt;
    return kOnboardingSteps[std::size_t(rawValue)];
}

const char* nameOf(OnboardingStep step) {
    switch (step) {
        case OnboardingStep::welcome: return "welcome";
        case OnboardingStep::accessibility: return "accessibility";
        case OnboardingStep::inputMonitoring: return "inputMonitoring";
        case OnboardingStep::presets: return "presets";
        case OnboardingStep::ready: return "ready";
    }
    // Reached only for a value outside the listed cases.
    return "";
}

bool showsChrome(OnboardingStep step) { return step != OnboardingStep::ready; }

// The back button is shown only on steps that show chrome and are not the first, so it is hidden
// on both welcome and ready.
bool showsBackButton(OnboardingStep step) { return step != OnboardingStep::welcome && showsChrome(step); }

// A permission step asks for its grant until that flag is set, then reads Continue. Ready has no
// title, and updateChrome then leaves the button's last title in place.
std::optional<std::string> primaryButtonTitle(OnboardingStep step, PermissionFlags flags) {
    switch (step) {
        case OnboardingStep::welcome: return "Continue";
        case OnboardingStep::accessibility: return flags.accessibility ? "Continue" : "Grant Accessibility";
        case OnboardingStep::inputMonitoring: return flags.inputMonitoring ? "Continue" : "Grant Input Monitoring";
        case OnboardingStep::presets: return "Continue";
        case OnboardingStep::ready: return std::nullopt;
    }
    return std::nullopt;
}

// Matches primaryButtonTitle case by case, so the label and what a press does always agree; on
// presets the preset is applied before the step advances.
PrimaryAction primaryActionFor(OnboardingStep step, PermissionFlags flags) {
    switch (step) {
        case OnboardingStep::welcome: return PrimaryAction::goToNextStep;
        case OnboardingStep::accessibility:
            return flags.accessibility ? PrimaryAction::goToNextStep : PrimaryAction::grantAccessibility;
        case OnboardingStep::inputMonitoring:
            return flags.inputMonitoring ? PrimaryAction::goToNextStep : PrimaryAction::grantInputMonitoring;
        case OnboardingStep::presets: return PrimaryAction::applyPresetThenGoToNextStep;
        case OnboardingStep::ready: return PrimaryAction::none;
    }
    return PrimaryAction::none;
}

QIcon applicationIcon() {
    SymbolRegistry::shared();  // makes sure the icon theme is searched, also without a desktop
    QIcon icon = QGuiApplication::windowIcon();
    // The window icon is used only if it yields a 72×72 pixmap of some width. Otherwise the
    // theme's generic executable icon is tried, and failing that an empty icon is returned.
    if (!icon.isNull() && icon.pixmap(QSize(72, 72)).width() > 0) return icon;
    QIcon generic = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    if (!generic.isNull()) return generic;
    return {};
}

namespace {

// Every change of step moves with this spring: the page, and the header and footer.
constexpr Animation kStepSpring = Animation::spring(0.22, 1.0);

// What the widget draws, on a transparent ground: the window's background shows through.
QPixmap snapshot(QWidget* widget) {
    // The pixmap is allocated in device pixels but tagged with the ratio, so it draws back at the
    // widget's logical size.
    double scale = widget->devicePixelRatioF();
    QPixmap pixmap(widget->size() * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    // Only DrawChildren is passed, without DrawWindowBackground, so the widget's own background
    // stays transparent in the copy.
    widget->render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
    return pixmap;
}

}  // namespace

// The step's page, inset from the window's sides. A new page replaces the old one with a
// cross-fade: the new one comes in from the right, the old one leaves to the left.
class StepArea final : public QWidget {
public:
    // Progress starts at 1, the resting state. The transition ends only when the value is exactly
    // 1 and the spring has stopped, so a spring that overshoots and passes through 1 does not end
    // it early.
    explicit StepArea(QWidget* parent) : QWidget(parent), progress_(frameClockFor(this), 1) {
        layout_ = new QVBoxLayout(this);
        layout_->setContentsMargins(32, 28, 32, 28);
        layout_->setSpacing(0);
        progress_.setOnChange([this](double value) {
            if (value == 1 && !progress_.isAnimating()) finishTransition();
            update();
        });
    }

    QWidget* page() const { return page_; }

    // Pages are built inside the area, so that they read the window's tokens.
    void replacePage(QWidget* page, bool transition) {
        FrameClock& clock = frameClockFor(this);
        // Animates only when asked to, when there is an old page to fade from, when the area is on
        // screen and when the clock has animations enabled; in every other case the page swaps at
        // once.
        bool animated = transition && page_ && isVisible() && clock.animationsEnabled();
        if (animated) {
            // The old page is captured before it is hidden and removed, while it still draws.
            before_ = snapshot(page_);
            beforeRect_ = page_->geometry();
        }
        if (page_) {
            page_->hide();
            layout_->removeWidget(page_);
            page_->deleteLater();
        }
        page_ = page;
        layout_->addWidget(page_);
        // Clearing both snapshots makes paintEvent draw nothing, so only the live page shows. A
        // page added while the area is hidden is not shown here.
        if (!animated) {
            before_ = {};
            after_ = {};
            progress_.jumpTo(1);
            if (isVisible()) page_->show();
            return;
        }
        // The new page is laid out at its final size so the snapshot matches what will appear. It
        // is then hidden, and the snapshots stand in for both pages until finishTransition shows
        // it.
        layout_->activate();
        page_->setGeometry(contentsRect().marginsRemoved(layout_->contentsMargins()));
        after_ = snapshot(page_);
        afterRect_ = page_->geometry();
        page_->hide();
        progress_.setClock(clock);
        // Starts from 0 every time, even if an earlier transition was still running.
        progress_.jumpTo(0);
        progress_.animateTo(1, kStepSpring);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // With no new snapshot there is no transition: the live page draws itself.
        if (after_.isNull()) return;
        // At p = 0.5 the old page is at half opacity, 6 to the left of where it was, and the new
        // one is at half opacity, 6 to the right of its place. At p = 1 the new page sits exactly
        // in place.
        double p = progress_.value();
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!before_.isNull()) {
            painter.setOpacity(1 - p);
            painter.drawPixmap(beforeRect_.topLeft() + QPointF(-12 * p, 0), before_);
        }
        painter.setOpacity(p);
        painter.drawPixmap(afterRect_.topLeft() + QPointF(12 * (1 - p), 0), after_);
    }

private:
    void finishTransition() {
        before_ = {};
        after_ = {};
        // Shows the real page only if the area is still on screen.
        if (page_ && isVisible()) page_->show();
    }

    QVBoxLayout* layout_;
    // A QPointer, so a page that has already been deleted reads as null and is never hidden or
    // removed a second time.
    QPointer<QWidget> page_;
    QPixmap before_;
    QPixmap after_;
    QRectF beforeRect_;
    QRectF afterRect_;
    Animator progress_;
};

// A band with a one-point rule along its bottom (the header) or top (the footer). It comes
// and goes with the step's spring: it fades in place, and gives up its room once it has gone.
class RuledBand final : public QWidget {
public:
    RuledBand(bool ruleOnTop, QWidget* parent)
        : QWidget(parent), ruleOnTop_(ruleOnTop), presence_(frameClockFor(this), 1) {
        presence_.setOnChange([this](double value) { showPresence(value); });
    }

    bool isPresent() const { return present_; }
    void setPresent(bool present) {
        // Repeating the current state neither restarts nor reverses the fade.
        if (present == present_) return;
        present_ = present;
        presence_.setClock(frameClockFor(this));
        // While the window is hidden the band jumps to its end state, so there is no fade that
        // nobody sees.
        if (window()->isVisible()) {
            presence_.animateTo(present ? 1 : 0, kStepSpring);
        } else {
            presence_.jumpTo(present ? 1 : 0);
        }
        // Applied at once: a band that is leaving stays visible for its fade-out, and one that is
        // arriving becomes visible and starts from its current opacity.
        showPresence(presence_.value());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // A one-pixel rule along the top edge for the footer or the bottom edge for the header.
        QRectF rule(0, ruleOnTop_ ? 0 : height() - 1, width(), 1);
        painter.fillRect(rule, toQColor(Palette::borderSubtle, ColorContext::read(env_)));
    }

private:
    void showPresence(double value) {
        bool settled = !presence_.isAnimating();
        // The band stays visible while it is present or still moving. Once it is gone and settled
        // it is hidden, and the layout takes back its room.
        setVisible(present_ || !settled);
        // Clicks pass through as soon as the band is no longer present, even while it is still
        // fading out.
        setAttribute(Qt::WA_TransparentForMouseEvents, !present_);
        if (settled) {
            setGraphicsEffect(nullptr);  // drawn directly again once it rests
            return;
        }
        // The opacity effect is created only on the first frame of a fade and is reused for the
        // frames after it.
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(effect);
        }
        effect->setOpacity(value);
    }

    bool ruleOnTop_;
    bool present_ = true;
    Animator presence_;
    EnvReader env_{this};
};

OnboardingFlowView::OnboardingFlowView(OrvaneAppModel& model, std::function<void()> dismissWindow, QWidget* parent)
    : QWidget(parent),
      model_(model),
      dismissWindow_(std::move(dismissWindow)),
      sessionID_(model.onboardingSessionID().get()),
      env_(this, [this] { applyTokens(); }) {
    setObjectName(QStringLiteral("onboardingRoot"));
    // Takes the focus only when clicked, never through Tab.
    setFocusPolicy(Qt::ClickFocus);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The background and the column share cell 0,0. The column is created later, so it lies above
    // the background.
    grid->addWidget(new OnboardingFlowBackground(this), 0, 0);
    auto* column = new QWidget(this);
    grid->addWidget(column, 0, 0);
    auto* rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    header_ = new RuledBand(false, column);
    auto* headerRow = new QHBoxLayout(header_);
    auto* backSlot = new QWidget(header_);
    // The back button sits in a fixed 30×30 slot and is matched by an empty 30×30 widget on the
    // other side, so the dots between the two stretches stay centred whether the button shows or
    // not.
    backSlot->setFixedSize(30, 30);
    back_ = new OnboardingBackButton(backSlot);
    headerRow->addWidget(backSlot);
    headerRow->addStretch(1);
    dots_ = new OnboardingProgressDots(int(kOnboardingSteps.size()), int(step_), header_);
    headerRow->addWidget(dots_, 0, Qt::AlignVCenter);
    headerRow->addStretch(1);
    auto* trailing = new QWidget(header_);
    trailing->setFixedSize(30, 30);
    headerRow->addWidget(trailing);
    rows->addWidget(header_);

    stepArea_ = new StepArea(column);
    rows->addWidget(stepArea_, 1);

    footer_ = new RuledBand(true, column);
    auto* footerRow = new QVBoxLayout(footer_);
    // Starts with no title; updateChrome gives it the title for the current step.
    primary_ = new OnboardingButton(OnboardingButtonStyle::primary, QString(), footer_);
    footerRow->addWidget(primary_);
    rows->addWidget(footer_);

    connect(back_, &QAbstractButton::clicked, this, [this] { goBack(); });
    connect(primary_, &QAbstractButton::clicked, this, [this] { primaryAction(); });

    subscriptions_.push_back(
        model_.onboardingSessionID().observe([this](const platform::Uuid& session) { sessionChanged(session); }));
    subscriptions_.push_back(model_.permissionManager().hasAccessibility().observe([this](bool) { permissionsChanged(); }));
    subscriptions_.push_back(
        model_.permissionManager().hasInputMonitoring().observe([this](bool) { permissionsChanged(); }));

    // applyTokens builds the first page without a transition, then updateChrome puts the chrome in
    // step with it.
    applyTokens();
    updateChrome();
}

OnboardingFlowView::~OnboardingFlowView() = default;

void OnboardingFlowView::applyTokens() {
    SpacingScale spacing = env_(env::spacing);
    // Read so that a change of any token the pages use builds the page again.
    env_(env::typography);
    env_(env::cornerRadius);
    env_(env::borderWidth);
    auto* headerRow = static_cast<QHBoxLayout*>(header_->layout());
    // Header and footer margins come from the spacing scale and are truncated to whole pixels.
    headerRow->setContentsMargins(int(spacing.xl), int(spacing.lg), int(spacing.xl), int(spacing.lg));
    headerRow->setSpacing(int(spacing.md));
    // The footer gets one extra pixel on top, which is the height of the rule drawn along its top
    // edge.
    footer_->layout()->setContentsMargins(int(spacing.xl), int(spacing.lg) + 1, int(spacing.xl), int(spacing.lg));
    // Each change of tokens rebuilds the current page without a transition, so the page picks up
    // the new values straight away.
    stepArea_->replacePage(makePage(step_, stepArea_), false);
}

QWidget* OnboardingFlowView::page() const { return stepArea_->page(); }

QWidget* OnboardingFlowView::header() const { return header_; }

QWidget* OnboardingFlowView::footer() const { return footer_; }

PermissionFlags OnboardingFlowView::flags() const {
    auto& permissions = model_.permissionManager();
    // Read live from the permission manager each time, never cached.
    return {permissions.hasAccessibility().get(), permissions.hasInputMonitoring().get()};
}

void OnboardingFlowView::goToNextStep() {
    if (auto next = onboardingStep(int(step_) + 1)) setStep(*next);
}

void OnboardingFlowView::goBack() {
    if (auto previous = onboardingStep(int(step_) - 1)) setStep(*previous);
}

// Decides from the current step and the live flags, so a permission granted elsewhere turns the
// grant button into Continue.
void OnboardingFlowView::primaryAction() {
    switch (primaryActionFor(step_, flags())) {
        case PrimaryAction::goToNextStep: goToNextStep(); break;
        case PrimaryAction::grantAccessibility: grantAccessibility(); break;
        case PrimaryAction::grantInputMonitoring: grantInputMonitoring(); break;
        case PrimaryAction::applyPresetThenGoToNextStep:
            model_.applyOnboardingPreset(selectedPreset_);
            goToNextStep();
            break;
        case PrimaryAction::none: break;
    }
}

void OnboardingFlowView::grantAccessibility() {
    model_.permissionManager().requestAccessibility();
    refreshAfterDelay();
}

void OnboardingFlowView::grantInputMonitoring() {
    // Opens the settings, then schedules both the permission manager's own delayed refresh and
    // this view's delayed refresh of the model.
    model_.permissionManager().openInputMonitoringSettings();
    model_.permissionManager().refreshAfterDelay();
    refreshAfterDelay();
}

void OnboardingFlowView::refreshEverything() {
    // Refreshes at once: permissions, the launch-at-login status and the engine state.
    model_.permissionManager().refresh();
    model_.refreshLaunchAtLoginStatus();
    model_.syncEngineState();
}

void OnboardingFlowView::refreshAfterDelay() {
    // Holds the model, not the view: the refresh still runs when the window has closed.
    OrvaneAppModel* model = &model_;
    model_.permissionManager().sleepFor(PermissionManager::kDelayedRefresh, [model] {
        model->permissionManager().refresh();
        model->refreshLaunchAtLoginStatus();
        model->syncEngineState();
    });
}

void OnboardingFlowView::setStep(OnboardingStep step) {
    // Setting the same step is ignored, so neither the page nor the focus changes.
    if (step == step_) return;
    step_ = step;
    stepArea_->replacePage(makePage(step_, stepArea_), true);
    // Continue and Back move the focus to the new page's heading, so that a screen reader says
    // where the user is now: the step and its title. First, so that a Back button hidden by the
    // chrome's update (on the first step) does not hand the focus on, and the reader speak twice.
    for (auto* text : page()->findChildren<TextBlock*>()) {
        if (!text->isHeading()) continue;
        // The name is one-based: the step at index 1 is announced as Step 2. Only the first
        // heading found is renamed and focused.
        text->setAccessibleName(QStringLiteral("Step %1 of %2: %3")
                                    .arg(int(step_) + 1)
                                    .arg(kOnboardingSteps.size())
                                    .arg(text->text()));
        text->setFocus(Qt::OtherFocusReason);
        break;
    }
    updateChrome();
}

void OnboardingFlowView::resetToStart() {
    // The preset choice goes back to its default on every reset, even when the flow is already on
    // the first step.
    selectedPreset_ = OnboardingPreset::orvaneHJKLPlusSymbols;
    if (step_ == OnboardingStep::welcome) return;
    // Goes through setStep, so if the window is on screen the way back to the first step plays a
    // transition.
    setStep(OnboardingStep::welcome);
}

void OnboardingFlowView::sessionChanged(const platform::Uuid& session) {
    sessionID_ = session;
    resetToStart();
}

void OnboardingFlowView::permissionsChanged() {
    PermissionFlags now = flags();
    // Only a permission page takes the new flag: the accessibility step gets the accessibility
    // flag and every other step gets the input-monitoring flag. updateChrome then switches the
    // title, for example from Grant Accessibility to Continue.
    if (auto* permission = qobject_cast<PermissionOnboardingStepView*>(page())) {
        permission->setGranted(step_ == OnboardingStep::accessibility ? now.accessibility : now.inputMonitoring);
    }
    updateChrome();
}

void OnboardingFlowView::updateChrome() {
    // The page area holds the focus when the window opens: a reader says where the user is.
    setAccessibleName(QStringLiteral("Onboarding, step %1 of %2").arg(int(step_) + 1).arg(kOnboardingSteps.size()));
    bool chrome = showsChrome(step_);
    header_->setPresent(chrome);
    footer_->setPresent(chrome);
    back_->setPresent(showsBackButton(step_));
    dots_->setCurrent(int(step_));
    // On ready there is no title, so the old one stays on the button while the footer fades out.
    if (auto title = primaryButtonTitle(step_, flags())) primary_->setTitle(QString::fromStdString(*title));
}

void OnboardingFlowView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;  // back from being minimised: nothing starts over
    // The window starts with the focus on itself, so no button shows a keyboard focus ring
    // before the keyboard has been used.
    if (!window()->focusWidget()) setFocus(Qt::OtherFocusReason);
    // Every show that is not spontaneous starts the flow over and refreshes the model at once.
    resetToStart();
    refreshEverything();
}

QWidget* OnboardingFlowView::makePage(OnboardingStep step, QWidget* parent) {
    OrvaneAppModel* model = &model_;
    // Captures the model rather than the view, like refreshAfterDelay, and runs the same three
    // refreshes.
    auto refresh = [model] {
        model->permissionManager().refresh();
        model->refreshLaunchAtLoginStatus();
        model->syncEngineState();
    };
    switch (step) {
        case OnboardingStep::welcome: return new WelcomeOnboardingStepView(applicationIcon(), parent);
        case OnboardingStep::accessibility:
            return new PermissionOnboardingStepView(
                accessibilityStepTexts(), flags().accessibility,
                {[this] { grantAccessibility(); }, [model] { model->permissionManager().openAccessibilitySettings(); },
                 refresh},
                parent);
        case OnboardingStep::inputMonitoring:
            return new PermissionOnboardingStepView(
                inputMonitoringStepTexts(), flags().inputMonitoring,
                {[this] { grantInputMonitoring(); },
                 [model] { model->permissionManager().openInputMonitoringSettings(); }, refresh},
                parent);
        case OnboardingStep::presets:
            return new PresetOnboardingStepView(
                Binding<OnboardingPreset>([this] { return selectedPreset_; },
                                          [this](const OnboardingPreset& preset) { selectedPreset_ = preset; }),
                parent);
        case OnboardingStep::ready: {
            // Tied to the session it was pressed in: a farewell from an earlier session must not
            // finish, or close, a newer onboarding window.
            auto session = sessionID_;
            // The dismiss callback is copied into the closure, and a null one is skipped when it
            // runs.
            auto dismiss = dismissWindow_;
            auto onGetStarted = [model, dismiss, session] {
                if (model->onboardingSessionID().get() != session) return;
                model->completeOnboarding();
                if (dismiss) dismiss();
            };
            // Lets the ready page schedule delayed calls on the permission manager's timer.
            auto after = [model](platform::Nanoseconds delay, std::function<void()> call) {
                model->permissionManager().sleepFor(delay, std::move(call));
            };
            return new ReadyOnboardingStepView(onGetStarted, after, parent);
        }
    }
    return nullptr;
}

}  // namespace orvane::onboarding
