#pragma once

// A window for form-control tests: its animations run on a clock the test steps, and it can
// be shown and activated so that keyboard focus behaves as it does on screen.

#include "ComponentKit/Binding.h"
#include "ComponentKit/Environment.h"
#include "ComponentKit/FrameClock.h"

#include <QAccessible>
#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <string>
#include <vector>

namespace componentkit::testing {

class FormWindow {
public:
    FormWindow() {
        EnvScope::on(&root).write(env::frameClock, static_cast<FrameClock*>(&clock));
        layout = new QVBoxLayout(&root);
        layout->addStretch(1);
    }

    template <typename W>
    W* add(W* widget) {
        layout->insertWidget(layout->count() - 1, widget);
        return widget;
    }

    // Shows the window and makes it the active one, so that setFocus() takes effect.
    void activate() {
        root.show();
        QApplication::setActiveWindow(&root);
        root.activateWindow();
        QApplication::processEvents();
        settleLayouts();
    }

    // Runs the layout requests that changes posted, and the ones those post in turn.
    void settleLayouts() {
        for (int round = 0; round < 8; ++round) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

    // Lets every animation finish.
    void settle() { clock.runUntilIdle(); }

    ManualFrameClock clock;
    QWidget root;
    QVBoxLayout* layout;
};

// Every value written, in order.
template <typename T>
struct WriteLog {
    T value{};
    std::vector<T> writes;

    Binding<T> binding() {
        return Binding<T>([this] { return value; },
                          [this](const T& v) {
                              value = v;
                              writes.push_back(v);
                          });
    }
};

// Tests run without an assistive technology, so the factory alone decides what a query gets.
inline QAccessibleInterface* accessible(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }

inline QStringList childNames(QAccessibleInterface* iface) {
    QStringList names;
    for (int i = 0; i < iface->childCount(); ++i) names << iface->child(i)->text(QAccessible::Name);
    return names;
}

}  // namespace componentkit::testing
