#pragma once

// A widget that shows one content widget in its own frame and decorates it: behind the
// content in its own paintEvent, on top of it through a SurfaceOverlay. The surface takes the
// content's size and adds nothing to it.

#include "ComponentKit/Environment.h"

#include <QWidget>

#include <functional>

namespace componentkit {

class SurfaceModifier : public QWidget {
    Q_OBJECT

public:
    // Takes ownership of `content`; the caller places the surface where the content was.
    explicit SurfaceModifier(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }

private:
    QWidget* content_;
};

// Paints on top of its parent's children and lets every pointer event through.
class SurfaceOverlay final : public QWidget {
    Q_OBJECT

public:
    using Painter = std::function<void(QPainter&, const QRectF&)>;
    SurfaceOverlay(QWidget* parent, Painter painter);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    Painter painter_;
};

}  // namespace componentkit
