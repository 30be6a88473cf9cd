// Keyboard and screen-reader access of the self-drawn controls: each one is a Tab stop, shows
// a ring only for keyboard focus, answers QAccessible queries with its role, value and parts,
// and changes its value from the keys its kind takes in Qt.
#include "ComponentKit/Accessibility/AccessibleControl.h"
#include "ComponentKit/Accessibility/ControlKeys.h"
#include "ComponentKit/Display/SidebarItem.h"
#include "ComponentKit/Display/TagGroup.h"
#include "ComponentKit/Forms/ControlSlider.h"
#include "ComponentKit/Forms/ControlStepper.h"
#include "ComponentKit/Forms/ControlToggle.h"
#include "ComponentKit/Forms/DisclosureRow.h"
#include "ComponentKit/Forms/TimeRangePicker.h"
#include "ComponentKit/Pickers/ColorPickerRow.h"
#include "ComponentKit/Pickers/ControlDropdown.h"
#include "ComponentKit/Pickers/ControlOptionPicker.h"
#include "ComponentKit/Pickers/ControlPicker.h"
#include "ControlFormsTesting.h"
#include "Platform/VirtualMainLoop.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QAccessible>
#include <QImage>
#include <QKeyEvent>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

using namespace componentkit;
using componentkit::testing::FormWindow;
using componentkit::testing::accessible;
using componentkit::testing::childNames;

namespace {


// Gathers the names of the parts that report themselves checked, in child order, so a test can
// compare the selected segment or row against a list such as {"Left"}.
QStringList checkedChildren(QAccessibleInterface* iface) {
    QStringList names;
    for (int i = 0; i < iface->childCount(); ++i) {
        if (iface->child(i)->state().checked) names << iface->child(i)->text(QAccessible::Name);
    }
    return names;
}

// Counts requests to open the colour dialog without showing any window, so keyboard and reader
// presses can be checked as a plain number.
class NoDialog final : public ColorDialogPresenter {
public:
    explicit NoDialog(int& opened) : opened_(opened) {}
    // Each call only adds one to the caller's counter; the colour, flag and change handler are
    // ignored, so no colour is ever written back.
    void open(QWidget*, const Color&, bool, ChangeHandler) override { ++opened_; }

private:
    // Refers to a counter owned by the test, which must outlive this presenter.
    int& opened_;
};

// One control in a window, with what its value reads as, for the table below.
struct Made {
    // The widget that is grabbed as an image in the ring test; for the disclosure row this is the
    // header, not the whole row.
    QWidget* control;
    QWidget* focusTarget;  // the part that takes the keyboard (the control itself, or its header)
    // Reads the bound value as a string, so one comparison covers every kind of control, whether
    // its value is a string, a number, a flag or a count.
    std::function<std::string()> value;
};

// One row of the table, driving both parameterised tests: how to build the control, what a reader
// should see, and what one key press should change.
struct Case {
    const char* name;
    std::function<Made(FormWindow&, platform::MainLoop&)> make;
    QAccessible::Role role;
    QStringList children;        // names of the parts, in order
    QStringList checkedBefore;   // parts checked before the key
    // The value string expected before the key, compared with Made::value.
    std::string before;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // The value string expected after the key and a settle of the window.
    std::string after;
    QString valueText;           // the accessible value afterwards; empty when the kind has none
};

// Lets gtest print a failing row by its readable name instead of a byte dump of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

template <typename T>
std::shared_ptr<T> keep(T value) {
    return std::make_shared<T>(std::move(value));
}

// Builds a fresh table on each call; each make lambda creates its own storage, so no state carries
// over from one test to the next.
std::vector<Case> cases() {
    using Strings = std::vector<std::string>;
    // Labels each option with its own text, which is why the part names match the option strings.
    auto same = [](const std::string& s) { return s; };
    return {
        {"segmented picker: arrows move the choice",
         [same](FormWindow& w, platform::MainLoop&) {
             auto value = keep<std::string>("Left");
             auto* picker = w.add(new ControlPicker(
                 Binding<std::string>([value] { return *value; }, [value](const std::string& v) { *value = v; }),
                 Strings{"Left", "Centre", "Right"}, same));
             return Made{picker, picker, [value] { return *value; }};
         },
         QAccessible::Grouping, {"Left", "Centre", "Right"}, {"Left"}, "Left", Qt::Key_Right, Qt::NoModifier, "Centre",
         "Centre"},
        {"menu picker: Down steps as in a combo box",
         [same](FormWindow& w, platform::MainLoop&) {
             auto value = keep<std::string>("Left");
             auto* picker = w.add(new ControlPicker(
                 Binding<std::string>([value] { return *value; }, [value](const std::string& v) { *value = v; }),
                 Strings{"Left", "Centre", "Right"}, same));
             // Switches this one picker to the menu style after it is built; it then reports as a
             // combo box with no parts, so no checked list is expected.
             EnvScope::on(picker).write(env::pickerDisplayStyle, PickerDisplayStyle::menu);
             return Made{picker, picker, [value] { return *value; }};
         },
         QAccessible::ComboBox, {}, {}, "Left", Qt::Key_Down, Qt::NoModifier, "Centre", "Centre"},
        {"tile picker: arrows move the choice",
         [same](FormWindow& w, platform::MainLoop&) {
             auto value = keep<std::string>("Medium");
             auto* picker = w.add(new ControlOptionPicker(
                 Binding<std::string>([value] { return *value; }, [value](const std::string& v) { *value = v; }),
                 Strings{"Small", "Medium", "Large"}, same));
             return Made{picker, picker, [value] { return *value; }};
         },
         QAccessible::Grouping, {"Small", "Medium", "Large"}, {"Medium"}, "Medium", Qt::Key_Left, Qt::NoModifier, "Small",
         "Small"},
        {"dropdown: Down steps while closed",
         [same](FormWindow& w, platform::MainLoop&) {
             auto value = keep<std::string>("One");
             auto* dropdown = w.add(new ControlDropdown(
                 Binding<std::string>([value] { return *value; }, [value](const std::string& v) { *value = v; }),
                 Strings{"One", "Two", "Three"}, same));
             return Made{dropdown, dropdown, [value] { return *value; }};
         },
         QAccessible::ComboBox, {"One", "Two", "Three"}, {"One"}, "One", Qt::Key_Down, Qt::NoModifier, "Two", "Two"},
        {"time range: arrows move the choice",
         [](FormWindow& w, platform::MainLoop&) {
             auto value = keep<TimeRange>(TimeRange::week);
             auto* picker = w.add(new TimeRangePicker(
                 Binding<TimeRange>([value] { return *value; }, [value](const TimeRange& v) { *value = v; })));
             // Compares by the raw value ("week", "month") while the parts and the accessible
             // value use the display names ("Week", "Month").
             return Made{picker, picker, [value] { return std::string(rawValue(*value)); }};
         },
         QAccessible::Grouping, {"Today", "Week", "Month", "Year"}, {"Week"}, "week", Qt::Key_Right, Qt::NoModifier,
         "month", "Month"},
        {"stepper: Up steps once",
         [](FormWindow& w, platform::MainLoop& loop) {
             auto value = keep<std::int64_t>(100);
             auto* stepper = w.add(new ControlStepper(
                 Binding<std::int64_t>([value] { return *value; }, [value](const std::int64_t& v) { *value = v; }), 0,
                 200, 10, " ms", true, loop));
             return Made{stepper, stepper, [value] { return std::to_string(*value); }};
         },
         QAccessible::SpinBox, {"Decrease", "Increase"}, {}, "100", Qt::Key_Up, Qt::NoModifier, "110", "110 ms"},
        {"drag-track stepper: Page Up steps ten times and stops at the bound",
         [](FormWindow& w, platform::MainLoop& loop) {
             auto value = keep<std::int64_t>(150);
             // The style is written on the window root before the stepper exists, so the stepper
             // picks it up from its surroundings rather than being set directly.
             EnvScope::on(&w.root).write(env::stepperDisplayStyle, StepperDisplayStyle::dragTrack);
             auto* stepper = w.add(new ControlStepper(
                 Binding<std::int64_t>([value] { return *value; }, [value](const std::int64_t& v) { *value = v; }), 0,
                 200, 10, std::nullopt, true, loop));
             // Page Up is ten steps of 10: 150 + 100 = 250, which is held at the upper bound of
             // 200.
             return Made{stepper, stepper, [value] { return std::to_string(*value); }};
         },
         QAccessible::SpinBox, {"Decrease", "Increase"}, {}, "150", Qt::Key_PageUp, Qt::NoModifier, "200", "200"},
        {"slider: the arrows move it by its step",
         [](FormWindow& w, platform::MainLoop&) {
             auto value = keep<double>(50);
             auto* slider = w.add(new ControlSlider(
                 Binding<double>([value] { return *value; }, [value](const double& v) { *value = v; }), 0, 100, 5.0,
                 std::string("%"), true, 0));
             return Made{slider, slider, [value] { return std::to_string(int(std::lround(*value))); }};
         },
         QAccessible::Slider, {}, {}, "50", Qt::Key_Right, Qt::NoModifier, "55", "55 %"},
        {"slider: End goes to the top of the range",
         [](FormWindow& w, platform::MainLoop&) {
             auto value = keep<double>(50);
             auto* slider = w.add(new ControlSlider(
                 Binding<double>([value] { return *value; }, [value](const double& v) { *value = v; }), 0, 100,
                 std::nullopt, std::nullopt, false, 0));
             return Made{slider, slider, [value] { return std::to_string(int(std::lround(*value))); }};
         },
         QAccessible::Slider, {}, {}, "50", Qt::Key_End, Qt::NoModifier, "100", "100"},
        {"disclosure header: Enter opens the row",
         [](FormWindow& w, platform::MainLoop&) {
             auto* content = new QWidget;
             content->setFixedHeight(30);
             auto* row = w.add(new DisclosureRow("Advanced", "Rarely needed", false, content));
             // The header is both the control and the focus target, because it is the part that
             // takes the keyboard; the row itself is not the Tab stop.
             return Made{row->header(), row->header(), [row] { return std::string(row->isExpanded() ? "open" : "closed"); }};
         },
         QAccessible::Button, {}, {}, "closed", Qt::Key_Return, Qt::NoModifier, "open", ""},
        {"tag: Space taps it",
         [](FormWindow& w, platform::MainLoop&) {
             auto on = keep<bool>(false);
             auto* pill = w.add(new TagPill("Work"));
             // Starts unselected so that the first tap turns the pill on.
             pill->setState(false, false, std::nullopt);
             // The tap handler keeps the drawn state in step with the flag; without setState the
             // pill would still read as unchecked after Space.
             pill->setOnTap([pill, on] {
                 *on = !*on;
                 pill->setState(*on, false, std::nullopt);
             });
             return Made{pill, pill, [on] { return std::string(*on ? "on" : "off"); }};
         },
         QAccessible::CheckBox, {}, {}, "off", Qt::Key_Space, Qt::NoModifier, "on", ""},
        {"sidebar item: Enter runs it",
         [](FormWindow& w, platform::MainLoop&) {
             auto runs = keep<int>(0);
             // The 3 given here comes back as the accessible value "3"; the run counter, not the
             // value text, shows that Enter ran the action.
             auto* item = w.add(new SidebarItem("Inbox", "tray", 3, false, [runs] { ++*runs; }));
             return Made{item, item, [runs] { return std::to_string(*runs); }};
         },
         QAccessible::PageTab, {}, {}, "0", Qt::Key_Return, Qt::NoModifier, "1", "3"},
        {"switch: Space flips it",
         [](FormWindow& w, platform::MainLoop&) {
             auto on = keep<bool>(false);
             auto* toggle = w.add(new ControlToggle(Binding<bool>([on] { return *on; }, [on](const bool& v) { *on = v; })));
             return Made{toggle, toggle, [on] { return std::string(*on ? "on" : "off"); }};
         },
         QAccessible::CheckBox, {}, {}, "off", Qt::Key_Space, Qt::NoModifier, "on", ""},
    };
}

// Fixture with no setup of its own; every test builds its window from the row's make function.
class KeyboardAccess : public ::testing::TestWithParam<Case> {};

TEST_P(KeyboardAccess, IsATabStopNamedForReadersAndChangedByItsKeys) {
    const Case& c = GetParam();
    FormWindow window;
    platform::VirtualMainLoop loop;
    // A plain button placed first, so a single Tab from it must land on the control under test.
    auto* before = window.add(new QPushButton("Before"));
    Made made = c.make(window, loop);
    window.root.resize(420, 320);
    // Activates the window; without an active window, focus and Tab do not behave as they do on
    // screen.
    window.activate();

    // Tab from the widget before it reaches it, with the keyboard's focus reason.
    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    // ASSERT rather than EXPECT: every later check reads the focused target, so the test stops
    // here if Tab misses it.
    ASSERT_TRUE(made.focusTarget->hasFocus()) << "Tab does not reach it";

    QAccessibleInterface* iface = accessible(made.focusTarget);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), c.role);
    EXPECT_TRUE(iface->state().focusable);
    EXPECT_TRUE(iface->state().focused);
    EXPECT_EQ(childNames(iface), c.children);
    EXPECT_EQ(checkedChildren(iface), c.checkedBefore);
    EXPECT_EQ(made.value(), c.before);

    // The key goes to the focus target, which for the disclosure row is the header.
    QTest::keyClick(made.focusTarget, c.key, c.modifiers);
    // Settles the window so that any work posted by the key runs before the value is read.
    window.settle();
    EXPECT_EQ(made.value(), c.after);
    // Rows with an empty valueText, the toggles, tags and disclosure header, skip the value check.
    if (!c.valueText.isEmpty()) {
        EXPECT_EQ(iface->text(QAccessible::Value), c.valueText);
    }
    // For rows with checkable parts, exactly the new choice must now be checked: in the first row
    // "Centre" and no longer "Left".
    if (!c.checkedBefore.isEmpty()) {
        EXPECT_EQ(checkedChildren(iface), QStringList{c.valueText});
    }
}

TEST_P(KeyboardAccess, ShowsItsRingOnlyForKeyboardFocus) {
    const Case& c = GetParam();
    FormWindow window;
    platform::VirtualMainLoop loop;
    Made made = c.make(window, loop);
    window.root.resize(420, 320);
    window.activate();
    window.settle();
    // The reference image of the control with no focus at all.
    QImage unfocused = made.control->grab().toImage();

    // A click's focus reason: the image must stay the same as the unfocused one.
    made.focusTarget->setFocus(Qt::MouseFocusReason);
    window.settle();
    EXPECT_TRUE(made.focusTarget->hasFocus());
    EXPECT_EQ(made.control->grab().toImage(), unfocused) << "a click shows the ring";

    // Clears focus first so that the next setFocus is a real change of focus carrying the Tab
    // reason, not a call on a widget that already has it.
    made.focusTarget->clearFocus();
    made.focusTarget->setFocus(Qt::TabFocusReason);
    window.settle();
    // Keyboard focus must change the picture; an identical image means no ring was drawn.
    EXPECT_NE(made.control->grab().toImage(), unfocused) << "keyboard focus shows no ring";
}

// Names each instance "case0", "case1" and so on from its index, because the readable names hold
// spaces and colons that gtest does not allow in parameter names.
INSTANTIATE_TEST_SUITE_P(Controls, KeyboardAccess, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

TEST(KeyboardAccessParts, PartsAndValuesAreOperatedThroughTheirInterfaces) {
    FormWindow window;
    platform::VirtualMainLoop loop;
    std::string choice = "Left";
    // The binding captures the locals by reference, so reads and writes go straight to choice and
    // delay for the whole test.
    auto* picker = window.add(new ControlPicker(
        Binding<std::string>([&] { return choice; }, [&](const std::string& v) { choice = v; }),
        std::vector<std::string>{"Left", "Centre", "Right"}, [](const std::string& s) { return s; }));
    std::int64_t delay = 100;
    auto* stepper = window.add(new ControlStepper(
        Binding<std::int64_t>([&] { return delay; }, [&](const std::int64_t& v) { delay = v; }), 0, 200, 10,
        std::nullopt, true, loop));
    window.activate();

    // A reader presses a segment: it is chosen, and the parts say so.
    QAccessibleInterface* segments = accessible(picker);
    // One part per option, in order, so index 2 is "Right".
    ASSERT_EQ(segments->childCount(), 3);
    QAccessibleInterface* right = segments->child(2);
    EXPECT_EQ(right->role(), QAccessible::RadioButton);
    EXPECT_EQ(right->parent(), segments);
    EXPECT_EQ(segments->indexOfChild(right), 2);
    EXPECT_TRUE(right->state().checkable);
    EXPECT_FALSE(right->state().checked);
    // Presses the segment through its action interface, as a screen reader would, rather than with
    // a key or a click.
    right->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(choice, "Right");
    EXPECT_TRUE(right->state().checked);
    EXPECT_FALSE(segments->child(0)->state().checked);
    // The same part object is handed out again, and it lies where the segment is drawn.
    EXPECT_EQ(segments->child(2), right);
    // The part's rectangle is in global coordinates, so the centre of the drawn segment is mapped
    // to global coordinates before the test.
    EXPECT_TRUE(right->rect().contains(picker->mapToGlobal(picker->segmentRects()[2].center().toPoint())));
    picker->setFocus(Qt::TabFocusReason);
    // With the picker focused, the focused part is the chosen segment, which is now "Right".
    EXPECT_EQ(segments->focusChild(), right);

    // The stepper's value, its range, its buttons.
    QAccessibleInterface* spin = accessible(stepper);
    QAccessibleValueInterface* value = spin->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue().toDouble(), 0);
    EXPECT_EQ(value->maximumValue().toDouble(), 200);
    EXPECT_EQ(value->minimumStepSize().toDouble(), 10);
    // 40 lies within 0 to 200 and is written through the binding at once.
    value->setCurrentValue(40);
    EXPECT_EQ(delay, 40);
    value->setCurrentValue(900);  // outside the range: left alone
    EXPECT_EQ(delay, 40);
    // Child 1 is "Increase": one step of 10 takes 40 to 50.
    spin->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(delay, 50);
    // At the lower bound the Decrease part is disabled and offers no actions, so a reader cannot
    // press it past 0.
    value->setCurrentValue(0);
    EXPECT_TRUE(spin->child(0)->state().disabled) << "Decrease at the lower bound";
    EXPECT_TRUE(spin->child(0)->actionInterface()->actionNames().isEmpty());
}

TEST(KeyboardAccessParts, TheDropdownOpensMovesPicksAndClosesFromTheKeyboard) {
    FormWindow window;
    std::vector<std::string> writes;
    std::string choice = "Two";
    // Every write is recorded, so the test can tell moving through the list apart from choosing.
    auto* dropdown = window.add(new ControlDropdown(
        Binding<std::string>([&] { return choice; },
                             [&](const std::string& v) {
                                 choice = v;
                                 writes.push_back(v);
                             }),
        std::vector<std::string>{"One", "Two", "Three"}, [](const std::string& s) { return s; }));
    window.root.resize(300, 300);
    window.activate();
    dropdown->setFocus(Qt::TabFocusReason);
    QAccessibleInterface* combo = accessible(dropdown);

    // Space opens the list while it is closed; list() is null whenever the dropdown is closed.
    QTest::keyClick(dropdown, Qt::Key_Space);
    ASSERT_NE(dropdown->list(), nullptr);
    EXPECT_TRUE(combo->state().expanded);
    // The hovered row starts at the current choice: "Two" is index 1.
    EXPECT_EQ(dropdown->list()->hoveredRow(), std::optional<std::size_t>(1)) << "opens on the chosen row";
    QTest::keyClick(dropdown, Qt::Key_Down);
    // Down moves only the hovered row, 1 to 2, and the reader's focused part follows it.
    EXPECT_EQ(dropdown->list()->hoveredRow(), std::optional<std::size_t>(2));
    EXPECT_EQ(combo->focusChild(), combo->child(2));
    EXPECT_TRUE(writes.empty()) << "moving through the open list chooses nothing yet";
    // Return picks the hovered row, writes "Three" once, and closes the list.
    QTest::keyClick(dropdown, Qt::Key_Return);
    EXPECT_EQ(writes, std::vector<std::string>{"Three"});
    EXPECT_EQ(dropdown->list(), nullptr);
    EXPECT_TRUE(combo->state().collapsed);

    // Alt+Down opens the list too, as in a combo box; Up then moves the hover without writing
    // anything.
    QTest::keyClick(dropdown, Qt::Key_Down, Qt::AltModifier);
    ASSERT_NE(dropdown->list(), nullptr);
    QTest::keyClick(dropdown, Qt::Key_Up);
    QTest::keyClick(dropdown, Qt::Key_Escape);
    EXPECT_EQ(dropdown->list(), nullptr);
    // Escape closes the list; the count stays at the one write made by Return.
    EXPECT_EQ(writes.size(), 1u) << "Escape closes without a pick";
}

TEST(KeyboardAccessParts, TheColourRowOpensItsDialogFromTheKeyboard) {
    FormWindow window;
    int opened = 0;
    auto* row = window.add(new ColorPickerRow("Accent", Binding<Color>::stored(Color::rgb(1, 0, 0)), false));
    // Swaps in the counting presenter before any key is pressed, so no real dialog appears.
    row->setDialogPresenter(std::make_unique<NoDialog>(opened));
    window.activate();
    row->setFocus(Qt::TabFocusReason);
    QAccessibleInterface* iface = accessible(row);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_EQ(iface->text(QAccessible::Name), "Accent");
    // The stored colour rgb(1, 0, 0) reads back as "#ff0000".
    EXPECT_EQ(iface->text(QAccessible::Value), "#ff0000");
    // Space, Return and keypad Enter each open the dialog once, for three opens in all.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(row, key);
    EXPECT_EQ(opened, 3);
    // The reader's press action opens it a fourth time.
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(opened, 4);
}

TEST(ControlKeys, ChoicesAndStepsFollowTheKeysOfQtsOwnControls) {
    // One key with its expected results from the three helpers: the new choice among three options
    // starting from `from`, the signed count of stepper steps, and whether it counts as a press.
    struct KeyCase {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::optional<std::size_t> from;
        // nullopt means the key does not move the choice.
        std::optional<std::size_t> moved;  // among three options
        // Up is +1 and Down is -1, while Down moves a choice forward; Page keys are ten steps.
        std::optional<int> steps;
        bool press;
    };
    const KeyCase table[] = {
        {Qt::Key_Right, Qt::NoModifier, 0, 1, std::nullopt, false},
        {Qt::Key_Down, Qt::NoModifier, 2, 2, -1, false},  // no wrap at the end
        {Qt::Key_Left, Qt::NoModifier, 0, 0, std::nullopt, false},
        {Qt::Key_Up, Qt::NoModifier, 1, 0, 1, false},
        {Qt::Key_Right, Qt::NoModifier, std::nullopt, 0, std::nullopt, false},  // nothing chosen yet
        {Qt::Key_Left, Qt::NoModifier, std::nullopt, 2, std::nullopt, false},
        {Qt::Key_Home, Qt::NoModifier, 2, 0, std::nullopt, false},
        {Qt::Key_End, Qt::NoModifier, 0, 2, std::nullopt, false},
        {Qt::Key_PageUp, Qt::NoModifier, 0, std::nullopt, 10, false},
        {Qt::Key_PageDown, Qt::NoModifier, 0, std::nullopt, -10, false},
        {Qt::Key_Space, Qt::NoModifier, 0, std::nullopt, std::nullopt, true},
        {Qt::Key_Return, Qt::NoModifier, 0, std::nullopt, std::nullopt, true},
        {Qt::Key_Enter, Qt::KeypadModifier, 0, std::nullopt, std::nullopt, true},
        {Qt::Key_Space, Qt::ControlModifier, 0, std::nullopt, std::nullopt, false},  // a shortcut, not a press
        {Qt::Key_Right, Qt::AltModifier, 0, std::nullopt, std::nullopt, false},
        {Qt::Key_Up, Qt::ControlModifier, 0, std::nullopt, std::nullopt, false},
        {Qt::Key_A, Qt::NoModifier, 0, std::nullopt, std::nullopt, false},
    };
    // Every key goes through all three helpers, so a key meant for one of them must give nothing
    // from the other two.
    for (const KeyCase& k : table) {
        // Labels each row with its key sequence, for example "Ctrl+Space", so a failure names the
        // row.
        SCOPED_TRACE(QKeySequence(k.key | k.modifiers).toString().toStdString());
        QKeyEvent event(QEvent::KeyPress, k.key, k.modifiers);
        EXPECT_EQ(movedChoice(&event, k.from, 3), k.moved);
        EXPECT_EQ(stepperSteps(&event), k.steps);
        EXPECT_EQ(isPressKey(&event), k.press);
    }
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    // With zero options there is no index to move to, even from no choice.
    EXPECT_EQ(movedChoice(&right, std::nullopt, 0), std::nullopt) << "no options, nowhere to move";
}

}  // namespace
