#pragma once

// Six named animations, carried by the environment value `motionScale`. Writing a scale
// leaves the single animation tokens (`motion`, `motionFast`, ...) alone.

#include "ComponentKit/Animation.h"

namespace componentkit {

struct MotionScale {
    Animation standard;
    Animation fast;
    Animation spring;
    Animation ultraFast;
    Animation snappy;
    Animation interactive;

    // The standard set (named so because `standard` is also a field).
    static constexpr MotionScale standardScale() {
        return {Animation::spring(0.22, 1.0),  Animation::easeOut(0.1),
                Animation::spring(0.25, 0.75), Animation::spring(0.12, 0.9),
                Animation::spring(0.22, 0.8),  Animation::interactiveSpring(0.25, 0.8, 0.25)};
    }
    // Every motion instant, for users who ask the system to reduce motion.
    static constexpr MotionScale reduced() {
        constexpr Animation none = Animation::linear(0);
        return {none, none, none, none, none, none};
    }

    friend constexpr bool operator==(const MotionScale&, const MotionScale&) = default;
};

}  // namespace componentkit
