/*
 * Computes a divider's colour, thickness and margin from tokens, sizing the widget across its axis
 * to fit them and letting it stretch along the axis. paintEvent fills a rect of the exact
 * thickness centred across the widget.
 */
#include "ComponentKit/Pickers/ControlDivider.h"

#include "ComponentKit/Painting.h"

#include <QPainter>

#include <cmath>

namespace componentkit {

DividerLook dividerLook(const DividerTokens& tokens, Qt::Orientation axis) {
    // Horizontal dividers use dividerPadding and vertical ones the sm spacing step.
    double margin = axis == Qt::Horizontal ? tokens.dividerPadding : tokens.spacing.sm;
    return {Color::primary().opacity(tokens.borderOpacity), tokens.borderWidth, margin};
}

ControlDivider::ControlDivider(Qt::Orientation axis, QWidget* parent) : QWidget(parent), env_(this), axis_(axis) {
    if (axis == Qt::Horizontal) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

DividerLook ControlDivider::look() { return dividerLook(DividerTokens::read(env_), axis_); }

QSize ControlDivider::sizeHint() const {
    // Whole pixels only: the line keeps its exact thickness, centred in the rounded-up extent.
    int extent = int(std::ceil(std::max(0.0, const_cast<ControlDivider*>(this)->look().extent())));
    return axis_ == Qt::Horizontal ? QSize(0, extent) : QSize(extent, 0);
}

QSize ControlDivider::minimumSizeHint() const { return sizeHint(); }

void ControlDivider::paintEvent(QPaintEvent*) {
    DividerLook current = look();
    // Zero, negative and NaN thickness paint nothing.
    if (!(current.thickness > 0)) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = toQColor(current.color, ColorContext::read(env_));
    if (axis_ == Qt::Horizontal) {
        painter.fillRect(QRectF(0, (height() - current.thickness) / 2, width(), current.thickness), color);
    } else {
        painter.fillRect(QRectF((width() - current.thickness) / 2, 0, current.thickness, height()), color);
    }
}

}  // namespace componentkit
