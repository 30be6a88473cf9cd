/*
 * Checks Animator against a ManualFrameClock that moves time only when the test says so, which
 * lets each value be read at chosen moments. Each test sets up a clock and an animator at a start
 * value and calls animateTo with an Animation curve. It then steps the clock with advance,
 * advanceFrames or runUntilIdle and reads value, velocity and isAnimating, while hasSubscribers
 * shows whether the animator still listens to the clock. The cases cover ease-out, linear, spring
 * and instant curves, interruption mid-flight, the enabled switch and destruction.
 */
#include "ComponentKit/Animator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace componentkit;

// With a 0.1 s curve, 0.05 + 0.04 = 0.09 s still leaves it running. The last 0.01 s lands it
// exactly on 100, and at that point the animator drops its clock subscription.
TEST(Animator, TheEaseOutCurveArrivesExactlyAtItsDuration) {
    ManualFrameClock clock;
    Animator animator(clock, 0);
    animator.animateTo(100, Animation::easeOut(0.1));
    clock.advance(0.05);
    EXPECT_TRUE(animator.isAnimating());
    // Ease-out covers more than half the way in the first half of the time.
    EXPECT_GT(animator.value(), 50);
    EXPECT_LT(animator.value(), 100);
    clock.advance(0.04);
    EXPECT_TRUE(animator.isAnimating());
    clock.advance(0.01);
    EXPECT_FALSE(animator.isAnimating());
    EXPECT_EQ(animator.value(), 100);
    EXPECT_FALSE(clock.hasSubscribers());
}

// This clock is built with a 0.025 s frame interval, so 0.05 s is two frames. Halfway through a
// 0.1 s linear run from 10 to 20 the value is 15.
TEST(Animator, LinearMotionIsProportionalToTime) {
    ManualFrameClock clock(0.025);
    Animator animator(clock, 10);
    animator.animateTo(20, Animation::linear(0.1));
    clock.advance(0.05);
    EXPECT_NEAR(animator.value(), 15, 1e-9);
}

// Each spring runs from 0 to 1 until the clock has nothing left to drive, and runUntilIdle returns
// how long that took. That time must lie between half the response and three responses plus one
// second, and the last value passed to onChange must be exactly the target.
TEST(Animator, SpringsSettleOnTheirTarget) {
    for (const Animation& spring : {Animation::spring(0.22, 1.0), Animation::spring(0.25, 0.75),
                                    Animation::spring(0.3, 1.5), Animation::interactiveSpring(0.25, 0.8, 0.25)}) {
        // Tags failures with the damping fraction so the failing spring can be told apart.
        SCOPED_TRACE(spring.dampingFraction);
        ManualFrameClock clock;
        Animator animator(clock, 0);
        std::vector<double> shown;
        animator.setOnChange([&shown](double v) { shown.push_back(v); });
        animator.animateTo(1, spring);
        double took = clock.runUntilIdle();
        EXPECT_FALSE(animator.isAnimating());
        EXPECT_EQ(animator.value(), 1);
        EXPECT_GT(took, spring.response / 2);
        EXPECT_LT(took, 3 * spring.response + 1);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), 1);
    }
}

TEST(Animator, AnUnderdampedSpringOvershootsAndACriticalOneDoesNot) {
    // peak records the highest value any frame reported. A damping fraction of 0.5 must pass 1 by
    // more than 5%, while 1.0 must never pass 1.
    auto peak = [](const Animation& spring) {
        ManualFrameClock clock;
        Animator animator(clock, 0);
        double highest = 0;
        animator.setOnChange([&highest](double v) { highest = std::max(highest, v); });
        animator.animateTo(1, spring);
        clock.runUntilIdle();
        return highest;
    };
    EXPECT_GT(peak(Animation::spring(0.25, 0.5)), 1.05);
    EXPECT_LE(peak(Animation::spring(0.22, 1.0)), 1.0);
}

// After 0.5 s of a 1 s linear run from 0 to 100 the value is 50, and the new 1 s run to 0 starts
// from there. One frame later it has covered 50 × frameInterval of the remaining 50.
TEST(Animator, AnInterruptedAnimationStartsFromTheValueOnScreen) {
    ManualFrameClock clock;
    Animator animator(clock, 0);
    animator.animateTo(100, Animation::linear(1));
    clock.advance(0.5);
    ASSERT_NEAR(animator.value(), 50, 1e-9);

    animator.animateTo(0, Animation::linear(1));
    clock.advanceFrames(1);
    EXPECT_NEAR(animator.value(), 50 - 50 * clock.frameInterval(), 1e-9);

    // A spring carries the velocity it had on.
    Animator spring(clock, 0);
    spring.animateTo(1, Animation::spring(0.3, 1.0));
    // The spring is caught 0.05 s in with positive velocity. Reversing the target keeps that
    // velocity, so one frame later the value is still above where it was caught.
    clock.advance(0.05);
    double before = spring.value();
    double velocity = spring.velocity();
    ASSERT_GT(velocity, 0);
    spring.animateTo(0, Animation::spring(0.3, 1.0));
    clock.advanceFrames(1);
    EXPECT_GT(spring.value(), before);  // still moving up for a moment
}

// A zero-length linear curve sets the value without subscribing to the clock. With the animator
// disabled, even a spring lands at once. Each landing is one onChange call, and animating to the
// value already held adds none, so the count stays at 2.
TEST(Animator, InstantCurvesAndTheOffSwitchLandAtOnce) {
    ManualFrameClock clock;
    Animator animator(clock, 0);
    int changes = 0;
    animator.setOnChange([&changes](double) { ++changes; });
    animator.animateTo(5, Animation::linear(0));
    EXPECT_EQ(animator.value(), 5);
    EXPECT_FALSE(clock.hasSubscribers());

    animator.setEnabled(false);
    animator.animateTo(9, Animation::spring(0.5, 0.5));
    EXPECT_EQ(animator.value(), 9);
    EXPECT_EQ(changes, 2);
    animator.animateTo(9, Animation::easeOut(1));
    EXPECT_EQ(changes, 2);
}

// Leaving the scope while a 1 s animation runs must unsubscribe it, so the later advance has no
// callback into the destroyed animator.
TEST(Animator, DestroyingAnAnimatorStopsItsFrames) {
    ManualFrameClock clock;
    {
        Animator animator(clock, 0);
        animator.animateTo(1, Animation::easeOut(1));
        EXPECT_TRUE(clock.hasSubscribers());
    }
    EXPECT_FALSE(clock.hasSubscribers());
    clock.advance(1);
}
