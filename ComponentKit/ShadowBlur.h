#pragma once

#include <QColor>
#include <QImage>
#include <QSizeF>

namespace componentkit {

// A rounded rectangle of `size` filled with `color` and blurred by `blurRadius` points (a
// Gaussian of deviation half the radius), with `margin` points of room on every side.
struct BlurredShape {
    QImage image;  // device pixel ratio set to `scale`
    double margin = 0;
};

BlurredShape blurredRoundedRect(const QSizeF& size, double cornerRadius, double blurRadius, const QColor& color,
                                double scale);

}  // namespace componentkit
