#pragma once

// What a widget shows, moving from what is on screen to a new target. Widgets compute their
// Look from state, resolve it to painted values, and hand the result to a Fade: with an
// animation it glides there over the widget's frame clock, without one it lands at once.

#include "ComponentKit/Animation.h"
#include "ComponentKit/Animator.h"
#include "ComponentKit/QtFrameClock.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

namespace componentkit {

QColor lerpColor(const QColor& from, const QColor& to, double t);
inline double lerpNumber(double from, double to, double t) { return from + (to - from) * t; }

// Painted values of one shape: what most of these controls animate.
struct PaintedShape {
    QColor fill = QColor(0, 0, 0, 0);
    QColor stroke = QColor(0, 0, 0, 0);
    double strokeWidth = 0;
    double scale = 1;
    QColor text = QColor(0, 0, 0, 0);
    QColor symbol = QColor(0, 0, 0, 0);
    double symbolScale = 1;
    friend bool operator==(const PaintedShape&, const PaintedShape&) = default;
};

PaintedShape lerp(const PaintedShape& from, const PaintedShape& to, double t);

template <typename T>
class Fade {
public:
    // `widget` is repainted on every step and gives the frame clock.
    explicit Fade(QWidget* widget) : widget_(widget), progress_(frameClockFor(widget), 1) {
        progress_.setOnChange([this](double) { widget_->update(); });
    }

    // Moves towards `target`; an equal target changes nothing.
    void setTarget(const T& target, const std::optional<Animation>& animation) {
        if (target_ && *target_ == target) return;
        if (!target_ || !animation) {
            from_ = target;
            target_ = target;
            progress_.jumpTo(1);
            widget_->update();
            return;
        }
        from_ = current();
        target_ = target;
        progress_.setClock(frameClockFor(widget_));
        progress_.jumpTo(0);
        progress_.animateTo(1, *animation);
        widget_->update();
    }

    // Lands on the target, as when what is shown changes without an animation.
    void settle(const T& target) { setTarget(target, std::nullopt); }

    T current() const {
        if (!target_) return T{};
        return lerp(from_, *target_, progress_.value());
    }
    std::optional<T> target() const { return target_; }
    bool isAnimating() const { return progress_.isAnimating(); }

private:
    QWidget* widget_;
    Animator progress_;
    T from_{};
    std::optional<T> target_;
};

}  // namespace componentkit
