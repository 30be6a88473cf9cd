/*
 * Computes a progress ring's look and paints it, animating the shown fraction towards the target.
 * setFraction stores the new target and starts the animator on the environment's interactive
 * motion. Each animator tick repaints, and paintEvent draws the track plus an arc sized by the
 * animated value rather than the target. circleFrame is shared by painting and by resizeEvent,
 * which centres the optional middle widget on the circle.
 */
#include "ComponentKit/Display/CircularProgressRing.h"

#include "ComponentKit/Display/ProgressValues.h"
#include "ComponentKit/Display/DisplayPainting.h"
#include "ComponentKit/Painting.h"
#include "ComponentKit/QtFrameClock.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace componentkit {

RingLook ringLook(const RingTokens& tokens, double value, double size, double lineWidth) {
    // The track is primary colour at three times the fill opacity; the arc takes the tint.
    return {size, lineWidth, Color::primary().opacity(tokens.fillOpacity * 3), tokens.tintColor, value};
}

CircularProgressRing::CircularProgressRing(double fraction, double size, double lineWidth, QWidget* center,
                                           QWidget* parent)
    : QWidget(parent),
      value_(progressFraction(fraction)),
      size_(size),
      lineWidth_(lineWidth),
      center_(center),
      env_(this, [this] { readEnvironment(); }),
      shownValue_(frameClockFor(this), value_) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Reparenting makes the ring own the middle widget and draw it over itself.
    if (center_) center_->setParent(this);
    shownValue_.setOnChange([this](double) { update(); });
    readEnvironment();
}

void CircularProgressRing::readEnvironment() {
    tokens_ = RingTokens::read(env_);
    ColorContext::read(env_);
    env_(env::frameClock);
    // The clock is fetched again on each environment change so the animator runs on the one now in
    // effect.
    shownValue_.setClock(frameClockFor(this));
    update();
}

void CircularProgressRing::setFraction(double fraction) {
    double value = progressFraction(fraction);
    // An unchanged value returns early so that repeated calls do not restart the animation.
    if (value == value_) return;
    value_ = value;
    shownValue_.animateTo(value_, tokens_.motionInteractive);
}

QRectF CircularProgressRing::circleFrame() const {
    // A widget cannot draw past its edges, so the stroke stays inside the size × size frame
    // instead of reaching half a line beyond it: the ring takes exactly its frame in a layout.
    const double inset = lineWidth_ > 0 ? std::min(lineWidth_ / 2, size_ / 2) : 0;
    // For size 40 and line width 6 the inset is 3, which gives a 34-point circle; for size 4 and
    // width 10 the inset stops at 2, which leaves an empty rect.
    return QRectF(width() / 2.0 - size_ / 2, height() / 2.0 - size_ / 2, size_, size_).adjusted(inset, inset, -inset, -inset);
}

QSize CircularProgressRing::sizeHint() const {
    int side = ceilExtent(size_);
    return QSize(side, side);
}

void CircularProgressRing::resizeEvent(QResizeEvent*) {
    if (!center_) return;
    // The middle widget gets its own hint, capped at the ring's size, centred on the circle and
    // rounded to whole pixels.
    QSize hint = center_->sizeHint().boundedTo(size());
    QPointF middle = circleFrame().center();
    center_->setGeometry(int(std::lround(middle.x() - hint.width() / 2.0)), int(std::lround(middle.y() - hint.height() / 2.0)),
                         hint.width(), hint.height());
}

void CircularProgressRing::paintEvent(QPaintEvent*) {
    const RingLook look = targetLook();
    const ColorContext colors = ColorContext::read(env_);
    // A zero, negative or NaN line width draws nothing at all.
    if (!(look.lineWidth > 0)) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = circleFrame();
    QPen track(toQColor(look.trackColor, colors), look.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    track.setMiterLimit(10);
    painter.setPen(track);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);

    // The arc follows the animated value, not targetLook's value, and is clamped because an
    // animation curve may overshoot.
    const double value = std::clamp(shownValue_.value(), 0.0, 1.0);
    if (value <= 0) return;
    QPen arc = track;
    arc.setColor(toQColor(look.arcColor, colors));
    painter.setPen(arc);
    // A full turn is drawn as a whole ellipse, so no seam or doubled cap appears at the top.
    if (value >= 1) {
        painter.drawEllipse(circle);
        return;
    }
    // Qt's angles run counter-clockwise from 3 o'clock in sixteenths of a degree.
    painter.drawArc(circle, 90 * 16, -int(std::lround(value * 360 * 16)));
}

}  // namespace componentkit
