/*
 * Animates three dots as a staggered rise-and-fall wave timed by a frame clock. showEvent records
 * a start time on that clock once and subscribes to frames; each frame only calls update().
 * paintEvent then asks lifts(), which turns the elapsed seconds into each dot's height through
 * typingDotLift and easeInOut. hideEvent and the destructor cancel the subscription, and because
 * started_ is never cleared, showing the indicator again resumes the wave where it would have
 * been. readEnvironment rebuilds the look and, if the clock changed while running, moves the start
 * time onto the new clock.
 */
#include "ComponentKit/Display/TypingIndicator.h"

#include "ComponentKit/Display/DisplayPainting.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/QtFrameClock.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace componentkit {

namespace {

// The ease-in-out timing curve: cubic Bézier with control points (0.42, 0) and (0.58, 1).
double easeInOut(double p) {
    // One axis of a cubic Bézier from 0 to 1, with inner control values c1 and c2.
    auto coordinate = [](double s, double c1, double c2) {
        double u = 1 - s;
        return 3 * u * u * s * c1 + 3 * u * s * s * c2 + s * s * s;
    };
    // Bisects for the curve parameter s whose x equals p; 50 halvings narrow it far below any
    // visible difference.
    double lo = 0, hi = 1, s = p;
    for (int i = 0; i < 50; ++i) {
        s = (lo + hi) / 2;
        (coordinate(s, 0.42, 0.58) < p ? lo : hi) = s;
    }
    // The y of the curve at that s. For p = 0.5 the search ends at s = 0.5 by symmetry, and y is
    // 0.5.
    return coordinate(s, 0, 1);
}

}  // namespace

TypingIndicatorLook typingIndicatorLook(Color tint, const SpacingScale& spacing) { return {tint, spacing.xs}; }

double typingDotLift(int index, double seconds) {
    double t = seconds - index * TypingIndicatorLook::kStagger;
    // Dots still waiting out their stagger stay flat; the negated test also sends a NaN time here.
    if (!(t > 0)) return 0;
    // Position within one up-and-down cycle, from 0 to 2. For example, dot 1 at 0.93 s gives t =
    // 0.75, phase 1.5 and up 0.5, so its lift is 2.5 points.
    double phase = std::fmod(t, 2 * TypingIndicatorLook::kHalfCycle) / TypingIndicatorLook::kHalfCycle;
    double up = phase <= 1 ? phase : 2 - phase;
    return TypingIndicatorLook::kLift * easeInOut(up);
}

TypingIndicator::TypingIndicator(QWidget* parent) : QWidget(parent), env_(this, [this] { readEnvironment(); }) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    readEnvironment();
}

TypingIndicator::~TypingIndicator() { stopFrames(); }

void TypingIndicator::readEnvironment() {
    look_ = typingIndicatorLook(env_(env::tintColor), env_(env::spacing));
    ColorContext::read(env_);
    env_(env::frameClock);
    // A nonzero frames_ means a subscription is live on clock_, the old clock, so the age is
    // measured there before moving.
    if (frames_ && clock_ != &frameClockFor(this)) {
        // Carry the wave's age over to the new clock.
        std::int64_t age = clock_->nowNanos() - *started_;
        stopFrames();
        started_ = frameClockFor(this).nowNanos() - age;
        requestFrames();
    }
    updateGeometry();
    update();
}

QRectF TypingIndicator::rowRect() const {
    return QRectF((width() - look_.rowWidth()) / 2, (height() - look_.rowHeight()) / 2, look_.rowWidth(),
                  look_.rowHeight());
}

QSize TypingIndicator::sizeHint() const {
    // The height leaves kLift above and below the row. With a 4-point gap, for example, the size
    // is 26 by 16, and the row's top at 5 lets a fully raised dot reach exactly 0.
    return QSize(ceilExtent(look_.rowWidth()), ceilExtent(look_.rowHeight() + 2 * TypingIndicatorLook::kLift));
}

std::array<double, TypingIndicatorLook::kDots> TypingIndicator::lifts() const {
    std::array<double, TypingIndicatorLook::kDots> result{};
    // Before the first show, every dot rests at 0.
    if (!started_) return result;
    FrameClock& clock = frameClockFor(this);
    for (int i = 0; i < TypingIndicatorLook::kDots; ++i) {
        // With motion off the wave rests at its raised end.
        result[std::size_t(i)] = clock.animationsEnabled()
                                     ? typingDotLift(i, double(clock.nowNanos() - *started_) / 1e9)
                                     : TypingIndicatorLook::kLift;
    }
    return result;
}

void TypingIndicator::showEvent(QShowEvent*) {
    if (!started_) started_ = frameClockFor(this).nowNanos();
    requestFrames();
}

void TypingIndicator::hideEvent(QHideEvent*) { stopFrames(); }

void TypingIndicator::requestFrames() {
    // This guard stops repeated shows from subscribing twice. With motion off no frames are
    // requested, so the dots are painted once at full lift.
    if (frames_ || !frameClockFor(this).animationsEnabled()) return;
    clock_ = &frameClockFor(this);
    // clock_ remembers which clock holds the token, so stopFrames cancels on that clock even after
    // the environment swaps it.
    frames_ = clock_->requestFrames([this](std::int64_t) { update(); });
}

void TypingIndicator::stopFrames() {
    if (!frames_) return;
    clock_->cancel(frames_);
    frames_ = 0;
}

void TypingIndicator::paintEvent(QPaintEvent*) {
    const ColorContext colors = ColorContext::read(env_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(look_.color, colors));
    const QRectF row = rowRect();
    const auto raised = lifts();
    for (int i = 0; i < TypingIndicatorLook::kDots; ++i) {
        double x = row.left() + i * (TypingIndicatorLook::kDiameter + look_.gap);
        // A lift moves the dot up from the row's top, into the room sizeHint reserved.
        painter.drawEllipse(QRectF(x, row.top() - raised[std::size_t(i)], TypingIndicatorLook::kDiameter,
                                   TypingIndicatorLook::kDiameter));
    }
}

}  // namespace componentkit
