// The tray panel with the keyboard alone: every row that takes input is a named Tab stop,
// Space flips a switch, Enter runs a row, the arrows move between rows as in a menu.
#include "ComponentKit/AppTheme.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/tests/KeyboardWalk.h"
#include "Orvane/Application/tests/ModelFixture.h"
#include "Orvane/MenuBar/MenuBarPanel.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>

using namespace orvane;
using namespace orvane::menubar;
using namespace componentkit::testing;

namespace {

// What a screen reader sees of the widget.
QAccessibleInterface* accessible(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }

class MenuBarKeyboardWalk : public orvane::testing::ModelFixture {
protected:
    // Permissions are granted and the remapper is on before the panel is built, so every behaviour
    // row is enabled and thus a Tab stop.
    void SetUp() override {
        launchAndSettle();
        grantPermissions();
        model->setRemapperEnabled(true);
        loop.runUntilIdle();
        // The theme is written on the root, where the panel's environment readers find it.
        componentkit::EnvScope::on(&root).append(componentkit::writes::appTheme(componentkit::AppTheme::standard()));
        panel = new MenuBarPanel(*model, {.openSettings = [this] { opened.push_back("settings"); },
                                          .openOnboarding = [this] { opened.push_back("onboarding"); },
                                          .quit = [this] { opened.push_back("quit"); }},
                                 &root);
        panel->refreshState();
        // The root takes the panel's size so every row is laid out and visible; an invisible
        // widget would be no Tab stop.
        root.resize(panel->sizeHint());
        activateForKeyboard(root);
    }

    void settle() {
        // Drains the model's loop, where change notices and the shared redraw run, and then Qt's
        // own event queue.
        loop.runUntilIdle();
        QApplication::processEvents();
    }

    QWidget root;
    MenuBarPanel* panel = nullptr;
    std::vector<std::string> opened;
};

TEST_F(MenuBarKeyboardWalk, EverySwitchAndRowIsReachedNamedAndWorkedFromTheKeys) {
    const std::vector<QWidget*> reached = tabRound(root);
    EXPECT_EQ(unreached(root, reached), std::vector<std::string>{});
    // Each stop reached must carry a non-empty accessible name.
    for (QWidget* stop : reached) EXPECT_FALSE(accessible(stop)->text(QAccessible::Name).isEmpty()) << described(stop);

    // Top to bottom: the master switch, the behaviours, then the action rows.
    std::vector<QWidget*> expected{panel->masterSwitch()};
    for (auto* row : panel->behaviorRows()) expected.push_back(row);
    for (QWidget* row : panel->actionRows()) {
        // Action rows that take no input, such as a disabled update row, are not stops.
        if (row->focusPolicy() & Qt::TabFocus) expected.push_back(row);
    }
    std::vector<QWidget*> walked = reached;
    auto first = std::find(walked.begin(), walked.end(), expected.front());
    ASSERT_NE(first, walked.end());
    // The Tab round may start anywhere, so it is rotated to begin at the master switch before the
    // order is compared.
    std::rotate(walked.begin(), first, walked.end());
    EXPECT_EQ(walked, expected);

    // Every switch flips with Space, and says so to a reader.
    for (MenuBarToggleRow* row : [&] {
             std::vector<MenuBarToggleRow*> switches{panel->masterSwitch()};
             for (auto* behaviour : panel->behaviorRows()) switches.push_back(behaviour);
             return switches;
         }()) {
        SCOPED_TRACE(row->title());
        QAccessibleInterface* iface = accessible(row);
        EXPECT_EQ(iface->role(), QAccessible::CheckBox);
        const bool before = row->isOn();
        EXPECT_EQ(iface->state().checked, before);
        row->setFocus(Qt::TabFocusReason);
        // Space is pressed twice, so each switch ends as it started and the next one sees the same
        // model.
        QTest::keyClick(row, Qt::Key_Space);
        settle();
        EXPECT_NE(row->isOn(), before);
        // The reader's checked state follows the flip.
        EXPECT_EQ(iface->state().checked, !before);
        QTest::keyClick(row, Qt::Key_Space);
        settle();
        EXPECT_EQ(row->isOn(), before);
    }

    // Down and Up go from row to row; Enter runs the settings row.
    panel->masterSwitch()->setFocus(Qt::TabFocusReason);
    // Down from the master switch lands on the first behaviour, and Up brings focus back.
    QTest::keyClick(panel->masterSwitch(), Qt::Key_Down);
    EXPECT_TRUE(panel->behaviorRows().front()->hasFocus());
    QTest::keyClick(panel->behaviorRows().front(), Qt::Key_Up);
    EXPECT_TRUE(panel->masterSwitch()->hasFocus());
    QWidget* settingsRow = nullptr;
    for (QWidget* row : panel->actionRows()) {
        // The settings row is found by its title.
        if (auto* button = dynamic_cast<MenuBarButtonRow*>(row); button && button->title().find("Settings") != std::string::npos) {
            settingsRow = button;
        }
    }
    ASSERT_NE(settingsRow, nullptr);
    EXPECT_EQ(accessible(settingsRow)->role(), QAccessible::Button);
    settingsRow->setFocus(Qt::TabFocusReason);
    QTest::keyClick(settingsRow, Qt::Key_Return);
    // Return runs the settings action and nothing else.
    EXPECT_EQ(opened, std::vector<std::string>{"settings"});
}

TEST_F(MenuBarKeyboardWalk, RowsThatTakeNoInputAreNoStops) {
    // With the remapper off, every behaviour row is disabled once the panel has redrawn.
    model->setRemapperEnabled(false);
    settle();
    panel->refreshState();
    settle();
    ASSERT_FALSE(panel->behaviorRows().empty());
    for (MenuBarToggleRow* row : panel->behaviorRows()) {
        SCOPED_TRACE(row->title());
        // A disabled row is no stop, reads as disabled and offers no action.
        EXPECT_EQ(row->focusPolicy(), Qt::NoFocus);
        EXPECT_TRUE(accessible(row)->state().disabled);
        EXPECT_TRUE(accessible(row)->actionInterface()->actionNames().isEmpty());
    }
    // The Tab round passes over every behaviour row.
    const std::vector<QWidget*> reached = tabRound(root);
    for (MenuBarToggleRow* row : panel->behaviorRows()) {
        EXPECT_EQ(std::count(reached.begin(), reached.end(), row), 0) << row->title();
    }
}

}  // namespace
