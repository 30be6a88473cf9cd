/*
 * Checks ControlStepper and its helpers. steppedUp and steppedDown refuse a step that would leave
 * the range or overflow the value type instead of clamping it. stepperValueText appends the unit
 * as given. Holding a button steps at once and then at fixed intervals on a VirtualMainLoop, and
 * every timer ends on release, when the button is hidden, or when the stepper is destroyed. In the
 * drag-track style a position maps to a value snapped down from the lower bound, and the thumb and
 * fill follow the fraction. The stepperDisplayStyle token swaps between the two styles on a live
 * stepper.
 */
#include "ComponentKit/Forms/ControlStepper.h"
#include "ComponentKit/Tokens.h"
#include "ControlFormsTesting.h"
#include "Platform/VirtualMainLoop.h"

#include <gtest/gtest.h>

#include <QTest>

#include <chrono>
#include <cstdint>
#include <limits>

using namespace componentkit;
using namespace std::chrono_literals;
using componentkit::testing::FormWindow;
using componentkit::testing::WriteLog;

namespace {

// The extremes of the 64-bit type, used to drive steps into overflow.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Holds a stepper bound to a write log and driven by the fixture's virtual loop, so its repeat
// timers fire only when the test advances the loop. The style is written to the environment before
// the stepper is built. The loop is declared first, so it is destroyed after the window and the
// stepper in it.
struct StepperFixture {
    explicit StepperFixture(std::int64_t start, std::int64_t lower, std::int64_t upper, std::int64_t step,
                            StepperDisplayStyle style = StepperDisplayStyle::buttons) {
        value.value = start;
        EnvScope::on(&window.root).write(env::stepperDisplayStyle, style);
        stepper = window.add(new ControlStepper(value.binding(), lower, upper, step, "ms", true, loop));
        window.root.resize(320, 80);
        window.activate();
    }

    // Press and release are separate so the test can advance the loop while the button is held.
    void press(QWidget* button) { QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center()); }
    void release(QWidget* button) { QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center()); }

    platform::VirtualMainLoop loop;
    WriteLog<std::int64_t> value;
    FormWindow window;
    ControlStepper* stepper;
};

}  // namespace

TEST(Stepper, StepsPastABoundOrBeyondTheTypeAreRefusedNotClamped) {
    struct Case {
        const char* name;
        std::int64_t value, step, lower, upper;
        std::optional<std::int64_t> up, down;
    };
    // Worked: 9 + 3 = 12 passes 10 and is refused, while 7 + 3 lands exactly on 10 and is allowed.
    // Below the range, 0 steps up to 1, not to the lower bound 5, and down is refused. A step of
    // -2 reverses, giving 3 up and 7 down. Stepping down by kMin from 0 would need −kMin, which
    // does not fit, so it is refused.
    const std::vector<Case> cases{
        {"inside", 5, 1, 0, 10, 6, 4},
        {"a step over the upper bound", 9, 3, 0, 10, std::nullopt, 6},
        {"a step under the lower bound", 1, 3, 0, 10, 4, std::nullopt},
        {"onto the bounds", 7, 3, 1, 10, 10, 4},
        {"a single-point range", 3, 1, 3, 3, std::nullopt, std::nullopt},
        {"below the range: no jump to the bound", 0, 1, 5, 10, 1, std::nullopt},
        {"a zero step writes the same value", 4, 0, 0, 10, 4, 4},
        {"a negative step reverses", 5, -2, 0, 10, 3, 7},
        {"overflow upwards", kMax - 1, 5, kMin, kMax, std::nullopt, kMax - 6},
        {"overflow downwards", kMin + 1, 5, kMin, kMax, kMin + 6, std::nullopt},
        {"negating the smallest step", 0, kMin, kMin, kMax, kMin, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(steppedUp(c.value, c.step, c.upper), c.up) << c.name;
        EXPECT_EQ(steppedDown(c.value, c.step, c.lower), c.down) << c.name;
    }
    EXPECT_EQ(steppedUp<std::int8_t>(120, 10, 127), std::nullopt);  // the value type's own width counts
    // Nothing is put between number and unit, so a blank has to be part of the unit.
    EXPECT_EQ(stepperValueText(5, "ms"), "5ms");
    EXPECT_EQ(stepperValueText(5, " ms"), "5 ms");
    EXPECT_EQ(stepperValueText(-5, std::nullopt), "-5");
}

TEST(Stepper, HoldingPlusStepsAtPressDownThenAtEachIntervalUntilRelease) {
    StepperFixture f(0, 0, 100, 1);
    // The press writes 1 at once. The next step comes 100 ms later, and 300 ms more add three
    // further steps, reaching 5.
    f.press(f.stepper->incrementButton());
    EXPECT_EQ(f.value.writes, (std::vector<std::int64_t>{1}));
    f.loop.advanceBy(99ms);
    EXPECT_EQ(f.value.value, 1);
    f.loop.advanceBy(1ms);
    EXPECT_EQ(f.value.value, 2);
    f.loop.advanceBy(300ms);
    EXPECT_EQ(f.value.value, 5);
    // After release, no further step comes and no timer is left pending.
    f.release(f.stepper->incrementButton());
    f.loop.advanceBy(1s);
    EXPECT_EQ(f.value.value, 5);
    EXPECT_EQ(f.loop.pendingCount(), 0u);
    EXPECT_EQ(f.stepper->valueText(), "5ms");
}

TEST(Stepper, APressOnADisabledButtonChangesNothingAndItsTimerEndsWithThePress) {
    StepperFixture f(0, 0, 10, 1);
    // At 0 with lower bound 0, minus is disabled: holding it for a second writes nothing, and
    // releasing it leaves no timer.
    ASSERT_FALSE(f.stepper->canDecrement());
    f.press(f.stepper->decrementButton());
    f.loop.advanceBy(1s);
    EXPECT_TRUE(f.value.writes.empty());
    f.release(f.stepper->decrementButton());
    EXPECT_EQ(f.loop.pendingCount(), 0u);

    // Held at the bound, plus keeps ticking without stepping; hiding the button ends it.
    f.value.value = 9;
    // From 9, the press writes 10, and the ticks that follow at the bound write nothing more.
    f.press(f.stepper->incrementButton());
    f.loop.advanceBy(1s);
    EXPECT_EQ(f.value.value, 10);
    // Hiding the held button stops its timer without any release.
    f.stepper->incrementButton()->hide();
    EXPECT_EQ(f.loop.pendingCount(), 0u);
}

TEST(Stepper, DestroyingAPressedStepperLeavesNoTimerBehind) {
    platform::VirtualMainLoop loop;
    WriteLog<std::int64_t> value;
    {
        FormWindow window;
        auto* stepper = window.add(new ControlStepper(value.binding(), 0, 10, 1, std::nullopt, false, loop));
        window.activate();
        // The press writes once and leaves a repeat timer pending. Leaving the scope destroys the
        // window with the stepper, which removes the timer, so advancing the loop afterwards adds
        // no writes.
        QTest::mousePress(stepper->incrementButton(), Qt::LeftButton);
        EXPECT_GT(loop.pendingCount(), 0u);
    }
    EXPECT_EQ(loop.pendingCount(), 0u);
    loop.advanceBy(1s);
    EXPECT_EQ(value.writes.size(), 1u);
}

TEST(StepperDragTrack, PositionsSnapDownToTheGridFromTheLowerBound) {
    struct Case {
        const char* name;
        double x, width;
        std::int64_t lower, upper, step;
        std::optional<std::int64_t> expected;
    };
    // Worked: 95 / 200 of 0...100 is 47.5, which snaps down to 40. 260 points is past the end, and
    // the last grid point of step 30 is 90. With lower 5 and step 4, the midpoint 15 is 2.5 steps,
    // floored to 2, giving 13. Without a positive step, 3.5 still comes out as 3. The span from
    // kMin to kMax does not fit the type, so it gives no value, while -1...kMax − 1 just fits.
    const std::vector<Case> cases{
        {"snaps down, not to the nearest", 95, 200, 0, 100, 10, 40},
        {"past the end stops at the last grid point", 260, 200, 0, 100, 30, 90},
        {"left of the track", -40, 200, 0, 100, 30, 0},
        {"grid from the lower bound", 100, 200, 5, 25, 4, 13},
        {"a single-point range", 150, 200, 7, 7, 1, 7},
        {"no snapping without a positive step", 100, 200, 0, 7, 0, 3},
        {"negative step", 100, 200, 0, 7, -2, 3},
        {"full 64-bit range", 200, 200, kMin, kMax, 1, std::nullopt},
        {"widest range that fits", 200, 200, -1, kMax - 1, 1, kMax - 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stepperTrackValue(c.x, c.width, c.lower, c.upper, c.step), c.expected) << c.name;
    }
    // The fraction is not clamped: a single-point range gives 0, and a value below the range gives
    // a negative fraction.
    EXPECT_EQ(stepperTrackFraction(50, 0, 100), 0.5);
    EXPECT_EQ(stepperTrackFraction(3, 3, 3), 0);
    EXPECT_LT(stepperTrackFraction(-10, 0, 100), 0);
}

TEST(StepperDragTrack, ThumbAndFillFollowTheFractionWithinTheGroove) {
    // At fraction 0.5 of a 200-wide groove the fill is 100 and the thumb is centred at 100, 2.4
    // wide and 28.8 high for a 32-high groove.
    const StepperTrackGeometry middle = stepperTrackGeometry(200, 32, 0.5, 0.8, false);
    EXPECT_DOUBLE_EQ(middle.fillWidth, 100);
    EXPECT_DOUBLE_EQ(middle.thumb.center().x(), 100);
    EXPECT_DOUBLE_EQ(middle.thumb.width(), 2.4);
    EXPECT_DOUBLE_EQ(middle.thumb.height(), 28.8);
    // Below the range the fill is 0 and the thumb rests at the left edge; with the last argument
    // true the thumb stretches by 1.15.
    const StepperTrackGeometry below = stepperTrackGeometry(200, 32, -0.3, 0.8, true);
    EXPECT_EQ(below.fillWidth, 0);
    EXPECT_EQ(below.thumb.left(), 0);
    EXPECT_EQ(below.thumbStretch, 1.15);
    // Above the range the fill runs on to 280, but the thumb stops flush with the right edge at
    // 200 − 2.4.
    const StepperTrackGeometry above = stepperTrackGeometry(200, 32, 1.4, 0.8, false);
    EXPECT_DOUBLE_EQ(above.fillWidth, 280);
    EXPECT_DOUBLE_EQ(above.thumb.left(), 200 - 2.4);
}

TEST(StepperDragTrack, DraggingWritesEveryChangeAndEndButtonsRepeatAtTheirOwnInterval) {
    StepperFixture f(0, 0, 100, 10, StepperDisplayStyle::dragTrack);
    ASSERT_NE(f.stepper->track(), nullptr);
    QWidget* track = f.stepper->track();
    const int y = track->height() / 2;
    // The press at 0.475 of the width writes 40. The move to the last pixel is just under the full
    // width, so it snaps down to 90, not 100; each change during the drag writes once.
    QTest::mousePress(track, Qt::LeftButton, {}, QPoint(int(track->width() * 0.475), y));
    EXPECT_TRUE(f.stepper->isDragging());
    QTest::mouseMove(track, QPoint(track->width() - 1, y));
    QTest::mouseRelease(track, Qt::LeftButton, {}, QPoint(track->width() - 1, y));
    EXPECT_FALSE(f.stepper->isDragging());
    ASSERT_EQ(f.value.writes.size(), 2u);
    EXPECT_EQ(f.value.writes[0], 40);
    EXPECT_EQ(f.value.writes[1], 90);

    f.value.value = 0;
    // The track's end buttons step at once and then every 80 ms, so 10, then 20 after 80 ms, then
    // 40 after 160 ms more.
    f.press(f.stepper->incrementButton());
    EXPECT_EQ(f.value.value, 10);
    f.loop.advanceBy(80ms);
    EXPECT_EQ(f.value.value, 20);
    f.loop.advanceBy(160ms);
    EXPECT_EQ(f.value.value, 40);
    f.release(f.stepper->incrementButton());
    EXPECT_FALSE(f.stepper->hasTrackRepeatTimer());
    f.loop.advanceBy(1s);
    EXPECT_EQ(f.value.value, 40);
}

TEST(StepperDragTrack, ADisabledEndButtonStartsNoTimerButStillShowsItsPress) {
    StepperFixture f(100, 0, 100, 10, StepperDisplayStyle::dragTrack);
    // At the upper bound 100 plus is disabled, so the press starts no timer and writes nothing.
    f.press(f.stepper->incrementButton());
    EXPECT_FALSE(f.stepper->hasTrackRepeatTimer());
    EXPECT_EQ(f.loop.pendingCount(), 0u);
    EXPECT_TRUE(f.value.writes.empty());
    // Even the disabled look shows the press, shrinking to 0.85 scale at 0.4 opacity.
    const TrackEndButtonLook pressed = trackEndButtonLook(0.08, Color::accent(), false, false, true);
    EXPECT_EQ(pressed.scale, 0.85);
    EXPECT_EQ(pressed.opacity, 0.4);
    f.release(f.stepper->incrementButton());

    // A press in progress ends when its button is hidden.
    f.press(f.stepper->decrementButton());
    // From 100 minus is enabled, so its press starts the repeat timer that hiding the button then
    // ends.
    EXPECT_TRUE(f.stepper->hasTrackRepeatTimer());
    f.stepper->decrementButton()->hide();
    EXPECT_FALSE(f.stepper->hasTrackRepeatTimer());
}

TEST(Stepper, TheStyleTokenSwapsTheWholeContent) {
    StepperFixture f(3, 0, 10, 1);
    EXPECT_EQ(f.stepper->track(), nullptr);
    // Writing the style token to the root swaps a live stepper from buttons to a drag track.
    EnvScope::on(&f.window.root).write(env::stepperDisplayStyle, StepperDisplayStyle::dragTrack);
    EXPECT_EQ(f.stepper->displayStyle(), StepperDisplayStyle::dragTrack);
    EXPECT_NE(f.stepper->track(), nullptr);
    // A disabled pill button shows at half opacity with a primary symbol at 0.4, and its shading
    // is six times 0.08, so 0.48.
    const PillStepButtonLook disabled = pillStepButtonLook(0.08, false, false, true);
    EXPECT_EQ(disabled.opacity, 0.5);
    EXPECT_EQ(disabled.symbolColor, Color::primary().opacity(0.4));
    EXPECT_EQ(disabled.shading, Color::primary().opacity(0.08 * 6));  // a disabled button still shows its press
}
