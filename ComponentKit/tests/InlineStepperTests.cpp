/*
 * Checks InlineStepper, which binds an int64 value and, when its buttons are pressed, writes the
 * value minus or plus a step. The result is clamped to a range and saturates at the integer
 * limits. Each fixture builds a FormWindow around a WriteLog binding, so a test reads what was
 * written, in order. The tests cover which presses write and what, a single write at press-down,
 * disabled buttons ignoring pointer input and dropping their press once a step reaches the bound,
 * and how the value text is formatted and sized.
 */
#include "ComponentKit/Forms/InlineStepper.h"
#include "ComponentKit/Tokens.h"
#include "ControlFormsTesting.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QTest>

#include <limits>
#include <optional>

using namespace componentkit;
using componentkit::testing::FormWindow;
using componentkit::testing::WriteLog;

namespace {

// The int64 limits, for checking that a step saturates rather than wraps around.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

struct InlineFixture {
    InlineFixture(std::int64_t start, std::int64_t lower, std::int64_t upper, std::int64_t step,
                  InlineStepper::Format format = {}) {
        // Set before the stepper is built, so the stepper starts from this value.
        value.value = start;
        stepper = window.add(new InlineStepper(value.binding(), lower, upper, step, std::move(format)));
        window.activate();
    }
    // Presses and releases land on the button's centre.
    void press(QWidget* button) { QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center()); }
    void release(QWidget* button) { QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center()); }
    void hover(QWidget* button) {
        // The enter event is sent straight to the button, with no real pointer involved.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(button, &enter);
    }

    WriteLog<std::int64_t> value;  // outlives the window that writes it
    FormWindow window;
    InlineStepper* stepper;
};

}  // namespace

// A press on each button, from the same start: what it writes, or nothing when the button is
// disabled.
TEST(InlineStepper, StepsClampToTheRangeAndSaturateAtTheIntegerLimits) {
    struct Case {
        const char* name;
        std::int64_t value, lower, upper, step;
        std::optional<std::int64_t> minus, plus;
    };
    // Worked cases. From 9 with step 5 in [0,10], minus writes 4, and plus gives 14, clamped to
    // 10. From 3, minus gives −2, clamped to 0. From 0 in [5,10], plus writes 1, not 5. A step of
    // 0 writes 5 back for both buttons. kMax−1 plus 5 saturates at kMax. 0 minus kMax is −kMax,
    // one above kMin.
    const std::vector<Case> cases{
        {"inside", 5, 0, 10, 1, 4, 6},
        {"a step past the upper bound lands on it", 9, 0, 10, 5, 4, 10},
        {"a step past the lower bound lands on it", 3, 0, 10, 5, 0, 8},
        {"at the lower bound minus is disabled", 0, 0, 10, 1, std::nullopt, 1},
        {"at the upper bound plus is disabled", 10, 0, 10, 5, 5, std::nullopt},
        {"bounds and value equal: both disabled", 4, 4, 4, 1, std::nullopt, std::nullopt},
        {"below the range: no jump to the bound", 0, 5, 10, 1, std::nullopt, 1},
        {"above the range", 15, 0, 10, 2, 13, std::nullopt},
        {"step zero writes the value back", 5, 0, 10, 0, 5, 5},
        {"saturates at the largest integer", kMax - 1, kMin, kMax, 5, kMax - 6, kMax},
        {"saturates at the smallest integer", kMin + 1, kMin, kMax, 5, kMin, kMin + 6},
        {"the widest step", 0, kMin, kMax, kMax, -kMax, kMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool plus : {false, true}) {
            // Each button gets a fresh fixture, so both presses start from c.value and the log
            // holds one press only.
            InlineFixture f(c.value, c.lower, c.upper, c.step);
            QWidget* button = plus ? f.stepper->incrementButton() : f.stepper->decrementButton();
            f.press(button);
            f.release(button);
            const std::optional<std::int64_t> expected = plus ? c.plus : c.minus;
            EXPECT_EQ(f.value.writes, expected ? std::vector<std::int64_t>{*expected} : std::vector<std::int64_t>{})
                << (plus ? "plus" : "minus");
        }
    }
    // Stepping 0 down by kMin would need −kMin, one past kMax, so the result saturates at kMax.
    EXPECT_EQ(inlineSteppedDown(0, kMin, kMin), kMax) << "minus a negative step saturates upwards";
}

TEST(InlineStepper, APressActsOnceAtPressDownHoweverLongItIsHeld) {
    InlineFixture f(0, 0, 100, 1);
    QWidget* plus = f.stepper->incrementButton();
    f.press(plus);
    EXPECT_EQ(f.value.writes, std::vector<std::int64_t>{1});
    // Five seconds held and a drag off the button add no second write.
    f.window.clock.advance(5.0);
    QTest::mouseMove(plus, QPoint(-40, -40));
    EXPECT_EQ(f.value.writes, std::vector<std::int64_t>{1});
    const InlineStepButtonLook pressed = f.stepper->incrementLook();
    // While held, the button is at scale 0.88 and its fill is 5 times the 0.05 base.
    EXPECT_DOUBLE_EQ(pressed.scale, 0.88);
    EXPECT_EQ(pressed.shape.fill, ShapeStyle(Color::primary().opacity(0.05 * 5)));
    f.release(plus);
    f.window.settle();
    EXPECT_EQ(f.value.writes, std::vector<std::int64_t>{1});
    EXPECT_DOUBLE_EQ(f.stepper->incrementLook().scale, 1.0);
    EXPECT_EQ(f.stepper->valueText(), "1");
}

TEST(InlineStepper, ADisabledButtonIgnoresPressAndHover) {
    InlineFixture f(0, 0, 10, 1);
    QWidget* minus = f.stepper->decrementButton();
    QWidget* plus = f.stepper->incrementButton();
    f.hover(minus);
    f.press(minus);
    f.window.settle();
    EXPECT_TRUE(f.value.writes.empty());
    const InlineStepButtonLook disabled = f.stepper->decrementLook();
    // At 0 on a lower bound of 0, minus is disabled: the fill is 2× the base and opacity is 0.4.
    // Its hover and press changed neither the fill nor the scale.
    EXPECT_EQ(disabled.shape.fill, ShapeStyle(Color::primary().opacity(0.05 * 2)));
    EXPECT_DOUBLE_EQ(disabled.scale, 1.0);
    EXPECT_DOUBLE_EQ(disabled.opacity, 0.4);
    EXPECT_EQ(disabled.symbolColor, Color::primary().opacity(0.4));

    f.hover(plus);
    f.window.settle();
    // An enabled button shows hover at 3.5× the base, where a disabled one stays at 2×.
    EXPECT_EQ(f.stepper->incrementLook().shape.fill, ShapeStyle(Color::primary().opacity(0.05 * 3.5)));

    // Pressing plus onto the bound disables it mid-press; it lets go of its press and hover.
    f.value.value = 9;
    f.stepper->refresh();
    f.press(plus);
    f.window.settle();
    EXPECT_EQ(f.value.value, 10);
    const InlineStepButtonLook atBound = f.stepper->incrementLook();
    EXPECT_DOUBLE_EQ(atBound.scale, 1.0);
    EXPECT_EQ(atBound.shape.fill, ShapeStyle(Color::primary().opacity(0.05 * 2)));
    EXPECT_TRUE(plus->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(InlineStepper, ValueTextFormatsAndKeepsItsMinimumWidth) {
    struct Case {
        std::int64_t value;
        InlineStepper::Format format;
        std::string text;
    };
    const std::vector<Case> cases{
        {-3, {}, "-3"},
        {1000, {}, "1000"},
        {7, [](std::int64_t v) { return std::to_string(v) + " ms"; }, "7 ms"},
    };
    for (const Case& c : cases) {
        // A range spanning the whole of int64 keeps every value inside it, so only the formatting
        // is tested.
        InlineFixture f(c.value, kMin, kMax, 1, c.format);
        EXPECT_EQ(f.stepper->valueText(), c.text);
    }
    InlineFixture narrow(5, 0, 10, 1);
    // 28 is the label's minimum width. A short "5" stays at it, while a long text grows past it.
    EXPECT_EQ(narrow.stepper->valueLabel()->sizeHint().width(), 28);
    InlineFixture wide(5, 0, 10, 1, [](std::int64_t) { return std::string("a long value text"); });
    EXPECT_GT(wide.stepper->valueLabel()->sizeHint().width(), 28);

    // A value written elsewhere shows after refresh, and the buttons follow it.
    narrow.value.value = 10;
    // refresh re-reads the bound value and re-evaluates both buttons. At 10, plus is disabled.
    narrow.stepper->refresh();
    EXPECT_EQ(narrow.stepper->valueText(), "10");
    EXPECT_FALSE(narrow.stepper->canIncrement());
    EXPECT_TRUE(narrow.stepper->incrementButton()->testAttribute(Qt::WA_TransparentForMouseEvents));
}
