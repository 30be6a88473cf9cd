#pragma once

// Walking a window with the keyboard alone: Tab round it, note what takes focus, and what
// each stop is to a screen reader. For the walk tests of the application's windows.

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <set>
#include <string>
#include <vector>

namespace componentkit::testing {

// Makes `window` the active window, so that focus and Tab behave as on screen.
inline void activateForKeyboard(QWidget& window) {
    window.show();
    QApplication::setActiveWindow(&window);
    window.activateWindow();
    QApplication::processEvents();
    for (int round = 0; round < 8; ++round) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// Presses Tab until focus comes round to the first stop again; the stops, in the order reached.
inline std::vector<QWidget*> tabRound(QWidget& window, int limit = 400) {
    std::vector<QWidget*> reached;
    for (int i = 0; i < limit; ++i) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &window, Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (!now || (!reached.empty() && now == reached.front())) break;
        reached.push_back(now);
    }
    return reached;
}

// Presses Tab until `target` has focus; false when a whole round never reaches it.
inline bool tabTo(QWidget& window, QWidget* target, int limit = 400) {
    for (int i = 0; i < limit && !target->hasFocus(); ++i) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &window, Qt::Key_Tab);
    }
    return target->hasFocus();
}

// Every widget in `window` that Tab is meant to reach: a Tab stop, shown and enabled.
inline std::vector<QWidget*> expectedStops(QWidget& window) {
    std::vector<QWidget*> stops;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(&window) && widget->isEnabled() &&
            widget->window() == &window) {
            stops.push_back(widget);
        }
    }
    return stops;
}

// What a reader says of a stop, for failure messages: its role, name and value.
inline std::string described(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    std::string text = widget->metaObject()->className();
    if (!iface) return text + " (no accessible interface)";
    return text + " role " + std::to_string(int(iface->role())) + " \"" +
           iface->text(QAccessible::Name).toStdString() + "\" = \"" + iface->text(QAccessible::Value).toStdString() +
           "\"";
}

// Stops that a round of Tab never reached.
inline std::vector<std::string> unreached(QWidget& window, const std::vector<QWidget*>& reached) {
    std::set<QWidget*> seen(reached.begin(), reached.end());
    std::vector<std::string> missing;
    for (QWidget* stop : expectedStops(window)) {
        if (!seen.count(stop)) missing.push_back(described(stop));
    }
    return missing;
}

}  // namespace componentkit::testing
