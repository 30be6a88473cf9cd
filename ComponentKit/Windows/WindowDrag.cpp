/*
 * Lets a widget's empty background drag its window. A transparent child covers the whole content
 * and sits beneath its siblings, so it gets only the presses no other child takes. It moves the
 * top-level window through a WindowMover.
 */
#include "ComponentKit/Windows/WindowDrag.h"

#include <QEvent>
#include <QMouseEvent>

namespace componentkit {

WindowDragArea::WindowDragArea(QWidget* content) : QWidget(content) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setGeometry(content->rect());
    // Lowered so that siblings above it get mouse events first.
    lower();
    content->installEventFilter(this);
}

bool WindowDragArea::eventFilter(QObject* watched, QEvent* event) {
    // Keeps the area covering the content after each resize, and lowers it again to stay beneath
    // any child raised since.
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        lower();
    }
    return false;
}

void WindowDragArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    mover_.press(window(), event->globalPosition().toPoint());
    event->accept();
}

void WindowDragArea::mouseMoveEvent(QMouseEvent* event) {
    // Moves pass on when no manual move is running.
    if (!mover_.move(window(), event->globalPosition().toPoint())) return QWidget::mouseMoveEvent(event);
    event->accept();
}

void WindowDragArea::mouseReleaseEvent(QMouseEvent* event) {
    // Ends a manual move, and the release is consumed.
    mover_.release();
    event->accept();
}

WindowDragArea* windowDraggable(QWidget* content) { return new WindowDragArea(content); }

}  // namespace componentkit
