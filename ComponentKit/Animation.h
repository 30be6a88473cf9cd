#pragma once

// Animation curves as values, and the motion they describe. The Animator (Animator.h) drives
// them over a frame clock.

namespace componentkit {

struct Animation {
    enum class Curve { spring, interactiveSpring, easeOut, linear, easeInOut };

    Curve curve = Curve::linear;
    double duration = 0;         // seconds; timing curves only
    double response = 0;         // seconds per undamped oscillation; springs only
    double dampingFraction = 0;  // 1 is critically damped; springs only
    double blendDuration = 0;    // seconds; springs only

    static constexpr Animation spring(double response, double dampingFraction, double blendDuration = 0) {
        return {Curve::spring, 0, response, dampingFraction, blendDuration};
    }
    static constexpr Animation interactiveSpring(double response, double dampingFraction, double blendDuration) {
        return {Curve::interactiveSpring, 0, response, dampingFraction, blendDuration};
    }
    static constexpr Animation easeOut(double duration) { return {Curve::easeOut, duration, 0, 0, 0}; }
    static constexpr Animation linear(double duration) { return {Curve::linear, duration, 0, 0, 0}; }
    static constexpr Animation easeInOut(double duration) { return {Curve::easeInOut, duration, 0, 0, 0}; }

    bool isSpring() const { return curve == Curve::spring || curve == Curve::interactiveSpring; }

    friend constexpr bool operator==(const Animation&, const Animation&) = default;
};

// Where a value is `elapsed` seconds into a motion from `from` to `to` that started with
// velocity `initialVelocity` (units per second). Springs carry the velocity; timing curves
// start at rest. `finished` is true once the value has arrived (then `value` is exactly `to`).
struct MotionSample {
    double value = 0;
    double velocity = 0;
    bool finished = false;
};

MotionSample sampleMotion(const Animation& animation, double from, double to, double initialVelocity,
                          double elapsed);

}  // namespace componentkit
