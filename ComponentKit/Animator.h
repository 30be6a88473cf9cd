#pragma once

// One animated number over a frame clock. Interrupting an animation starts the new one from
// the value on screen (springs also keep their velocity). With animations switched off every
// change lands at once.
//
//   Animator hover(frameClockFor(this));
//   hover.setOnChange([this](double) { update(); });
//   hover.animateTo(1.0, env(env::motionFast));

#include "ComponentKit/Animation.h"
#include "ComponentKit/FrameClock.h"

#include <cstdint>
#include <functional>

namespace componentkit {

class Animator {
public:
    explicit Animator(FrameClock& clock, double initialValue = 0);
    ~Animator();
    Animator(const Animator&) = delete;
    Animator& operator=(const Animator&) = delete;

    void animateTo(double target, const Animation& animation);
    // Stops any animation and shows `value` at once.
    void jumpTo(double value);

    double value() const { return value_; }
    double target() const { return target_; }
    double velocity() const { return velocity_; }
    bool isAnimating() const { return token_ != 0; }

    // Called with the new value whenever it changes.
    void setOnChange(std::function<void(double)> onChange) { onChange_ = std::move(onChange); }
    // Off: every later change of this one animator jumps to its target. The switch for all
    // motion is the clock's (FrameClock::setAnimationsEnabled).
    void setEnabled(bool enabled) { enabled_ = enabled; }
    // Moves to another clock; a running animation goes on from where it is.
    void setClock(FrameClock& clock);

private:
    void frame(std::int64_t nowNanos);
    void stop();
    void show(double value);

    FrameClock* clock_;
    Animation animation_;
    double value_;
    double velocity_ = 0;
    double from_ = 0;
    double target_;
    double startVelocity_ = 0;
    std::int64_t startNanos_ = 0;
    FrameClock::Token token_ = 0;
    bool enabled_ = true;
    std::function<void(double)> onChange_;
};

}  // namespace componentkit
