/*
 * Tests ControlToggle bound to a WriteLog, which records every value written through the binding.
 * Clicks write the flipped value. An outside change, picked up by refresh, animates the knob on
 * the window's clock without writing. A disabled ancestor blocks clicks and dims the switch, and
 * the on colour follows the tint token.
 */
#include "ComponentKit/Forms/ControlToggle.h"
#include "ComponentKit/Tokens.h"
#include "ControlFormsTesting.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace componentkit;
using componentkit::testing::FormWindow;
using componentkit::testing::WriteLog;

TEST(Toggle, AClickWritesTheFlippedValueAndTheSwitchFollows) {
    WriteLog<bool> isOn;
    FormWindow window;
    auto* toggle = window.add(new ControlToggle(isOn.binding()));
    window.activate();
    QTest::mouseClick(toggle, Qt::LeftButton);
    QTest::mouseClick(toggle, Qt::LeftButton);
    QTest::mouseClick(toggle, Qt::LeftButton);
    // Each click writes the opposite of the last value, starting from false.
    EXPECT_EQ(isOn.writes, (std::vector<bool>{true, false, true}));
    // settle runs the animations to their end, so the knob is checked at rest.
    window.settle();
    EXPECT_EQ(toggle->knobPosition(), 1.0);
    EXPECT_EQ(toggle->look().knobPosition, 1.0);
}

TEST(Toggle, AnOutsideWriteMovesTheSwitch) {
    WriteLog<bool> isOn;
    FormWindow window;
    auto* toggle = window.add(new ControlToggle(isOn.binding()));
    window.activate();
    EXPECT_EQ(toggle->knobPosition(), 0.0);
    isOn.value = true;
    // refresh is how the toggle learns of the outside value; the empty writes log checked at the
    // end shows it writes nothing back.
    toggle->refresh();
    window.clock.advance(0.05);
    EXPECT_GT(toggle->knobPosition(), 0.0);  // on its way, not there at once
    EXPECT_LT(toggle->knobPosition(), 1.0);
    window.settle();
    EXPECT_EQ(toggle->knobPosition(), 1.0);
    EXPECT_TRUE(isOn.writes.empty());
}

TEST(Toggle, ADisabledAncestorBlocksTheClickAndDimsTheSwitch) {
    WriteLog<bool> isOn;
    FormWindow window;
    auto* holder = window.add(new QWidget);
    // The toggle is placed under a holder, so that disabling the ancestor rather than the toggle
    // itself is what is tested.
    auto* toggle = new ControlToggle(isOn.binding(), holder);
    toggle->resize(toggle->sizeHint());
    window.activate();
    holder->setEnabled(false);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(isOn.writes.empty());
    EXPECT_EQ(toggle->look().opacity, 0.5);
}

TEST(Toggle, TheOnColourFollowsTheTint) {
    FormWindow window;
    auto* toggle = window.add(new ControlToggle(Binding<bool>::stored(true)));
    EXPECT_EQ(toggle->look().trackColor, Color::accent());
    EnvScope::on(&window.root).write(env::tintColor, Color::systemOrange());
    EXPECT_EQ(toggle->look().trackColor, Color::systemOrange());
}
