/*
 * Outlines the wrapped content: the overlay's paint callback asks look() for a border from the
 * current surface tokens and the caller's colour and width, and env_ repaints the overlay when the
 * environment changes.
 */
#include "ComponentKit/Surfaces/BorderedModifier.h"

#include <QPainter>

namespace componentkit {

void paintBorder(QPainter& painter, const QRectF& rect, const BorderLook& border, const ColorContext& colors) {
    strokeInside(painter, rect, border.cornerRadius, border.stroke.width, toQColor(border.stroke.color, colors));
}

BorderedModifier::BorderedModifier(QWidget* content, std::optional<Color> color, std::optional<double> lineWidth,
                                   QWidget* parent)
    : SurfaceModifier(content, parent), env_(this), color_(color), lineWidth_(lineWidth) {
    overlay_ = new SurfaceOverlay(this, [this](QPainter& painter, const QRectF& rect) {
        // When borderedLook gives no border, nothing is drawn.
        if (auto border = look()) paintBorder(painter, rect, *border, ColorContext::read(env_));
    });
    env_.setCallback([this] { overlay_->update(); });
}

std::optional<BorderLook> BorderedModifier::look() {
    return borderedLook(SurfaceTokens::read(env_), color_, lineWidth_);
}

}  // namespace componentkit
