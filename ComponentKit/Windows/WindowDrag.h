#pragma once

// Moving a window by dragging a view's area: a background that draws nothing and starts a
// window move when pressed.
//
//   windowDraggable(header);

#include "ComponentKit/Windows/QtWindowSystem.h"

#include <QWidget>

namespace componentkit {

class WindowDragArea final : public QWidget {
    Q_OBJECT

public:
    // Covers `content`, below its children, and follows its size.
    explicit WindowDragArea(QWidget* content);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override {}
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    WindowMover mover_;
};

// Owned by `content`.
WindowDragArea* windowDraggable(QWidget* content);

}  // namespace componentkit
