/*
 * Builds the last onboarding page and plays its farewell. The constructor stacks the emblem, the
 * texts and the button in content_, which place() centres at up to 480 wide. The button's click
 * runs finish(), which starts the fade animator from 0 to 1 and schedules onGetStarted. Each
 * animator change maps progress through readyContentLook to the content's opacity and upward
 * offset, then places the content again.
 */
#include "Orvane/Onboarding/ReadyStep.h"

#include "ComponentKit/Painting.h"
#include "ComponentKit/QtFrameClock.h"
#include "ComponentKit/Tokens.h"
#include "Orvane/Onboarding/OnboardingButtons.h"
#include "Orvane/Onboarding/OnboardingPalette.h"
#include "Orvane/Onboarding/OnboardingText.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvane::onboarding {

using namespace componentkit;
using Palette = OnboardingPalette;

namespace {

constexpr double kMaxWidth = 480;
constexpr double kRise = 14;

// One coordinate of a cubic Bézier whose end points are 0 and 1 and whose inner control points are
// p1 and p2, at parameter s.
double bezier(double s, double p1, double p2) {
    double u = 1 - s;
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
}

// The green check-mark emblem: a faint disc, a ring and the mark.
class ReadyEmblem final : public QWidget {
public:
    explicit ReadyEmblem(QWidget* parent) : QWidget(parent) { setFixedSize(88, 88); }

protected:
    void paintEvent(QPaintEvent*) override {
        ColorContext colors = ColorContext::read(env_);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF disc(0, 0, 88, 88);
        QRectF ring(0, 0, 72, 72);
        ring.moveCenter(disc.center());
        fillRoundedRect(painter, disc, 44, toQColor(Palette::successGreen.opacity(0.1), colors));
        strokeInside(painter, ring, 36, 1.5, toQColor(Palette::successGreen.opacity(0.3), colors));
        paintSymbol(painter, disc, "checkmark", 24, toQColor(Palette::successGreen, colors));
    }

private:
    EnvReader env_{this};
};

}  // namespace

// Fifty halvings narrow the bracket to 2^-50, and y is then read at the same s. For t = 0.5 the
// symmetric controls give s = 0.5 and y = 0.375 + 0.125 = 0.5.
double easeInOut(double t) {
    t = std::clamp(t, 0.0, 1.0);
    // x(s) is monotonic: bisect for the parameter whose x is t.
    double lo = 0, hi = 1, s = t;
    for (int i = 0; i < 50; ++i) {
        s = (lo + hi) / 2;
        (bezier(s, 0.42, 0.58) < t ? lo : hi) = s;
    }
    return bezier(s, 0, 1);
}

ReadyContentLook readyContentLook(double progress) {
    // The ends return exactly 0 and 1 instead of the bisection's near values, so the rest and
    // faded looks are {1, 0} and {0, -14}. Halfway gives opacity 0.5, 7 points up.
    double eased = progress >= 1 ? 1 : progress <= 0 ? 0 : easeInOut(progress);
    return {1 - eased, -kRise * eased};
}

ReadyOnboardingStepView::ReadyOnboardingStepView(std::function<void()> onGetStarted, DelayedCall after, QWidget* parent)
    : QWidget(parent), onGetStarted_(std::move(onGetStarted)), after_(std::move(after)), fade_(frameClockFor(this), 0) {
    SpacingScale spacing = Environment::read(this, env::spacing);
    content_ = new QWidget(this);
    auto* stack = new QVBoxLayout(content_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(20);
    stack->addWidget(new ReadyEmblem(content_), 0, Qt::AlignHCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(int(spacing.sm));
    texts->addWidget(new TextBlock(
        {{kReadyTitle, Font::system(28, FontWeight::semibold), Palette::foreground}, Qt::AlignHCenter}, content_));
    texts->addWidget(new TextBlock(
        {{kReadySentence, Font::system(14, FontWeight::regular), Palette::foregroundSubtle}, Qt::AlignHCenter, 2},
        content_));
    stack->addLayout(texts);
    button_ = new OnboardingButton(OnboardingButtonStyle::hero, QString::fromLatin1(kGetStartedTitle), content_);
    auto* buttonRow = new QVBoxLayout;
    buttonRow->setContentsMargins(0, int(spacing.xs), 0, 0);
    buttonRow->addWidget(button_, 0, Qt::AlignHCenter);
    stack->addLayout(buttonRow);
    connect(button_, &QAbstractButton::clicked, this, [this] { finish(); });

    // opacity_ exists only after finish(), so earlier changes only move the content.
    fade_.setOnChange([this](double progress) {
        if (opacity_) opacity_->setOpacity(readyContentLook(progress).opacity);
        place();
    });
}

void ReadyOnboardingStepView::finish() {
    if (finishing_) return;
    finishing_ = true;
    // The button stops responding at once; the hero style has no disabled look, so it keeps
    // its appearance.
    button_->setEnabled(false);
    // content_ parents the effect, which is created only now, so the page draws without one until
    // the farewell.
    opacity_ = new QGraphicsOpacityEffect(content_);
    opacity_->setOpacity(1);
    content_->setGraphicsEffect(opacity_);
    fade_.setClock(frameClockFor(this));
    // The animator runs linearly over 0.55 s, and the easing comes from readyContentLook. The
    // delay is 550 + 280 = 830 ms. With no after_, onGetStarted is never called.
    fade_.animateTo(1, Animation::linear(std::chrono::duration<double>(kFinishFadeDuration).count()));
    if (after_) after_(kFinishFadeDuration + kFinishBlankPauseDuration, onGetStarted_);
}

void ReadyOnboardingStepView::resizeEvent(QResizeEvent*) { place(); }

void ReadyOnboardingStepView::place() {
    int width = int(std::min<double>(this->width(), kMaxWidth));
    // heightForWidth returns -1 without height-for-width, and min keeps that -1 for the next
    // line's fallback.
    int height = std::min(content_->heightForWidth(width), this->height());
    if (height < 0) height = content_->sizeHint().height();
    double offset = presentedLook().offsetY;
    // In an 800-wide view the content is 480 wide at x 160. At full fade it sits 14 points above
    // the centre.
    content_->setGeometry((this->width() - width) / 2, int(std::lround((this->height() - height) / 2.0 + offset)), width,
                          height);
}

}  // namespace orvane::onboarding

