/*
 * Tests the inline stepper's bounds and overflow rules, its value text, its token-driven look and
 * its handling of clicks. The stepper reads and writes through a Binding: either a WriteLog's
 * binding, which records each write, or a stored one read back with get(). steppedValue and
 * unitSuffix are also called directly. Clicks are sent as raw press and release events at points
 * taken from the stepper's own button rectangles.
 */
#include "ComponentKit/Environment.h"
#include "ComponentKit/TokenWrites.h"
#include "ComponentKit/Tokens.h"
#include "ComponentKit/tests/ControlFormsTesting.h"
#include "SettingsKitUI/SettingsInlineStepper.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <climits>
#include <cstdint>

using namespace componentkit;
using namespace settingskitui;
using componentkit::testing::WriteLog;

namespace {

// Sends a press with the left button held and then a release with no button held, straight to the
// widget, so no window or focus is needed.
void click(QWidget* widget, QPointF at) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

}  // namespace

TEST(SettingsInlineStepper, StepsOnlyWithinTheRangeAndDisablesAButtonAtItsBound) {
    // A range, step and start value, which buttons should be enabled, and the value after one step
    // down or one step up.
    struct Case {
        const char* name;
        int lower, upper, step, value;
        bool canDown, canUp;
        int afterDown, afterUp;
    };
    // In "a step past the top", 340 + 30 = 370 exceeds 350, so up leaves 340 while the button
    // stays enabled; likewise 110 − 30 = 80 at the bottom. From 400, above the range, down is
    // expected to write 390 and up is disabled.
    const std::vector<Case> cases = {
        {"at the lower bound", 100, 350, 10, 100, false, true, 100, 110},
        {"at the upper bound", 100, 350, 10, 350, true, false, 340, 350},
        {"a step past the top", 100, 350, 30, 340, true, true, 340 - 30, 340},
        {"a step past the bottom", 100, 350, 30, 110, true, true, 110, 140},
        {"above the range", 100, 350, 10, 400, true, false, 390, 400},
        {"equal bounds", 200, 200, 10, 200, false, false, 200, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each direction gets a fresh stepper and log, so the write count below covers exactly one
        // step.
        for (StepDirection direction : {StepDirection::down, StepDirection::up}) {
            WriteLog<int> log;
            log.value = c.value;
            // The arguments are the binding, lower bound, upper bound, step and 42; the look is
            // read before any step.
            SettingsInlineStepper stepper(log.binding(), c.lower, c.upper, c.step, 42);
            const InlineStepperLook look = stepper.look();
            EXPECT_EQ(look.minus.enabled, c.canDown);
            EXPECT_EQ(look.plus.enabled, c.canUp);
            // An enabled minus draws primary at 0.9 opacity, and a disabled one draws secondary at
            // 0.45.
            EXPECT_EQ(look.minus.color,
                      c.canDown ? Color::primary().opacity(0.9) : Color::secondary().opacity(0.45));
            if (direction == StepDirection::down) {
                stepper.stepDown();
                EXPECT_EQ(log.value, c.afterDown);
            } else {
                stepper.stepUp();
                EXPECT_EQ(log.value, c.afterUp);
            }
            // A step that leaves the value where it is writes nothing.
            EXPECT_EQ(log.writes.size(), log.value == c.value ? 0u : 1u);
        }
    }
}

TEST(SettingsInlineStepper, AStepBeyondTheIntegerLimitsIsOutOfRange) {
    // INT_MAX − 5 + 10 would overflow, so steppedValue returns nullopt instead of wrapping; the
    // same holds below INT_MIN.
    EXPECT_EQ(steppedValue(INT_MAX - 5, 10, StepDirection::up, INT_MIN, INT_MAX), std::nullopt);
    EXPECT_EQ(steppedValue(INT_MIN + 5, 10, StepDirection::down, INT_MIN, INT_MAX), std::nullopt);
    // Landing exactly on INT_MAX is allowed.
    EXPECT_EQ(steppedValue(INT_MAX - 5, 5, StepDirection::up, INT_MIN, INT_MAX), INT_MAX);
    // Unsigned 3 − 10 would wrap, and uint8 250 + 10 exceeds 255; both give nullopt.
    EXPECT_EQ(steppedValue(3u, 10, StepDirection::down, 0u, UINT_MAX), std::nullopt);
    EXPECT_EQ(steppedValue<std::uint8_t>(250, 10, StepDirection::up, 0, 255), std::nullopt);
    // Stepping down by INT64_MIN from 0 would need −INT64_MIN, which int64 cannot hold.
    EXPECT_EQ(steppedValue<std::int64_t>(0, INT64_MIN, StepDirection::down, INT64_MIN, INT64_MAX), std::nullopt);

    auto value = Binding<int>::stored(INT_MAX - 1);
    SettingsInlineStepper stepper(value, INT_MIN, INT_MAX, 10, 80);
    EXPECT_TRUE(stepper.look().plus.enabled);  // below the bound, so it may be clicked
    // INT_MAX − 1 + 10 overflows, so the step writes nothing and the value stays.
    stepper.stepUp();
    EXPECT_EQ(value.get(), INT_MAX - 1);
}

TEST(SettingsInlineStepper, ShowsTheUnitThatTheCallbackAppendsToTheNumber) {
    using Unit = std::function<std::string(int)>;
    struct Case {
        const char* name;
        Unit unit;
        std::string text;
    };
    // With no callback the text is the bare number. The "another form" callback yields "0.120000
    // s", which does not begin with "120", so no suffix is found and the bare number is shown.
    for (const Case& c : {Case{"no callback", {}, "120"},
                          Case{"number and unit", [](int v) { return std::to_string(v) + " ms"; }, "120 ms"},
                          Case{"another form", [](int v) { return std::to_string(v / 1000.0) + " s"; }, "120"},
                          Case{"bare number", [](int v) { return std::to_string(v); }, "120"}}) {
        SCOPED_TRACE(c.name);
        auto value = Binding<int>::stored(120);
        SettingsInlineStepper stepper(value, 100, 350, 10, 42, c.unit);
        EXPECT_EQ(stepper.look().value.text, c.text);
    }
    // unitSuffix returns what the callback adds after the number's own text: " ms" for 100, an
    // empty string when nothing is added, and nullopt when the output does not start with the
    // number.
    EXPECT_EQ(unitSuffix<int>(100, [](int v) { return std::to_string(v) + " ms"; }), " ms");
    EXPECT_EQ(unitSuffix<int>(1500, [](int) { return std::string("1.5 s"); }), std::nullopt);
    EXPECT_EQ(unitSuffix<int>(100, [](int v) { return std::to_string(v); }), "");
}

TEST(SettingsInlineStepper, TakesItsBoxFromTheTokensUnderEachPreset) {
    struct Case {
        const char* name;
        EnvChain writes;
        double fill;
        double radius;
    };
    // The settings preset lowers the fill from 0.1 to 0.07. The radius never drops below 6, so an
    // inline radius of 2 still gives 6 while 9 gives 9.
    for (const Case& c : {Case{"default tokens", EnvChain(), 0.1, 6},
                          Case{"settings preset", writes::componentPreset(ComponentPreset::settings), 0.07, 6},
                          Case{"small inline radius", EnvChain().write(env::inlineCornerRadius, 2.0), 0.1, 6},
                          Case{"large inline radius", EnvChain().write(env::inlineCornerRadius, 9.0), 0.1, 9}}) {
        SCOPED_TRACE(c.name);
        QWidget root;
        EnvScope::on(&root).append(c.writes);
        // Parented to root so it takes root's environment; the eight-digit value checks that a
        // long number does not widen it.
        auto* stepper = new SettingsInlineStepper(Binding<int>::stored(12345678), 0, 99999999, 1, 42, {}, &root);
        const InlineStepperLook look = stepper->look();
        EXPECT_EQ(look.box.cornerRadius, c.radius);
        EXPECT_DOUBLE_EQ(look.box.fill->color()->alpha(), c.fill);
        EXPECT_DOUBLE_EQ(look.box.stroke->color.alpha(), 0.08);
        EXPECT_EQ(look.box.stroke->width, 0.8);
        // Spacing, button size and padding stay the same under every preset. With the 42 passed
        // in, they make the width: 3 + 18 + 4 + 42 + 4 + 18 + 3 = 92.
        EXPECT_EQ(look.spacing, 4);
        EXPECT_EQ(look.buttonSize, 18);
        EXPECT_EQ(look.padding, 3);
        EXPECT_EQ(look.minus.symbol, "minus");
        EXPECT_EQ(look.plus.symbol, "plus");
        EXPECT_EQ(look.value.font, Font::system(12, FontWeight::medium, FontDesign::monospaced));
        // However long the value, the stepper keeps its width.
        EXPECT_EQ(stepper->sizeHint().width(), 3 + 18 + 4 + 42 + 4 + 18 + 3);
    }
}

TEST(SettingsInlineStepper, EachClickOnAnEnabledButtonMakesOneStep) {
    QWidget root;
    auto value = Binding<int>::stored(100);
    auto* stepper = new SettingsInlineStepper(value, 100, 350, 10, 42, {}, &root);
    // Sized to its hint so the button rectangles lie inside the widget.
    stepper->resize(stepper->sizeHint());
    // At the lower bound of 100, the minus click does nothing.
    click(stepper, stepper->minusRect().center());
    EXPECT_EQ(value.get(), 100);
    click(stepper, stepper->plusRect().center());
    click(stepper, stepper->plusRect().center());
    EXPECT_EQ(value.get(), 120);
    click(stepper, QPointF(stepper->width() / 2.0, stepper->height() / 2.0));  // the value text is no button
    click(stepper, stepper->minusRect().center());
    EXPECT_EQ(value.get(), 110);
    // Disabling the parent disables the stepper too, and a direct stepUp then changes nothing.
    root.setEnabled(false);
    stepper->stepUp();
    EXPECT_EQ(value.get(), 110);
}
