/*
 * Lets a frameless top-level widget be resized from its edges by filtering both the widget and its
 * native QWindow. The widget's Show and WinIdChange events re-attach the filter to a native window
 * that may be new. The native window's pointer events drive the resize. A press inside the grip
 * records the held edges and asks the platform to start a system resize. If the platform refuses,
 * later moves set the geometry by hand from the press point and the geometry at the press, and a
 * release clears both. While no button is held, moves only update the edge cursor.
 */
#include "ComponentKit/Windows/WindowResize.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWindow>

#include <algorithm>

namespace componentkit {

namespace {

Qt::CursorShape cursorFor(Qt::Edges edges) {
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // Top-left and bottom-right share the falling diagonal: either both the left and top bits
        // are set or neither is. Mixed pairs such as bottom-left get the rising one.
        const bool falling = (edges & Qt::LeftEdge) == bool(edges & Qt::TopEdge);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

}  // namespace

WindowEdgeResizer::WindowEdgeResizer(QWidget* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
    watchHandle();
}

void WindowEdgeResizer::watchHandle() {
    // The native window sees every pointer event before the child under the pointer does,
    // and is made again when the window's flags change: follow it.
    if (QWindow* handle = window_ ? window_->windowHandle() : nullptr) {
        handle->removeEventFilter(this);
        handle->installEventFilter(this);
    }
}

Qt::Edges WindowEdgeResizer::edgesAt(QSize size, QPoint position, int grip) {
    Qt::Edges edges;
    if (position.x() < 0 || position.y() < 0 || position.x() >= size.width() || position.y() >= size.height()) return edges;
    if (position.x() < grip) edges |= Qt::LeftEdge;
    if (position.x() >= size.width() - grip) edges |= Qt::RightEdge;
    if (position.y() < grip) edges |= Qt::TopEdge;
    if (position.y() >= size.height() - grip) edges |= Qt::BottomEdge;
    return edges;
}

QRect WindowEdgeResizer::resized(QRect start, Qt::Edges edges, QPoint delta, QSize minimum, QSize maximum) {
    QRect r = start;
    // When the limits cross, the upper one is raised to the lower one. This keeps std::clamp's low
    // <= high precondition and lets the minimum win.
    auto bound = [](int value, int low, int high) { return std::clamp(value, low, std::max(low, high)); };
    if (edges & Qt::RightEdge) r.setWidth(bound(start.width() + delta.x(), minimum.width(), maximum.width()));
    if (edges & Qt::BottomEdge) r.setHeight(bound(start.height() + delta.y(), minimum.height(), maximum.height()));
    if (edges & Qt::LeftEdge) {
        const int width = bound(start.width() - delta.x(), minimum.width(), maximum.width());
        // The left and top edges move while the right and bottom stay fixed. For example, a window
        // spanning x 100 to 299 (width 200) dragged left by 50 gets width 250, and its left
        // becomes 299 + 1 - 250 = 50.
        r.setLeft(start.right() + 1 - width);
    }
    if (edges & Qt::TopEdge) {
        const int height = bound(start.height() - delta.y(), minimum.height(), maximum.height());
        r.setTop(start.bottom() + 1 - height);
    }
    return r;
}

void WindowEdgeResizer::showCursor(Qt::Edges edges) {
    if (!window_) return;
    if (edges) {
        window_->setCursor(cursorFor(edges));
        cursorSet_ = true;
    } else if (cursorSet_) {
        window_->unsetCursor();
        cursorSet_ = false;
    }
}

bool WindowEdgeResizer::eventFilter(QObject* watched, QEvent* event) {
    if (!window_) return false;
    if (watched == window_) {
        // A native window can be created or replaced at these points, so the filter must be
        // attached to whichever one exists now.
        if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange) watchHandle();
        return false;
    }
    if (watched != window_->windowHandle()) return false;
    // A fixed-size or maximized window shows no resize cursor and ignores presses on its edges.
    const bool resizable = window_->minimumSize() != window_->maximumSize() && !window_->isMaximized();
    switch (event->type()) {
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Only a manual resize moves the geometry here. Once a system resize has started, the
            // platform moves the window itself.
            if (manual_ && held_) {
                window_->setGeometry(resized(pressGeometry_, held_, mouse->globalPosition().toPoint() - pressGlobal_,
                                             window_->minimumSize(), window_->maximumSize()));
                return true;
            }
            if (mouse->buttons() == Qt::NoButton) {
                showCursor(resizable ? edgesAt(window_->size(), mouse->position().toPoint()) : Qt::Edges());
            }
            return false;
        }
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton || !resizable) return false;
            const Qt::Edges edges = edgesAt(window_->size(), mouse->position().toPoint());
            if (!edges) return false;
            held_ = edges;
            // manual_ is set only when the platform refuses to start its own resize.
            manual_ = !window_->windowHandle()->startSystemResize(edges);
            pressGlobal_ = mouse->globalPosition().toPoint();
            pressGeometry_ = window_->geometry();
            // Consuming the press keeps it from reaching the child under the pointer.
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (!held_) return false;
            held_ = {};
            manual_ = false;
            // The release that ends a resize is consumed as well, so the child never sees a
            // release without its press.
            return true;
        case QEvent::Leave:
            showCursor({});
            return false;
        default: return false;
    }
}

WindowEdgeResizer* resizableFromEdges(QWidget* window) { return new WindowEdgeResizer(window); }

}  // namespace componentkit
