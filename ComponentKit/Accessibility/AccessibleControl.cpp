#include "ComponentKit/Accessibility/AccessibleControl.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <mutex>
#include <string_view>

namespace componentkit {

namespace {

AccessibleControl* controlOf(QWidget* widget) { return dynamic_cast<AccessibleControl*>(widget); }

// A control that has not been adopted is still being built.
AccessibleControl* wholeControlOf(QWidget* widget) {
    AccessibleControl* control = controlOf(widget);
    return control && control->accessibilityAdopted() ? control : nullptr;
}

// One part of a control: lives in the accessibility cache, owned by the control's interface.
class ControlItemAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ControlItemAccessible(QWidget* control, int index) : control_(control), index_(index) {}

    bool isValid() const override {
        if (!control_ || !controlOf(control_)) return false;
        return index_ < int(controlOf(control_)->accessibleItems().size());
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        QAccessibleInterface* owner = parent();
        return owner ? owner->window() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return control_ ? QAccessible::queryAccessibleInterface(control_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name || !isValid()) return {};
        return item().name;
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) return {};
        QRect local = item().rect.toAlignedRect();
        return QRect(control_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return isValid() ? item().role : QAccessible::NoRole; }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        AccessibleItem part = item();
        state.focusable = control_->focusPolicy() != Qt::NoFocus;
        state.focused = control_->hasFocus() && controlOf(control_)->focusedAccessibleItem() == index_;
        state.disabled = !part.enabled || !control_->isEnabled();
        state.invisible = !control_->isVisible();
        state.checkable = part.checkable;
        state.checked = part.checked;
        if (part.role == QAccessible::PageTab || part.role == QAccessible::ListItem) {
            state.selectable = true;
            state.selected = part.checked;
        }
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override {
        if (!isValid() || !item().enabled || !control_->isEnabled()) return {};
        return {pressAction()};
    }
    void doAction(const QString& name) override {
        if (name == pressAction() && !actionNames().isEmpty()) controlOf(control_)->pressAccessibleItem(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    AccessibleItem item() const { return controlOf(control_)->accessibleItems().at(std::size_t(index_)); }

    QPointer<QWidget> control_;
    int index_;
};

class ControlAccessible final : public QAccessibleWidget, public QAccessibleValueInterface, public QAccessibleTextInterface {
public:
    explicit ControlAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Client) {}
    ~ControlAccessible() override {
        for (QAccessible::Id id : std::as_const(items_)) QAccessible::deleteAccessibleInterface(id);
    }

    // Null while the widget is being torn down (its own part is gone already); every answer
    // then falls back to the plain widget's.
    AccessibleControl* control() const { return QAccessibleWidget::isValid() ? controlOf(widget()) : nullptr; }

    QAccessible::Role role() const override {
        return control() ? control()->accessibleRole() : QAccessibleWidget::role();
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value && control()) return control()->accessibleValueText();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (control()) control()->addAccessibleStates(state);
        return state;
    }

    int childCount() const override { return itemCount() + widgetCount(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0) return nullptr;
        if (index < itemCount()) return item(index);
        return index - itemCount() < widgetCount() ? QAccessibleWidget::child(index - itemCount()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (auto it = items_.begin(); it != items_.end(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child) return it.key() < itemCount() ? it.key() : -1;
        }
        int index = widgetCount() ? QAccessibleWidget::indexOfChild(child) : -1;
        return index < 0 ? -1 : index + itemCount();
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        if (!control()) return nullptr;
        QPoint local = widget()->mapFromGlobal(QPoint(x, y));
        std::vector<AccessibleItem> parts = control()->accessibleItems();
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (parts[i].rect.contains(local)) return item(int(i));
        }
        return widgetCount() ? QAccessibleWidget::childAt(x, y) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        if (control() && widget()->hasFocus()) {
            if (std::optional<int> focused = control()->focusedAccessibleItem(); focused && *focused < itemCount()) {
                return item(*focused);
            }
        }
        return QAccessibleWidget::focusChild();
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface && control() && control()->accessibleRange()) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        // A drop-down's chosen entry as read-only text: the bridge to the desktop's screen
        // readers carries a value as text, or as a number, nothing else.
        if (type == QAccessible::TextInterface && control() && control()->accessibleRole() == QAccessible::ComboBox) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    // ---- The text: the value, read-only ----
    QString shownText() const { return control() ? control()->accessibleValueText() : QString(); }
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override { return shownText().mid(start, end - start); }
    int characterCount() const override { return int(shownText().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = *end = 0;
        return {};
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (control() && widget()->isEnabled()) names += control()->accessibleActionNames();
        return names;
    }
    void doAction(const QString& name) override {
        if (control() && widget()->isEnabled() && control()->accessibleActionNames().contains(name)) {
            control()->doAccessibleAction(name);
            return;
        }
        QAccessibleWidget::doAction(name);
    }

    QVariant currentValue() const override { return range().value; }
    void setCurrentValue(const QVariant& value) override {
        if (control() && widget()->isEnabled()) control()->setAccessibleCurrentValue(value.toDouble());
    }
    QVariant maximumValue() const override { return range().maximum; }
    QVariant minimumValue() const override { return range().minimum; }
    QVariant minimumStepSize() const override { return range().step; }

private:
    int itemCount() const { return control() ? int(control()->accessibleItems().size()) : 0; }
    int widgetCount() const {
        return !control() || control()->exposesChildWidgets() ? QAccessibleWidget::childCount() : 0;
    }
    AccessibleRange range() const {
        return control() ? control()->accessibleRange().value_or(AccessibleRange{}) : AccessibleRange{};
    }

    // Parts are made once per index and kept in the cache until the control goes.
    QAccessibleInterface* item(int index) const {
        auto found = items_.constFind(index);
        if (found != items_.constEnd()) return QAccessible::accessibleInterface(found.value());
        auto* part = new ControlItemAccessible(widget(), index);
        items_.insert(index, QAccessible::registerAccessibleInterface(part));
        return part;
    }

    mutable QHash<int, QAccessible::Id> items_;
};

QAccessibleInterface* controlFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && wholeControlOf(widget)) return new ControlAccessible(widget);
    return nullptr;
}

// A plain widget answers as a pane ("filler" to a screen reader), which is wrong for one that
// is a top-level window: it is a frame, or a dialog when it is one. Whether it is a window is
// asked each time, since a widget may be described before it is given a parent.
class PlainWidgetAccessible final : public QAccessibleWidget {
public:
    explicit PlainWidgetAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Client) {}
    QAccessible::Role role() const override {
        if (!isValid() || !widget()->isWindow()) return QAccessible::Client;
        switch (widget()->windowType()) {
            case Qt::Dialog:
            case Qt::Sheet: return QAccessible::Dialog;
            case Qt::Window:
            case Qt::Tool: return QAccessible::Window;
            default: return QAccessible::Client;
        }
    }
};

// Qt's classes live in no namespace and are named Q...; the app's own live in namespaces.
bool isQtsOwnClass(const QMetaObject* meta) {
    const std::string_view name = meta->className();
    return name.size() > 1 && name[0] == 'Q' && name.find("::") == std::string_view::npos;
}

QAccessibleInterface* windowFactory(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || controlOf(widget)) return nullptr;
    // Only for QWidget itself and the app's own direct subclasses of it (compositions of other
    // widgets), which Qt describes as plain panes. Qt's own widgets (an edit field, a menu, a
    // tab bar, a dialog: many are direct subclasses too) keep Qt's answer, with their text,
    // value and selection. Asked once per class up the hierarchy, so only the widget's own
    // class answers.
    const QMetaObject* meta = widget->metaObject();
    if (className != QLatin1String(meta->className())) return nullptr;
    if (meta != &QWidget::staticMetaObject &&
        (meta->superClass() != &QWidget::staticMetaObject || isQtsOwnClass(meta)))
        return nullptr;
    return new PlainWidgetAccessible(widget);
}

QAccessibleInterface* itemInterface(QWidget* control, int index) {
    QAccessibleInterface* owner = QAccessible::queryAccessibleInterface(control);
    if (!owner || index < 0) return nullptr;
    QAccessibleInterface* part = owner->child(index);
    return part && part->object() == nullptr ? part : nullptr;
}

}  // namespace

void installWindowAccessibility() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(windowFactory); });
}

void adoptAccessibility(QWidget* control) {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(controlFactory); });
    if (AccessibleControl* accessible = controlOf(control)) accessible->adopted_ = true;
    QAccessibleInterface* cached = QAccessible::queryAccessibleInterface(control);
    if (cached && !dynamic_cast<ControlAccessible*>(cached)) {
        // Made while the object was still a bare QWidget: drop it so the next query makes ours.
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
    }
}

void notifyAccessibleValue(QWidget* control) {
    AccessibleControl* accessible = wholeControlOf(control);
    if (!accessible) return;
    QVariant value;
    if (std::optional<AccessibleRange> range = accessible->accessibleRange()) value = range->value;
    else if (accessible->accessibleRole() == QAccessible::ComboBox) value = accessible->accessibleValueText();
    else return;  // the bridge carries a value change only as a number or a drop-down's choice
    QAccessibleValueChangeEvent event(control, value);
    QAccessible::updateAccessibility(&event);
}

void notifyAccessibleState(QWidget* control, QAccessible::State changed) {
    QAccessibleStateChangeEvent event(control, changed);
    QAccessible::updateAccessibility(&event);
}

void notifyAccessibleItemChecked(QWidget* control, int index) {
    if (!QAccessible::isActive()) return;
    QAccessible::State changed;
    changed.checked = true;
    if (QAccessibleInterface* part = itemInterface(control, index)) {
        QAccessibleStateChangeEvent event(part, changed);
        QAccessible::updateAccessibility(&event);
    }
    if (control->hasFocus()) notifyAccessibleItemFocus(control, index);
}

void notifyAccessibleItemFocus(QWidget* control, int index) {
    if (!QAccessible::isActive()) return;
    if (QAccessibleInterface* part = itemInterface(control, index)) {
        QAccessibleEvent event(part, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

}  // namespace componentkit
