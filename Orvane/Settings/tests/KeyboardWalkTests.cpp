// The settings window with the keyboard alone: every tab is reached from the sidebar, every
// control on it is a named Tab stop, and every setting changes from the keys.
#include "SettingsFixture.h"

#include "ComponentKit/tests/KeyboardWalk.h"
#include "Orvane/Settings/AdvancedTab.h"
#include "Orvane/Settings/AppExclusionSheet.h"
#include "ComponentKit/Forms/ControlToggle.h"
#include "Orvane/Settings/SettingsWindow.h"
#include "SettingsKitUI/SettingsInlineStepper.h"
#include "SettingsKitUI/SettingsSidebar.h"
#include "SettingsKitUI/SettingsSidebarCell.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QWidgetAction>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace orvane;
using namespace orvane::settings;
using namespace orvane::testing;
using namespace componentkit::testing;

namespace {

QAccessibleInterface* accessible(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }

// A stop as a reader knows it; a tab that rebuilds after a change makes new widgets for it.
struct StopId {
    std::string className;
    QString name;
    QAccessible::Role role;
};

StopId idOf(QWidget* stop) { return {stop->metaObject()->className(), accessible(stop)->text(QAccessible::Name), accessible(stop)->role()}; }

QWidget* find(QWidget& window, const StopId& id) {
    for (QWidget* stop : expectedStops(window)) {
        if (stop->metaObject()->className() == id.className && accessible(stop)->role() == id.role &&
            accessible(stop)->text(QAccessible::Name) == id.name) {
            return stop;
        }
    }
    return nullptr;
}

QAccessibleInterface* current(QWidget& window, const StopId& id) {
    QWidget* stop = find(window, id);
    return stop ? accessible(stop) : nullptr;
}

// Changes the setting behind one stop with the keys its kind takes, checks that it changed,
// and, where that is simple, puts it back. Buttons are only named: pressing them runs their
// commands.
void operate(QWidget& window, const StopId& id, const std::function<void()>& settle) {
    SCOPED_TRACE(id.className + " \"" + id.name.toStdString() + "\"");
    QWidget* stop = find(window, id);
    ASSERT_NE(stop, nullptr);
    stop->setFocus(Qt::TabFocusReason);
    auto key = [&](Qt::Key k) {
        QWidget* target = find(window, id);
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, k);
        settle();
    };
    QAccessibleInterface* iface = accessible(stop);
    switch (id.role) {
        case QAccessible::CheckBox: {
            const bool before = iface->state().checked;
            key(Qt::Key_Space);
            ASSERT_NE(current(window, id), nullptr);
            EXPECT_NE(current(window, id)->state().checked, before) << "Space does not flip it";
            key(Qt::Key_Space);
            ASSERT_NE(current(window, id), nullptr);
            EXPECT_EQ(current(window, id)->state().checked, before);
            break;
        }
        case QAccessible::SpinBox: {
            const QString before = iface->text(QAccessible::Value);
            const bool atTop = iface->valueInterface() &&
                               iface->valueInterface()->currentValue() == iface->valueInterface()->maximumValue();
            key(atTop ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_NE(current(window, id), nullptr);
            EXPECT_NE(current(window, id)->text(QAccessible::Value), before) << "the arrows do not step it";
            key(atTop ? Qt::Key_Up : Qt::Key_Down);
            ASSERT_NE(current(window, id), nullptr);
            EXPECT_EQ(current(window, id)->text(QAccessible::Value), before);
            break;
        }
        case QAccessible::ComboBox: {
            const QString before = iface->text(QAccessible::Value);
            key(Qt::Key_Space);
            QPointer<QMenu> menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr) << "Space opens no menu";
            ASSERT_GE(menu->actions().size(), 2);
            // Keys go where they would on screen: to the entry the menu made current (on a
            // desktop it takes the focus; offscreen the menu's window is never active), else
            // to the menu.
            auto press = [&](Qt::Key k) {
                if (!menu) return;
                auto* entry = qobject_cast<QWidgetAction*>(menu->activeAction());
                QTest::keyClick(entry && entry->defaultWidget() ? entry->defaultWidget() : menu.data(), k);
            };
            // Down to the first entry that shows another value, then Enter.
            press(Qt::Key_Down);
            if (menu && menu->activeAction() && menu->activeAction()->text() == before) press(Qt::Key_Down);
            press(Qt::Key_Return);
            settle();
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            ASSERT_NE(current(window, id), nullptr);
            EXPECT_NE(current(window, id)->text(QAccessible::Value), before) << "choosing from the menu changed nothing";
            // Closing the menu gives the window back its focus, as the desktop does.
            QApplication::setActiveWindow(&window);
            break;
        }
        case QAccessible::Grouping: {
            const QString before = iface->text(QAccessible::Value);
            key(Qt::Key_Right);
            ASSERT_NE(current(window, id), nullptr);
            if (current(window, id)->text(QAccessible::Value) == before) key(Qt::Key_Left);
            EXPECT_NE(current(window, id)->text(QAccessible::Value), before) << "the arrows do not move the choice";
            break;
        }
        default: break;
    }
}

class SettingsKeyboardWalk : public SettingsFixture {
protected:
    void SetUp() override { launchAndSettle(); }
};

TEST_F(SettingsKeyboardWalk, EveryTabIsReachedAndEverySettingOnItChangesFromTheKeyboard) {
    SettingsWindow window(services());
    theme(window);
    window.resize(820, 600);
    activateForKeyboard(window);
    const std::vector<settingskitui::SettingsCell*>& cells = window.view()->sidebar()->cells();
    ASSERT_EQ(cells.size(), 4u);

    for (std::size_t tab = 0; tab < cells.size(); ++tab) {
        SCOPED_TRACE(cells[tab]->title());
        if (tab > 0) {
            // From the previous tab's cell, Down opens the next tab.
            ASSERT_TRUE(tabTo(window, cells[tab - 1])) << "the sidebar is out of Tab's reach";
            QTest::keyClick(cells[tab - 1], Qt::Key_Down);
            ASSERT_TRUE(cells[tab]->hasFocus());
        }
        EXPECT_TRUE(cells[tab]->isSelected());
        EXPECT_TRUE(accessible(cells[tab])->state().selected);
        // The new tab's controls show once the event loop turns, as on screen.
        QApplication::processEvents();
        loop.runUntilIdle();
        for (int round = 0; round < 8; ++round) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

        const std::vector<QWidget*> reached = tabRound(window);
        EXPECT_EQ(unreached(window, reached), std::vector<std::string>{});
        // In the order they are seen: the sidebar's cells, the header's button, then the tab's
        // controls from the top down, left to right along a line.
        std::vector<std::string> areas;
        std::optional<QPointF> previous;
        for (QWidget* stop : reached) {
            const bool inSidebar = window.view()->sidebar()->isAncestorOf(stop);
            const bool inContent = window.view()->content()->isAncestorOf(stop);
            const std::string area = inSidebar ? "sidebar" : inContent ? "content" : "header";
            if (areas.empty() || areas.back() != area) areas.push_back(area);
            if (!inContent) continue;
            const QPointF at = stop->mapTo(&window, QRectF(stop->rect()).center());
            if (previous) {
                const bool sameLine = std::abs(at.y() - previous->y()) < 6;
                EXPECT_TRUE(sameLine ? at.x() > previous->x() : at.y() > previous->y()) << "out of order: " << described(stop);
            }
            previous = at;
        }
        // One round begins wherever focus stood, so it may start inside the cycle.
        std::vector<std::string> doubled = areas;
        doubled.insert(doubled.end(), areas.begin(), areas.end());
        const std::vector<std::string> order{"sidebar", "header", "content"};
        EXPECT_NE(std::search(doubled.begin(), doubled.end(), order.begin(), order.end()), doubled.end())
            << "areas in this order: " << ::testing::PrintToString(areas);
        std::vector<StopId> settings;
        for (QWidget* stop : reached) {
            EXPECT_FALSE(accessible(stop)->text(QAccessible::Name).isEmpty()) << "unnamed: " << described(stop);
            if (!window.view()->content()->isAncestorOf(stop)) continue;
            switch (accessible(stop)->role()) {
                case QAccessible::CheckBox:
                case QAccessible::SpinBox:
                case QAccessible::ComboBox:
                case QAccessible::Grouping: settings.push_back(idOf(stop)); break;
                default: break;
            }
        }
        // The pointers above may go with a rebuild of the tab; each setting is found anew.
        for (const StopId& setting : settings) {
            operate(window, setting, [this] {
                QApplication::processEvents();
                loop.runUntilIdle();
            });
        }
        // Every tab but About holds settings.
        if (cells[tab]->title() != "About") {
            EXPECT_FALSE(settings.empty());
        }
    }
}

TEST_F(SettingsKeyboardWalk, TapTimingStepsFromTheKeyboard) {
    SettingsWindow window(services());
    theme(window);
    window.resize(820, 600);
    activateForKeyboard(window);
    window.view()->select("advanced");
    QApplication::processEvents();
    auto* tab = dynamic_cast<AdvancedTab*>(window.view()->content());
    ASSERT_NE(tab, nullptr);
    auto* stepper = tab->tapTimingStepper();
    ASSERT_TRUE(tabTo(window, stepper));

    QAccessibleInterface* iface = accessible(stepper);
    EXPECT_EQ(iface->role(), QAccessible::SpinBox);
    EXPECT_EQ(iface->text(QAccessible::Name), "Tap Timing");
    const int before = model->remapConfiguration().dualRoleThresholdMs;
    QTest::keyClick(stepper, Qt::Key_Up);
    EXPECT_EQ(model->remapConfiguration().dualRoleThresholdMs, before + 10);
    EXPECT_EQ(iface->valueInterface()->currentValue().toInt(), before + 10);
    QTest::keyClick(stepper, Qt::Key_PageDown);
    EXPECT_EQ(model->remapConfiguration().dualRoleThresholdMs, std::max(100, before + 10 - 100));
    EXPECT_EQ(model->remapEngine().configuration().dualRoleThresholdMs, model->remapConfiguration().dualRoleThresholdMs);
}

TEST(ExclusionSheetKeyboardWalk, EverySwitchIsANamedStopThatSpaceFlips) {
    platform::SimulatedWorkspace workspace;
    workspace.installed = {{"b.app", "Beta", ""}, {"a.app", "Alpha", ""}};
    platform::VirtualMainLoop loop;
    std::optional<std::vector<std::string>> saved;
    AppExclusionSheet sheet("Symbol Holds", {}, [&](const std::vector<std::string>& list) { saved = list; }, workspace,
                            loop);
    activateForKeyboard(sheet);
    loop.runUntilIdle();  // the scan lands once the sheet shows
    QApplication::processEvents();

    const std::vector<QWidget*> reached = tabRound(sheet);
    EXPECT_EQ(unreached(sheet, reached), std::vector<std::string>{});
    for (QWidget* stop : reached) EXPECT_FALSE(accessible(stop)->text(QAccessible::Name).isEmpty()) << described(stop);
    ASSERT_NE(sheet.toggle("a.app"), nullptr);
    EXPECT_EQ(std::count(reached.begin(), reached.end(), sheet.toggle("a.app")), 1);

    ASSERT_TRUE(tabTo(sheet, sheet.toggle("b.app")));
    QTest::keyClick(sheet.toggle("b.app"), Qt::Key_Space);
    EXPECT_TRUE(accessible(sheet.toggle("b.app"))->state().checked);
    ASSERT_TRUE(tabTo(sheet, sheet.saveButton()));
    QTest::keyClick(sheet.saveButton(), Qt::Key_Space);
    EXPECT_EQ(saved, std::vector<std::string>{"b.app"});
}

}  // namespace
