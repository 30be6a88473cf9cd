/*
 * Shows the content in a zero-margin, single-item layout so the surface takes the content's size.
 * It also provides an overlay child that follows its parent's size and stays above the parent's
 * other children.
 */
#include "ComponentKit/Surfaces/SurfaceModifier.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace componentkit {

SurfaceModifier::SurfaceModifier(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Never larger or smaller than the content allows.
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    layout->addWidget(content);
    // Copying the content's size policy makes surrounding layouts treat the surface as they would
    // the content.
    setSizePolicy(content->sizePolicy());
}

SurfaceOverlay::SurfaceOverlay(QWidget* parent, Painter painter) : QWidget(parent), painter_(std::move(painter)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(parent->rect());
    raise();
    parent->installEventFilter(this);
}

bool SurfaceOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget()) {
        switch (event->type()) {
            case QEvent::Resize: setGeometry(parentWidget()->rect()); break;
            // A child added later would stack above the overlay, so the overlay raises itself
            // again to keep its drawing on top.
            case QEvent::ChildAdded: raise(); break;
            default: break;
        }
    }
    return false;
}

void SurfaceOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter_(painter, QRectF(rect()));
}

}  // namespace componentkit
