#pragma once

// Screen-reader access for self-drawn controls. A control derives from AccessibleControl beside
// its widget class and says what it is: its role, its value, its states and, when it is made of
// parts (segments, tiles, step buttons), the parts. One QAccessibleInterface serves every such
// control and exposes the parts as its children, with their own roles, states and a press
// action. The name is the widget's accessibleName, set by whoever places the control.
//
//   class Tiles : public QWidget, public AccessibleControl { ... };
//   Tiles::Tiles() { ...; adoptAccessibility(this); }   // last, once the object is whole
//   void Tiles::choose(int i) { ...; notifyAccessibleItemChecked(this, i); }

#include <QAccessible>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QWidget;

namespace componentkit {

struct AccessibleItem {
    QString name;
    QAccessible::Role role = QAccessible::Button;
    QRectF rect;  // in the control's coordinates
    bool checkable = false;
    bool checked = false;
    bool enabled = true;
};

// For controls with a numeric value (steppers): read and written through the value interface.
struct AccessibleRange {
    double value = 0;
    double minimum = 0;
    double maximum = 0;
    double step = 1;
};

class AccessibleControl {
public:
    virtual ~AccessibleControl() = default;

    virtual QAccessible::Role accessibleRole() = 0;
    virtual QString accessibleValueText() { return {}; }
    // States beyond the widget's own (focus, enabled, visibility): checked, expanded, ...
    virtual void addAccessibleStates(QAccessible::State& state) { (void)state; }

    virtual std::vector<AccessibleItem> accessibleItems() { return {}; }
    // The part the keyboard acts on while the control has focus.
    virtual std::optional<int> focusedAccessibleItem() { return std::nullopt; }
    virtual void pressAccessibleItem(int index) { (void)index; }
    // False when the child widgets only draw the parts listed above and would repeat them.
    virtual bool exposesChildWidgets() { return true; }

    // The control's own actions, named as QAccessibleActionInterface names them.
    virtual QStringList accessibleActionNames() { return {}; }
    virtual void doAccessibleAction(const QString& name) { (void)name; }

    virtual std::optional<AccessibleRange> accessibleRange() { return std::nullopt; }
    virtual void setAccessibleCurrentValue(double value) { (void)value; }

    // Whether the control is whole: until then its answers above may not be called.
    bool accessibilityAdopted() const { return adopted_; }

private:
    friend void adoptAccessibility(QWidget* control);
    bool adopted_ = false;
};

// Top-level windows of plain widgets say they are frames (or dialogs) instead of fillers.
// Once per process, before the first window is shown.
void installWindowAccessibility();

// Makes `control` (an AccessibleControl) answer through the shared interface; call it at the
// end of the most derived class's constructor. Until then a reader's questions (a name set in
// a base's constructor sends one) get the plain widget's answers: the control's own are
// virtual, and some are pure while a base is still being built. What was cached then is
// dropped here.
void adoptAccessibility(QWidget* control);

// Tell screen readers what changed. A value is told for a control with a range, or a
// drop-down; a control whose value is other text says it in its name or description.
void notifyAccessibleValue(QWidget* control);
void notifyAccessibleState(QWidget* control, QAccessible::State changed);
// Part `index` was checked (the others unchecked); it also takes the reader's focus when the
// control has the keyboard's.
void notifyAccessibleItemChecked(QWidget* control, int index);
void notifyAccessibleItemFocus(QWidget* control, int index);

}  // namespace componentkit
