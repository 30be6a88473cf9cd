#pragma once

// Resizing a window without a window-manager frame from its edges and corners: the window
// manager resizes when it can, otherwise the window follows the pointer by hand. The cursor
// shows the edge under the pointer.
//
//   resizableFromEdges(frameless);

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace componentkit {

class WindowEdgeResizer final : public QObject {
    Q_OBJECT

public:
    // How far inside the window an edge can be grabbed.
    static constexpr int kGrip = 6;

    // Owned by `window`, a top-level widget.
    explicit WindowEdgeResizer(QWidget* window);

    // The edges a press at `position` (window coordinates) takes hold of; none away from them.
    static Qt::Edges edgesAt(QSize size, QPoint position, int grip = kGrip);
    // The window's rectangle after dragging `edges` by `delta`, within its size limits; the
    // opposite edges stay where they are.
    static QRect resized(QRect start, Qt::Edges edges, QPoint delta, QSize minimum, QSize maximum);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchHandle();
    void showCursor(Qt::Edges edges);

    QPointer<QWidget> window_;
    Qt::Edges held_;
    bool manual_ = false;
    bool cursorSet_ = false;
    QPoint pressGlobal_;
    QRect pressGeometry_;
};

WindowEdgeResizer* resizableFromEdges(QWidget* window);

}  // namespace componentkit
