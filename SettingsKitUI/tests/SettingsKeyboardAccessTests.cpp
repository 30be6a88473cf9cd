// The settings library's self-drawn controls from the keyboard and to a screen reader: each a
// Tab stop with a ring only for keyboard focus, its role, value and parts, and its keys.
#include "ComponentKit/tests/ControlFormsTesting.h"
#include "SettingsKitUI/SettingsInlineStepper.h"
#include "SettingsKitUI/SettingsMenuSelector.h"
#include "SettingsKitUI/SettingsOptionSelector.h"
#include "SettingsKitUI/SettingsSidebarCell.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTest>

#include <deque>
#include <functional>
#include <string>

using namespace componentkit;
using namespace settingskitui;
using componentkit::testing::FormWindow;
using componentkit::testing::accessible;
using componentkit::testing::childNames;
using componentkit::testing::WriteLog;

namespace {


// Runs each self-drawn settings control through one parameterized check, then three narrower ones.
// A Case supplies a factory that adds the control to a FormWindow, plus the role, child names and
// starting value it must report. It also carries a list of KeySteps, each a key and the accessible
// value that key must leave. The test walks the steps in order, so each step starts from the value
// the previous one left. The log helper gives every factory its own WriteLog that outlives the
// test, so bindings made inside a lambda stay valid. The other tests cover the stepper's buttons
// and value interface, the menu selector as a combo box, and the sidebar cells' arrow keys.
struct KeyStep {
    Qt::Key key;
    QString valueAfter;  // the accessible value once the key is taken
};

struct Case {
    const char* name;
    std::function<QWidget*(FormWindow&)> make;
    QAccessible::Role role;
    QStringList children;
    QString valueBefore;
    std::vector<KeyStep> keys;
};

// Lets gtest print a failing parameter as its case name instead of dumping the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A fresh value for each control a case makes, kept until the run ends.
template <typename T>
WriteLog<T>& log(T initial) {
    // A deque, because push_back on it leaves references to earlier elements valid, so a binding
    // handed to an earlier control still points at its own log; there is one deque for each T.
    static std::deque<WriteLog<T>> kept;
    kept.push_back({initial, {}});
    return kept.back();
}

std::vector<Case> cases() {
    return {
        {"inline stepper: Up and Down step once, Page Up ten times up to the bound",
         [](FormWindow& w) {
             // Range 100 to 350, step 10, starting at 300: Up gives 310 and Down goes back to 300.
             // Page Up would reach 300 + 10 × 10 = 400 and stops at 350, and Page Down from 350
             // gives 250.
             return w.add(new SettingsInlineStepper(log<int>(300).binding(), 100, 350, 10, 42));
         },
         QAccessible::SpinBox,
         {"Decrease", "Increase"},
         "300",
         {{Qt::Key_Up, "310"}, {Qt::Key_Down, "300"}, {Qt::Key_PageUp, "350"}, {Qt::Key_PageDown, "250"}}},
        {"option selector: arrows move the choice and stop at the ends",
         [](FormWindow& w) {
             // Starts on the middle option, and the trailing lambda shows each option as its own
             // text, so the accessible children and values are the raw option strings. The second
             // Right from the last option, and Left from the first, leave the value where it was.
             return w.add(new SettingsOptionSelector(log<std::string>("pt").binding(),
                                                     std::vector<std::string>{"px", "pt", "em"}, true,
                                                     [](const std::string& s) { return s; }));
         },
         QAccessible::Grouping,
         {"px", "pt", "em"},
         "pt",
         {{Qt::Key_Right, "em"}, {Qt::Key_Right, "em"}, {Qt::Key_Home, "px"}, {Qt::Key_Left, "px"}}},
    };
}

class SettingsKeyboardAccess : public ::testing::TestWithParam<Case> {};

TEST_P(SettingsKeyboardAccess, IsATabStopReadAndChangedFromTheKeys) {
    const Case& c = GetParam();
    FormWindow window;
    QWidget* control = c.make(window);
    // Sized and settled before the first grab, so the unfocused image and the later ones are taken
    // at the same size.
    window.root.resize(360, 120);
    window.activate();
    window.settle();
    const QImage unfocused = control->grab().toImage();

    // Mouse focus must leave the pixels as they were, while Tab focus must change them, since only
    // keyboard focus draws a ring.
    control->setFocus(Qt::MouseFocusReason);
    window.settle();
    EXPECT_EQ(control->grab().toImage(), unfocused) << "a click shows the ring";
    // Focus is cleared first so that the Tab focus is a real change of focus, with its own reason.
    control->clearFocus();
    control->setFocus(Qt::TabFocusReason);
    window.settle();
    EXPECT_NE(control->grab().toImage(), unfocused) << "keyboard focus shows no ring";

    QAccessibleInterface* iface = accessible(control);
    EXPECT_TRUE(control->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(iface->role(), c.role);
    EXPECT_EQ(childNames(iface), c.children);
    EXPECT_EQ(iface->text(QAccessible::Value), c.valueBefore);
    // The steps run in order on the same control, so each expected value follows from the one
    // before it.
    for (const KeyStep& step : c.keys) {
        QTest::keyClick(control, step.key);
        window.settle();
        // The key's name is streamed so that a failure says which step it was.
        EXPECT_EQ(iface->text(QAccessible::Value), step.valueAfter) << QKeySequence(step.key).toString().toStdString();
    }
}

// Names are case0, case1 and so on because gtest names allow only letters, digits and underscores,
// which the descriptive case names do not keep to.
INSTANTIATE_TEST_SUITE_P(Controls, SettingsKeyboardAccess, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

// Starts at the lower bound 100, so Decrease (child 0) is disabled and Increase is not, and
// pressing Increase steps once to 110. The value interface reports the same bounds and step. It
// writes 250 through the binding and ignores 20, which lies below 100.
TEST(SettingsKeyboardAccessParts, TheStepperButtonsFollowTheBoundsAndTheValueInterfaceWrites) {
    FormWindow window;
    WriteLog<int> threshold{100, {}};
    auto* stepper = window.add(new SettingsInlineStepper(threshold.binding(), 100, 350, 10, 42));
    window.activate();
    QAccessibleInterface* iface = accessible(stepper);
    EXPECT_TRUE(iface->child(0)->state().disabled) << "Decrease at the lower bound";
    EXPECT_FALSE(iface->child(1)->state().disabled);
    iface->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(threshold.value, 110);
    QAccessibleValueInterface* value = iface->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue().toInt(), 100);
    EXPECT_EQ(value->maximumValue().toInt(), 350);
    EXPECT_EQ(value->minimumStepSize().toInt(), 10);
    value->setCurrentValue(250);
    EXPECT_EQ(threshold.value, 250);
    value->setCurrentValue(20);
    EXPECT_EQ(threshold.value, 250) << "outside the range: left alone";
}

// The title function prefixes "Unit ", so the accessible value is the shown title "Unit pt", while
// the name comes from setAccessibleName.
TEST(SettingsKeyboardAccessParts, TheMenuSelectorReadsAsAComboBoxAndOpensFromTheKeyboard) {
    FormWindow window;
    WriteLog<std::string> unit{"pt", {}};
    auto* selector = window.add(new SettingsMenuSelector(unit.binding(), {"px", "pt", "em"}, std::nullopt,
                                                         [](const std::string& s) { return "Unit " + s; }));
    selector->setAccessibleName("Unit");
    window.activate();
    selector->setFocus(Qt::TabFocusReason);
    QAccessibleInterface* iface = accessible(selector);
    EXPECT_EQ(iface->role(), QAccessible::ComboBox);
    EXPECT_EQ(iface->text(QAccessible::Name), "Unit");
    EXPECT_EQ(iface->text(QAccessible::Value), "Unit pt");
    EXPECT_TRUE(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    // Space on the focused selector opens its menu as the active popup; closing it keeps the popup
    // from carrying into later tests.
    QTest::keyClick(selector, Qt::Key_Space);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    menu->close();
}

TEST(SettingsKeyboardAccessParts, SidebarCellsArePageTabsThatTheArrowsMoveBetween) {
    FormWindow window;
    std::vector<std::string> opened;
    std::vector<SettingsCell*> cells;
    for (const char* title : {"General", "Rules", "Advanced"}) {
        // Only the first cell is built selected, since cells is empty just for it.
        auto* cell = window.add(new SettingsCell(title, "gearshape", cells.empty()));
        QObject::connect(cell, &QAbstractButton::clicked, [&opened, title] { opened.push_back(title); });
        cells.push_back(cell);
    }
    window.activate();
    cells[0]->setFocus(Qt::TabFocusReason);
    QAccessibleInterface* first = accessible(cells[0]);
    EXPECT_EQ(first->role(), QAccessible::PageTab);
    EXPECT_EQ(first->text(QAccessible::Name), "General");
    EXPECT_TRUE(first->state().selected);
    EXPECT_FALSE(accessible(cells[1])->state().selected);

    // Each Down or Up moves focus to the neighbouring cell and clicks it, and Return clicks the
    // focused one. Down reaches Rules, Down reaches Advanced, Down on the last cell records
    // nothing, Up goes back to Rules, and Return on Rules records Rules again.
    QTest::keyClick(cells[0], Qt::Key_Down);
    EXPECT_TRUE(cells[1]->hasFocus());
    QTest::keyClick(cells[1], Qt::Key_Down);
    QTest::keyClick(cells[2], Qt::Key_Down);  // the last cell: nowhere further
    QTest::keyClick(cells[2], Qt::Key_Up);
    QTest::keyClick(cells[1], Qt::Key_Return);
    EXPECT_EQ(opened, (std::vector<std::string>{"Rules", "Advanced", "Rules", "Rules"}));
    // Selection is set explicitly here; the test does not check whether a click alone changes it.
    cells[1]->setSelected(true);
    EXPECT_TRUE(accessible(cells[1])->state().selected);
}

}  // namespace
