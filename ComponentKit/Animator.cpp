/*
 * Animates one number over a frame clock. animateTo records the start value, the start time and,
 * for springs, the current velocity, then registers a frame callback that samples the motion each
 * frame until it reports finished. jumpTo, and the clock's or this animator's animations switch,
 * land on the target at once. show() is the only path that changes value_, and it calls onChange
 * only on a real change.
 */
#include "ComponentKit/Animator.h"

namespace componentkit {

Animator::Animator(FrameClock& clock, double initialValue)
    : clock_(&clock), value_(initialValue), target_(initialValue) {}

Animator::~Animator() { stop(); }

void Animator::animateTo(double target, const Animation& animation) {
    // target_ is set first so that target() reports the new goal even when the change lands at
    // once.
    target_ = target;
    if (!enabled_ || !clock_->animationsEnabled()) {
        jumpTo(target);
        return;
    }
    animation_ = animation;
    from_ = value_;
    // Timing curves start at rest; only springs inherit the velocity of the interrupted motion.
    startVelocity_ = animation.isSpring() ? velocity_ : 0;
    startNanos_ = clock_->nowNanos();
    MotionSample first = sampleMotion(animation_, from_, target_, startVelocity_, 0);
    // A motion that already reports finished at time zero lands at once and requests no frames.
    if (first.finished) {
        jumpTo(target);
        return;
    }
    // An existing registration is reused: frame() reads the updated from_, startNanos_ and
    // animation_, so retargeting needs no new request.
    if (!token_) token_ = clock_->requestFrames([this](std::int64_t now) { frame(now); });
}

void Animator::jumpTo(double value) {
    stop();
    target_ = value;
    velocity_ = 0;
    show(value);
}

void Animator::setClock(FrameClock& clock) {
    if (&clock == clock_) return;
    bool running = token_ != 0;
    std::int64_t elapsed = clock_->nowNanos() - startNanos_;
    stop();
    clock_ = &clock;
    // The start time is shifted by the elapsed time so the motion continues at the same point on
    // the new clock.
    startNanos_ = clock_->nowNanos() - elapsed;
    if (running) token_ = clock_->requestFrames([this](std::int64_t now) { frame(now); });
}

void Animator::frame(std::int64_t nowNanos) {
    if (!clock_->animationsEnabled()) {
        jumpTo(target_);
        return;
    }
    double elapsed = double(nowNanos - startNanos_) / 1e9;
    MotionSample sample = sampleMotion(animation_, from_, target_, startVelocity_, elapsed);
    velocity_ = sample.velocity;
    if (sample.finished) stop();
    show(sample.value);
}

void Animator::stop() {
    if (!token_) return;
    clock_->cancel(token_);
    token_ = 0;
}

void Animator::show(double value) {
    if (value == value_) return;
    value_ = value;
    if (onChange_) onChange_(value_);
}

}  // namespace componentkit
