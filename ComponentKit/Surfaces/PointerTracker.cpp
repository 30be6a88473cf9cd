/*
 * Tracks hover and press of one widget through event filters only, returning false from every
 * filter so no event is consumed. Filters sit on the widget and on each descendant widget,
 * installed recursively now and again when a widget child is added. An application-wide filter
 * sees the rest, but presses outside the widget's own tree count only while the widget is disabled
 * and the press lands inside its rectangle. Both flags report through a single `onChange`
 * callback, which runs only on a real transition, so an event seen by two filters changes nothing
 * twice.
 */
#include "ComponentKit/Surfaces/PointerTracker.h"

#include <QApplication>
#include <QChildEvent>
#include <QEnterEvent>
#include <QMouseEvent>

namespace componentkit {

PointerTracker::PointerTracker(QWidget* widget) : QObject(widget), widget_(widget) {
    widget->setMouseTracking(true);
    widget->setAttribute(Qt::WA_Hover);
    watch(widget);
    // Presses over a disabled widget go to its nearest enabled ancestor instead.
    qApp->installEventFilter(this);
}

// Walks up the parent chain, so any descendant of the widget counts as its own.
bool PointerTracker::isOwn(QObject* object) const {
    for (QObject* o = object; o; o = o->parent()) {
        if (o == widget_) return true;
    }
    return false;
}

void PointerTracker::observeElsewhere(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Only left presses count here, and only while the widget is disabled and visible; an
            // enabled widget receives its presses through its own filter.
            if (mouse->button() != Qt::LeftButton || widget_->isEnabled() || !widget_->isVisible()) break;
            // The press may have been delivered to an ancestor, so its global position is mapped
            // into the widget's coordinates before the hit test.
            QPoint local = widget_->mapFromGlobal(mouse->globalPosition().toPoint());
            if (widget_->rect().contains(local)) setPressed(true);
            break;
        }
        case QEvent::MouseButtonRelease:
            // A left release anywhere ends the press, since the button may be let go outside the
            // widget.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) setPressed(false);
            break;
        default: break;
    }
}

void PointerTracker::watch(QObject* object) {
    object->installEventFilter(this);
    for (QObject* child : object->children()) {
        if (child->isWidgetType()) watch(child);
    }
}

bool PointerTracker::eventFilter(QObject* watched, QEvent* event) {
    if (!isOwn(watched)) {
        // Events for non-widget objects are ignored.
        if (watched->isWidgetType()) observeElsewhere(event);
        return false;
    }
    switch (event->type()) {
        case QEvent::ChildAdded: {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            // Re-installing a filter already present keeps a single copy in Qt, so a child
            // reported more than once is still filtered only once.
            if (child->isWidgetType()) watch(child);
            break;
        }
        case QEvent::Enter:
        case QEvent::HoverEnter:
            // Only the widget's own enter and leave change hover; those of its children are
            // ignored.
            if (watched == widget_) setHovering(true);
            break;
        case QEvent::Leave:
        case QEvent::HoverLeave:
            if (watched == widget_) setHovering(false);
            break;
        case QEvent::MouseMove:
        case QEvent::HoverMove: {
            // A press that wanders off keeps the surface pressed; hover follows the pointer.
            if (watched != widget_) break;
            QPointF at = event->type() == QEvent::MouseMove ? static_cast<QMouseEvent*>(event)->position()
                                                            : static_cast<QHoverEvent*>(event)->position();
            // For example, a move to (120, 5) over a 100-wide widget clears hover even while a
            // press is still held.
            setHovering(widget_->rect().contains(at.toPoint()));
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A left press on the widget or on any of its descendants counts as pressing the
            // surface.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) setPressed(true);
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) setPressed(false);
            break;
        default: break;
    }
    return false;
}

void PointerTracker::setHovering(bool hovering) {
    if (hovering == hovering_) return;
    hovering_ = hovering;
    if (onChange_) onChange_();
}

void PointerTracker::setPressed(bool pressed) {
    if (pressed == pressed_) return;
    pressed_ = pressed;
    if (onChange_) onChange_();
}

}  // namespace componentkit
